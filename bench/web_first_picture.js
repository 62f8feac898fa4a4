// Time from navigation to the game's first frame on the canvas, in headless
// Chromium at a phone's size (best of three fresh loads).
'use strict';
const path = require('path');
const { chromium } = require(path.join(__dirname, '..', 'tests', 'web', 'node_modules', 'playwright-core'));
const { serve } = require(path.join(__dirname, '..', 'tests', 'web', 'serve'));

(async () => {
  const server = await serve(process.env.QUARRY_WEB_BUILD || 'build-web');
  const args = ['--use-gl=angle', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await chromium.launch({ executablePath: process.env.CHROMIUM || '/usr/bin/chromium', args });
  const times = [];
  for (let i = 0; i < 3; ++i) {
    const context = await browser.newContext({ viewport: { width: 412, height: 915 }, deviceScaleFactor: 2, hasTouch: true, isMobile: true });
    const page = await context.newPage();
    const t0 = Date.now();
    await page.goto(`http://127.0.0.1:${server.address().port}/quarry.html`);
    // A frame has been presented once the game's frame counter moved.
    await page.waitForFunction(() => window.Module && Module.calledRun &&
      JSON.parse(Module.UTF8ToString(Module._quarry_state_dump())).frame > 0, null, { polling: 'raf', timeout: 60000 });
    times.push(Date.now() - t0);
    await context.close();
  }
  console.log(`first picture in headless Chromium: ${Math.min(...times)} ms (loads: ${times.join(', ')} ms)`);
  await browser.close();
  server.close();
})().catch((e) => { console.error(e); process.exit(1); });
