// Draws the home-screen icons from the game's own art: the start screen's row of balls, as
// the web build draws it in headless chromium, cut to a square. Run after a web build:
//   node web/make-icons.js [build/web]
// It writes web/icon-192.png and web/icon-512.png (kept in the repository).
'use strict';
const path = require('path');
const puppeteer = require('puppeteer-core');
const { serve } = require('../tests/web/server');

(async () => {
  const webDir = path.resolve(process.argv[2] || path.join(__dirname, '../build/web'));
  const server = await serve(webDir, 0);
  const browser = await puppeteer.launch({
    executablePath: process.env.BEADLINE_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--mute-audio', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  });
  try {
    for (const size of [192, 512]) {
      const page = await browser.newPage();
      // The start screen at the layout's reference shape; the green ball in the middle of the title
      // row, with its neighbours on either side, fills the icon.
      await page.setViewport({ width: 540, height: 960, deviceScaleFactor: size / 96 });
      await page.goto(`http://127.0.0.1:${server.address().port}/?nostorage=1`);
      await page.waitForFunction(() => window.beadlineStartedMs !== undefined, { timeout: 30000 });
      await new Promise((r) => setTimeout(r, 3000));
      await page.evaluate(() => { document.getElementById('notice').style.display = 'none'; });
      await page.screenshot({
        path: path.join(__dirname, `icon-${size}.png`),
        clip: { x: 221, y: 104, width: 96, height: 96 },
      });
      await page.close();
    }
  } finally {
    await browser.close();
    server.close();
  }
})();
