// The web build in headless Chromium at a phone's size, driven as a player:
//   node --test tests/web/browser.test.js   (QUARRY_WEB_BUILD: the build folder;
//   QUARRY_NATIVE: the desktop program, for the frame comparison)
// Debian's chromium draws WebGL 2 through SwiftShader.
'use strict';
const { test, before, after } = require('node:test');
const assert = require('node:assert/strict');
const fs = require('fs');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const { chromium } = require('playwright-core');
const { serve } = require('./serve');

const build = path.resolve(process.env.QUARRY_WEB_BUILD || 'build-web');
const source = path.resolve(__dirname, '..', '..');
// The desktop program, where there is one built.
const native = process.env.QUARRY_NATIVE && fs.existsSync(process.env.QUARRY_NATIVE) ? process.env.QUARRY_NATIVE : '';
const phone = { viewport: { width: 412, height: 915 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true };

let server, base, browser, work;
const pageErrors = [];

before(async () => {
  work = fs.mkdtempSync(path.join(os.tmpdir(), 'quarry-web-'));
  server = await serve(build);
  base = `http://127.0.0.1:${server.address().port}`;
  const args = ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');  // Chromium refuses root otherwise
  browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', headless: true, args });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
  fs.rmSync(work, { recursive: true, force: true });
});

async function openPhone(options = {}) {
  const context = await browser.newContext({ ...phone, ...options });
  return context;
}

function watch(page) {
  // The game time of the last save the page logged.
  page.on('console', (m) => {
    if (m.text() === 'Saved') dump(page).then((d) => { page.lastSaved = d.time; }, () => {});
  });
  if (process.env.QUARRY_WEB_CONSOLE) page.on('console', (m) => console.log('console: ' + m.text()));
  page.on('pageerror', (e) => pageErrors.push(`${page.url()}: ${e.message}`));
}

// The game's state dump, or null before the runtime is up.
async function dump(page) {
  const text = await page.evaluate(() => (window.Module && Module.calledRun)
    ? Module.UTF8ToString(Module._quarry_state_dump()) : null);
  return text ? JSON.parse(text) : null;
}

async function until(page, what, pred, timeoutMs) {
  const t0 = Date.now();
  for (;;) {
    const d = await dump(page);
    if (d && pred(d)) return { dump: d, ms: Date.now() - t0 };
    if (Date.now() - t0 > timeoutMs) throw new Error(`${what}: not within ${timeoutMs} ms; last dump ${JSON.stringify(d)}`);
    await page.waitForTimeout(100);
  }
}
const inGame = (d) => d.player && d.player.position && d.levels && d.levels.length > 0;

// A finger held on the screen and dragged, through the browser's own touch events.
async function fingerDrag(page, from, to, holdMs) {
  const cdp = await page.context().newCDPSession(page);
  const send = (type, x, y) => cdp.send('Input.dispatchTouchEvent',
    { type, touchPoints: type === 'touchEnd' ? [] : [{ x, y, id: 1 }] });
  await send('touchStart', from[0], from[1]);
  for (let i = 1; i <= 10; ++i) {
    await send('touchMove', from[0] + (to[0] - from[0]) * i / 10, from[1] + (to[1] - from[1]) * i / 10);
    await page.waitForTimeout(20);
  }
  const t0 = Date.now();
  while (Date.now() - t0 < holdMs) { await send('touchMove', to[0], to[1]); await page.waitForTimeout(100); }
  await send('touchEnd', to[0], to[1]);
  await cdp.detach();
}

const distance = (a, b) => Math.hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
const blocksLeft = (d) => d.levels.reduce((n, l) => n + (l.blocksLeft || 0), 0);

let context, page;

test('the game scene comes up within 30 s, the canvas at the pixel ratio', async () => {
  context = await openPhone();
  page = await context.newPage();
  watch(page);
  await page.goto(`${base}/quarry.html?--seed=1`);
  const { ms } = await until(page, 'game scene', inGame, 30000);
  console.log(`game scene after ${ms} ms`);
  const size = await page.evaluate(() => {
    const c = document.getElementById('canvas');
    return { w: c.width, h: c.height, cssW: innerWidth, cssH: innerHeight, ratio: devicePixelRatio };
  });
  assert.equal(size.ratio, 2);
  assert.deepEqual([size.w, size.h], [size.cssW * 2, size.cssH * 2]);
});

test('a finger drag walks the miner and digs', async () => {
  const before = await dump(page);
  // Up the screen: away from the camera, into the pit's first row.
  await fingerDrag(page, [206, 600], [206, 480], 1000);
  await page.waitForTimeout(300);
  const afterDrag = await dump(page);
  const moved = distance(before.player.position, afterDrag.player.position);
  console.log(`miner moved ${moved.toFixed(2)}, blocks ${blocksLeft(before)} -> ${blocksLeft(afterDrag)}`);
  assert.ok(moved > 0.5, `the miner stayed at ${before.player.position}`);
  assert.ok(blocksLeft(afterDrag) < blocksLeft(before), 'no block was dug');
});

// Where the stored save has the miner, as the page reads it in at its start
// (a new game would store its own spawn point, far from there).
async function savedPosition(page) {
  await page.waitForFunction(() => window.Module && Module.calledRun, null, { timeout: 30000 });
  const text = await page.evaluate(() => FS.analyzePath('/save/GameCfgMgr.txt').exists
    ? FS.readFile('/save/GameCfgMgr.txt', { encoding: 'utf8' }) : null);
  assert.ok(text, 'no save in the new page');
  const p = JSON.parse(text)[0].playerPosition;
  return [p.x, p.y, p.z];
}

// Past the game's shortest gap between two saves (a pause within it writes
// nothing new), in game time: a slow machine's frames are few.
async function pastSaveGap(page) {
  const t = (await dump(page)).time;
  await until(page, 'game time past the last save', (d) => d.time > Math.max(t, page.lastSaved || 0) + 1.5, 60000);
}

test('the game survives a reload where it was left', async () => {
  await pastSaveGap(page);
  // No more frames, and no stored save: only the one written as the page
  // goes away can bring the game back where it was left (a routine save
  // just before would hide its loss).
  const left = await page.evaluate(() => new Promise((resolve) => {
    Module.pauseMainLoop();
    for (const f of ['/save/GameCfgMgr.txt', '/save/GameCfgMgr.txt.good'])
      if (FS.analyzePath(f).exists) FS.unlink(f);
    FS.syncfs(false, () => resolve(JSON.parse(Module.UTF8ToString(Module._quarry_state_dump()))));
  }));
  await page.reload();
  const stored = await savedPosition(page);
  assert.ok(distance(stored, left.player.position) < 0.05,
    `left at ${left.player.position}, the save has ${stored}`);
  await until(page, 'game scene after the reload', inGame, 30000);
});

test('a save written on pagehide, with no frame after it, survives', async () => {
  await fingerDrag(page, [206, 600], [320, 600], 800);
  await pastSaveGap(page);
  // A page going away runs no more frames: the save must be written in the
  // event itself. With the frames stopped and the stored save removed, only
  // that save can bring the progress back.
  const left = await dump(page);
  const kept = await page.evaluate(() => new Promise((resolve) => {
    Module.pauseMainLoop();
    if (FS.analyzePath('/save/GameCfgMgr.txt').exists) FS.unlink('/save/GameCfgMgr.txt');
    FS.syncfs(false, () => {
      Module.onSavesPersisted = () => resolve(FS.analyzePath('/save/GameCfgMgr.txt').exists);
      setTimeout(() => resolve(false), 5000);
      window.dispatchEvent(new PageTransitionEvent('pagehide', { persisted: false }));
    });
  }));
  assert.ok(kept, 'no save reached IndexedDB on pagehide');
  await page.close({ runBeforeUnload: false });
  page = await context.newPage();
  watch(page);
  await page.goto(`${base}/quarry.html?--seed=1`);
  const stored = await savedPosition(page);
  assert.ok(distance(stored, left.player.position) < 0.05,
    `left at ${left.player.position}, the save has ${stored}`);
  await context.close();
});

test('a bad flag shows the desktop message and starts nothing', async () => {
  const ctx = await openPhone();
  const p = await ctx.newPage();
  watch(p);
  const consoleText = [];
  p.on('console', (m) => consoleText.push(m.text()));
  await p.goto(`${base}/quarry.html?--seed=-1`);
  await p.waitForFunction(() => document.getElementById('message').style.display === 'block', null, { timeout: 30000 });
  const shown = await p.evaluate(() => document.getElementById('message').textContent);
  let desktop = '';
  if (native) {
    try {
      execFileSync(native, ['--headless', '--seed=-1'], { stdio: 'pipe' });
    } catch (e) { desktop = e.stderr.toString().trim(); }
  }
  assert.match(shown, /--seed/);
  assert.match(shown, /'-1' is not a whole number/);
  if (desktop) assert.equal(shown.trim(), desktop);
  assert.ok(consoleText.some((t) => t.includes("'-1' is not a whole number")), 'nothing in the console');
  const state = await dump(p);
  assert.ok(!state || !('frame' in state), 'the game started anyway');
  await ctx.close();
});

test('a browser without WebGL 2 is told so', async () => {
  const ctx = await openPhone();
  await ctx.addInitScript(() => {
    const get = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
      return kind === 'webgl2' ? null : get.call(this, kind, ...rest);
    };
  });
  const p = await ctx.newPage();
  watch(p);
  await p.goto(`${base}/quarry.html`);
  await p.waitForFunction(() => document.getElementById('message').style.display === 'block', null, { timeout: 10000 });
  assert.match(await p.evaluate(() => document.getElementById('message').textContent), /needs WebGL 2/);
  assert.equal(await p.evaluate(() => typeof window.Module === 'undefined' || !Module.calledRun), true);
  await ctx.close();
});

