// Two builds of the page compared on the first drawn frame from a warm cache (a benchmark:
// it prints, it checks nothing): their loads interleaved in one browser, so that the
// machine's load falls on both alike.
//   node bench/web-ab.js DIR_A DIR_B [loads]
'use strict';
const os = require('os');
const path = require('path');
const { launchBrowser } = require('./web-browser');
const { serve } = require('../tests/web/server');

const [dirA, dirB] = process.argv.slice(2, 4).map((d) => path.resolve(d));
const loads = Number(process.argv[4] || 15);
const median = (xs) => {
  const s = xs.slice().sort((a, b) => a - b);
  const n = s.length;
  return n % 2 ? s[(n - 1) / 2] : (s[n / 2 - 1] + s[n / 2]) / 2;
};

async function main() {
  console.log(`load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`);
  const servers = await Promise.all([dirA, dirB].map((d) => serve(d, 0, '127.0.0.1', { isolated: true })));
  const bases = servers.map((s) => `http://127.0.0.1:${s.address().port}/`);
  const browser = await launchBrowser('ab');
  const first = [[], []], ready = [[], []], main = [[], []];
  try {
    const ctx = browser.defaultBrowserContext();
    for (let i = 0; i <= loads; i++) {
      for (const k of i % 2 ? [1, 0] : [0, 1]) {
        const page = await ctx.newPage();
        await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
        await page.goto(bases[k]);
        await page.waitForFunction(() => window.beadlineFirstFrameMs !== undefined, { timeout: 60000 });
        const t = await page.evaluate(() => [window.beadlineFirstFrameMs, window.beadlineStartedMs]);
        if (i > 0) {  // the first load fills the cache and the storage
          first[k].push(t[0]);
          ready[k].push(t[1]);
          main[k].push(t[0] - t[1]);
        }
        await page.close();
      }
    }
  } finally {
    await browser.closeAndClean();
    servers.forEach((s) => s.close());
  }
  ['A', 'B'].forEach((name, k) => console.log(`${name}: first frame median ${median(first[k]).toFixed(0)} ms, ` +
    `runtime ready ${median(ready[k]).toFixed(0)} ms, main() to the first frame ${median(main[k]).toFixed(0)} ms ` +
    `(${loads} loads)`));
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
