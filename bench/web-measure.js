// Measurements of the web build in headless chromium (a benchmark: it prints figures and
// checks nothing). Run after a web build and a native build:
//   node bench/web-measure.js [build/web] [native binary] [--only=size,first,fps,chain]
// On two cores: taskset -c 0,1 node bench/web-measure.js (chromium inherits the cores).
// Prints:
// - the download size as a server sends it (gzip);
// - the page's time to the first drawn frame from a warm cache (a returning player: the
//   browser's own profile, files revalidated, stored progress read), median of 9 loads, with
//   when the runtime was ready (download, compile, storage) and what main() took after it;
// - the frame rate the bot holds on the real clock at phone viewports;
// - the cost of the game's frame with a 300-ball chain, in the page and natively: the same
//   level (bench/levels/long-serpentine.json), seed and tuning in both builds on the virtual
//   clock, timed inside the app loop around the world's step (no drawing, no waiting for the
//   display in either): the median frame of each run from 15 s on (--measure-from), and the
//   median of 5 runs each.
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const zlib = require('zlib');
const { execFileSync } = require('child_process');
const { launchBrowser } = require('./web-browser');
const { serve } = require('../tests/web/server');

const root = path.resolve(__dirname, '..');
const positional = process.argv.slice(2).filter((a) => !a.startsWith('--'));
const only = (process.argv.find((a) => a.startsWith('--only=')) || '--only=size,first,fps,chain')
  .slice(7).split(',');
const webDir = path.resolve(positional[0] || path.join(root, 'build/web'));
const native = path.resolve(positional[1] || path.join(root, 'build/default/beadline'));
const LEVEL = path.join(__dirname, 'levels/long-serpentine.json');
// The opening rush fills the long level's path: 300 balls on it after 15 s of game time,
// 330 after 35 s, and the chain has not reached its end yet.
const CHAIN_SETS = ['GameManager.timeSpeedUp=11'];
const CHAIN_FROM = 15;
const CHAIN_TO = 35;
const median = (xs) => {
  const s = xs.slice().sort((a, b) => a - b);
  const n = s.length;
  return n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
};
const list = (xs, digits = 0) => xs.map((x) => x.toFixed(digits)).join(', ');
const phone = (w, h, dpr) => ({ width: w, height: h, deviceScaleFactor: dpr, isMobile: true, hasTouch: true });

// The page's run of the long level to CHAIN_TO seconds of game time: the median step time
// of a frame from CHAIN_FROM seconds on, in milliseconds.
async function pageChain(browser, base) {
  const ctx = await browser.createBrowserContext();
  const page = await ctx.newPage();
  await page.setViewport(phone(390, 844, 1));
  // The level goes into the page's file system before the game starts, as the packed levels do.
  const level = fs.readFileSync(LEVEL, 'utf8');
  await page.evaluateOnNewDocument((text) => {
    let module;
    Object.defineProperty(window, 'Module', {
      configurable: true,
      get: () => module,
      set: (m) => {
        m.preRun = [() => {
          try { FS.mkdirTree('/assets/levels'); } catch (e) { /* there already */ }
          FS.writeFile('/assets/levels/long-serpentine.json', text);
        }].concat((m.preRun || []).filter((f) => !f.beadlineLevel));
        m.preRun[0].beadlineLevel = true;
        module = m;
      },
    });
  }, level);
  const sets = CHAIN_SETS.map((s) => 'set=' + s).join('&');
  await page.goto(`${base}?seed=3&headless=1&autostart=1&level=long-serpentine&seconds=${CHAIN_TO}` +
    `&measure=${CHAIN_FROM}&nostorage=1&${sets}`);
  await page.waitForFunction(() => window.beadlineEnded !== undefined, { timeout: 300000, polling: 100 });
  const ended = await page.evaluate(() => window.beadlineEnded);
  await ctx.close();
  return 1000 * ended.stepMedian;
}