test('storage that is refused is told on screen, and the game plays on', async () => {
  const ctx = await openPhone();
  await ctx.addInitScript(() => {
    const refuse = () => { const r = {}; setTimeout(() => { r.error = new DOMException('refused', 'SecurityError'); if (r.onerror) r.onerror({ target: r, preventDefault() {}, stopPropagation() {} }); }); return r; };
    Object.defineProperty(window, 'indexedDB', { value: { open: refuse, deleteDatabase: refuse } });
  });
  const p = await ctx.newPage();
  watch(p);
  await p.goto(`${base}/quarry.html?--seed=1`);
  await until(p, 'game scene without storage', inGame, 30000);
  const notice = await p.evaluate(() => { const n = document.getElementById('notice'); return n.style.display === 'block' ? n.textContent : ''; });
  assert.match(notice, /progress cannot be kept/);
  await ctx.close();
});

test('a fixed-seed frame matches the desktop\'s', { skip: !native && 'no desktop program given' }, async () => {
  const flags = ['--seed', '1', '--dt', '0.0166667', '--frames', '240', '--width', '540', '--height', '960'];
  const ctx = await browser.newContext({ viewport: { width: 540, height: 960 }, deviceScaleFactor: 1 });
  const p = await ctx.newPage();
  watch(p);
  const query = [];
  for (let i = 0; i < flags.length; i += 2) query.push(`${flags[i]}=${flags[i + 1]}`);
  await p.goto(`${base}/quarry.html?${query.join('&')}&--screenshot=/frame.png`);
  await p.waitForFunction(() => { try { return FS.stat('/frame.png').size > 0; } catch (e) { return false; } }, null, { timeout: 60000, polling: 200 });
  const png = Buffer.from(await p.evaluate(() => Array.from(FS.readFile('/frame.png'))));
  fs.writeFileSync(path.join(work, 'web.png'), png);
  await ctx.close();
  execFileSync(native, [...flags, '--data-dir', path.join(work, 'native-data'),
    '--screenshot', path.join(work, 'native.png')], { stdio: 'pipe', env: { ...process.env, QUARRY_ASSETS: path.join(source, 'assets') } });
  const out = execFileSync('python3', [path.join(__dirname, 'compare_frames.py'), path.join(work, 'web.png'),
    path.join(work, 'native.png')]).toString().trim();
  console.log(out);
  const differing = Number(/([\d.]+)%/.exec(out)[1]);
  if (process.env.QUARRY_KEEP_FRAMES) {
    fs.copyFileSync(path.join(work, 'web.png'), path.join(process.env.QUARRY_KEEP_FRAMES, 'frame-web.png'));
    fs.copyFileSync(path.join(work, 'native.png'), path.join(process.env.QUARRY_KEEP_FRAMES, 'frame-native.png'));
  }
  assert.ok(differing <= 2, `${differing}% of pixels differ`);
});

test('no page error on the way', () => {
  assert.deepEqual(pageErrors, []);
});
