// Pictures of the web build at a phone's size (390 x 844) for docs/screens: the start screen
// and a run of the bot. Run after a web build:  node web/make-screens.js [build/web]
'use strict';
const path = require('path');
const puppeteer = require('puppeteer-core');
const { serve } = require('../tests/web/server');

(async () => {
  const webDir = path.resolve(process.argv[2] || path.join(__dirname, '../build/web'));
  const out = path.join(__dirname, '../docs/screens');
  const server = await serve(webDir, 0);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await puppeteer.launch({
    executablePath: process.env.BEADLINE_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--mute-audio', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  });
  const shots = [
    { name: 'web-start.png', query: '?seed=1', wait: () => window.beadlineStartedMs !== undefined, settle: 2500 },
    // On the real clock, and taken while the run goes on: a run on the virtual clock ends
    // at once and lets go of its canvas before a picture could be taken.
    { name: 'web-playing.png', query: '?seed=3&autoplay=1&realtime=1', wait: () => window.beadlineFirstFrameMs !== undefined, settle: 20000 },
  ];
  try {
    for (const s of shots) {
      const ctx = await browser.createBrowserContext();
      const page = await ctx.newPage();
      await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 1, isMobile: true, hasTouch: true });
      await page.goto(base + s.query);
      await page.waitForFunction(s.wait, { timeout: 90000, polling: 100 });
      await new Promise((r) => setTimeout(r, s.settle));
      await page.screenshot({ path: path.join(out, s.name) });
      await ctx.close();
    }
  } finally {
    await browser.close();
    server.close();
  }
})();