// The same run natively: the median in milliseconds, and the balls on the path at most.
function nativeChain() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'beadline-measure-'));
  try {
    const out = execFileSync(native, ['--headless', '--autostart', '--seed', '3', '--seconds', String(CHAIN_TO),
      '--measure-from', String(CHAIN_FROM), '--data-dir', dir, '--level-file', LEVEL,
      ...CHAIN_SETS.flatMap((s) => ['--set', s])],
    { env: Object.assign({}, process.env, { SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' }) }).toString();
    return { ms: Number(/step_median_ms=([0-9.]+)/.exec(out)[1]), peak: Number(/peak_balls=(\d+)/.exec(out)[1]) };
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

async function main() {
  console.log(`machine: ${os.cpus().length} cores visible, load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`);
  if (only.includes('size')) {
    for (const f of ['beadline.wasm', 'beadline.data', 'beadline.js', 'gif-worker.wasm']) {
      const raw = fs.readFileSync(path.join(webDir, f));
      const gz = zlib.gzipSync(raw, { level: 9 });
      console.log(`size ${f}: ${(raw.length / 1e6).toFixed(2)} MB, gzip ${(gz.length / 1e6).toFixed(2)} MB`);
    }
  }
  // Cross-origin isolated, for the browser's fine clock: the frame times below are a
  // fraction of a millisecond.
  const server = await serve(webDir, 0, '127.0.0.1', { isolated: true });
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launchBrowser('measure');
  try {
    // --- time to the first drawn frame, warm cache ---
    if (only.includes('first')) {
      // The browser's own context: a returning player's cache and stored progress.
      const ctx = browser.defaultBrowserContext();
      const first = [], ready = [], main = [];
      for (let i = 0; i < 10; i++) {
        const page = await ctx.newPage();
        await page.setViewport(phone(390, 844, 3));
        await page.goto(base);
        await page.waitForFunction(() => window.beadlineFirstFrameMs !== undefined, { timeout: 60000 });
        const t = await page.evaluate(() => [window.beadlineFirstFrameMs, window.beadlineStartedMs]);
        if (i > 0) {  // the first load fills the cache and the storage
          first.push(t[0]);
          ready.push(t[1]);
          main.push(t[0] - t[1]);
        }
        await page.close();
      }
      console.log(`first frame (warm cache): median ${median(first).toFixed(0)} ms of ${list(first)}`);
      console.log(`  runtime ready (download, compile, storage): median ${median(ready).toFixed(0)} ms; ` +
        `main() to the first frame drawn: median ${median(main).toFixed(0)} ms`);
    }

    // --- frame rate the bot holds, real clock ---
    if (only.includes('fps')) {
      for (const [w, h, dpr] of [[390, 844, 1], [360, 800, 2], [390, 844, 3]]) {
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
        const late = frames.filter(([, at]) => frames.length && at >= frames[0][1] + 5000);
        const fps = late.length > 1 ? (1000 * (late[late.length - 1][0] - late[0][0])) / (late[late.length - 1][1] - late[0][1]) : 0;
        console.log(`bot on the real clock at ${w}x${h} (pixel ratio ${dpr}): ${fps.toFixed(1)} frames/s (target 30)`);
      }
    }

    // --- a 300-ball chain: the game's frame in the browser and natively ---
    if (only.includes('chain')) {
      const web = [], nat = [];
      let peak = '?';
      for (let i = 0; i < 5; i++) {
        web.push(await pageChain(browser, base));
        if (fs.existsSync(native)) {
          const n = nativeChain();
          nat.push(n.ms);
          peak = n.peak;
        }
      }
      const ratio = nat.length ? median(web) / median(nat) : NaN;
      console.log(`chain of 300 to ${peak} balls (long-serpentine, ${CHAIN_FROM}-${CHAIN_TO} s), median ms of a frame without drawing: ` +
        `browser median ${median(web).toFixed(3)} (${list(web, 3)}), native median ` +
        `${nat.length ? median(nat).toFixed(3) : '?'} (${list(nat, 3)}); ratio ${ratio.toFixed(2)} (goal: at most 2)`);
    }
  } finally {
    await browser.closeAndClean();
    server.close();
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
