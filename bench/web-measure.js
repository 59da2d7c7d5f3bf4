// Measurements of the web build in headless chromium (a benchmark: it prints figures and
// checks nothing). Run after a web build:
//   node bench/web-measure.js [build/web] [native binary]
// Prints: the page's time to the first drawn frame (warm cache, median of 5 loads), the
// frame rate the bot holds on the real clock at phone viewports, the download size as a
// server sends it (gzip), and the cost of a frame with a long chain on the virtual clock in
// the browser against the native build (median of 3 runs each).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');
const { serve } = require('../tests/web/server');

const root = path.resolve(__dirname, '..');
const webDir = path.resolve(process.argv[2] || path.join(root, 'build/web'));
const native = path.resolve(process.argv[3] || path.join(root, 'build/default/beadline'));
// A long opening rush fills the first level's path: about 210 balls, the most it holds.
const LONG_CHAIN = ['GameManager.timeSpeedUp=10'];
const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

async function main() {
  const server = await serve(webDir, 0);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await puppeteer.launch({
    executablePath: process.env.BEADLINE_CHROMIUM || '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--mute-audio', '--use-angle=swiftshader', '--enable-unsafe-swiftshader'],
  });
  const phone = (w, h, dpr) => ({ width: w, height: h, deviceScaleFactor: dpr, isMobile: true, hasTouch: true });
  try {
    // --- download size ---
    for (const f of ['beadline.wasm', 'beadline.data', 'beadline.js', 'gif-worker.wasm']) {
      const raw = fs.readFileSync(path.join(webDir, f));
      const gz = zlib.gzipSync(raw, { level: 9 });
      console.log(`size ${f}: ${(raw.length / 1e6).toFixed(2)} MB, gzip ${(gz.length / 1e6).toFixed(2)} MB`);
    }

    // --- time to the first drawn frame, warm cache ---
    {
      const ctx = await browser.createBrowserContext();
      const times = [];
      for (let i = 0; i < 6; i++) {
        const page = await ctx.newPage();
        await page.setViewport(phone(390, 844, 3));
        await page.goto(base + '?nostorage=1');
        await page.waitForFunction(() => window.beadlineFirstFrameMs !== undefined, { timeout: 30000 });
        const ms = await page.evaluate(() => window.beadlineFirstFrameMs);
        if (i > 0) times.push(ms);  // the first load fills the cache
        await page.close();
      }
      await ctx.close();
      console.log(`first frame (warm cache): median ${median(times).toFixed(0)} ms of ${times.map((t) => t.toFixed(0)).join(', ')}`);
    }

    // --- frame rate the bot holds, real clock ---
    for (const [w, h, dpr] of [[390, 844, 3], [390, 844, 1], [360, 800, 2]]) {
      const ctx = await browser.createBrowserContext();
      const page = await ctx.newPage();
      await page.setViewport(phone(w, h, dpr));
      const frames = [];
      page.on('console', (m) => {
        const t = m.text();
        if (t.startsWith('{"f":')) frames.push([JSON.parse(t).f, Date.now()]);
      });
      await page.goto(base + '?seed=3&autoplay=1&realtime=1&trace=1&nostorage=1');
      await new Promise((r) => setTimeout(r, 20000));
      await ctx.close();
      const late = frames.filter(([, at]) => at >= frames[0][1] + 5000);
      const fps = late.length > 1 ? (1000 * (late[late.length - 1][0] - late[0][0])) / (late[late.length - 1][1] - late[0][1]) : 0;
      console.log(`bot on the real clock at ${w}x${h} (pixel ratio ${dpr}): ${fps.toFixed(1)} frames/s (target 30)`);
    }

    // --- a long chain: per-frame cost in the browser and natively ---
    {
      const seconds = 40;
      const sets = LONG_CHAIN.map((s) => 'set=' + s).join('&');
      const web = [];
      for (let i = 0; i < 3; i++) {
        const ctx = await browser.createBrowserContext();
        const page = await ctx.newPage();
        await page.setViewport(phone(390, 844, 1));
        await page.goto(`${base}?seed=3&headless=1&autostart=1&seconds=${seconds}&nostorage=1&${sets}`);
        const t0 = await page.evaluate(() => performance.now());
        await page.waitForFunction(() => window.beadlineEnded !== undefined, { timeout: 180000, polling: 50 });
        const t1 = await page.evaluate(() => performance.now());
        const frames = await page.evaluate(() => window.beadlineEnded.frames);
        web.push((t1 - t0) / frames);
        await ctx.close();
      }
      const nat = [];
      let peak = '?';
      if (fs.existsSync(native)) {
        for (let i = 0; i < 3; i++) {
          const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'beadline-measure-'));
          const out = execFileSync(native, ['--headless', '--autostart', '--seed', '3', '--seconds', String(seconds),
            '--data-dir', dir, ...LONG_CHAIN.flatMap((s) => ['--set', s])],
          { env: Object.assign({}, process.env, { SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' }) }).toString();
          fs.rmSync(dir, { recursive: true, force: true });
          const m = /frames=(\d+) .*wall_seconds=([0-9.]+).*peak_balls=(\d+)/.exec(out);
          if (m) { nat.push((1000 * Number(m[2])) / Number(m[1])); peak = m[3]; }
        }
      }
      console.log(`long chain (peak ${peak} balls natively), ms per frame: browser median ${median(web).toFixed(3)} ` +
        `(draws the last frame of each batch), native median ${nat.length ? median(nat).toFixed(3) : '?'} (draws nothing); ` +
        `ratio ${nat.length ? (median(web) / median(nat)).toFixed(1) : '?'}`);
    }
  } finally {
    await browser.close();
    server.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
