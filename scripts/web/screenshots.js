// The page at a phone's size, upright and on its side, once the game scene is
// up: one PNG each in OUT.
//   node scripts/web/screenshots.js [BUILD] [OUT]   (defaults build-web, .)
// Needs tests/web's node modules (npm ci there) and Debian's chromium.
'use strict';
const fs = require('fs');
const path = require('path');
const { chromium } = require(path.join(__dirname, '..', '..', 'tests', 'web', 'node_modules', 'playwright-core'));
const { serve } = require(path.join(__dirname, '..', '..', 'tests', 'web', 'serve'));

const build = process.argv[2] || 'build-web';
const out = process.argv[3] || '.';
const shots = [
  { name: 'phone-portrait.png', width: 412, height: 915 },
  { name: 'phone-landscape.png', width: 915, height: 412 },
];

(async () => {
  fs.mkdirSync(out, { recursive: true });
  const server = await serve(build);
  const args = ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args });
  try {
    for (const shot of shots) {
      const context = await browser.newContext({
        viewport: { width: shot.width, height: shot.height }, deviceScaleFactor: 2, hasTouch: true, isMobile: true,
      });
      const page = await context.newPage();
      await page.goto(`http://127.0.0.1:${server.address().port}/quarry.html?--seed=1`);
      // The game scene, and some seconds of it for its opening to settle.
      await page.waitForFunction(() => {
        if (!window.Module || !Module.calledRun) return false;
        const d = JSON.parse(Module.UTF8ToString(Module._quarry_state_dump()));
        return d.player && d.player.position && d.levels && d.levels.length > 0 && d.time > 8;
      }, null, { timeout: 60000, polling: 250 });
      const file = path.join(out, shot.name);
      await page.screenshot({ path: file });
      console.log(`${file}: ${shot.width}x${shot.height} CSS pixels at 2x`);
      await context.close();
    }
  } finally {
    await browser.close();
    server.close();
  }
})().catch((e) => { console.error(e); process.exit(1); });
