// A CPU profile of the page's warm start (a benchmark tool: it prints, it checks nothing):
// where the time from the navigation to the first drawn frame goes. Build a variant with
// function names first, so that the wasm frames are named:
//   cmake --preset web -B build/web-prof-build -DBEADLINE_WEB_OUT=$PWD/build/web-prof \
//       -DCMAKE_EXE_LINKER_FLAGS=--profiling-funcs && cmake --build build/web-prof-build -j6
//   node bench/web-profile.js build/web-prof [--loads=3] [--top=40] [--save=profile.cpuprofile]
//       [--under=NAME]   (only what runs inside a function whose name holds NAME)
// The first load fills the cache and the storage; each later load is profiled, and the
// functions' self and total times are summed over them (divided by the loads: per load).
'use strict';
const fs = require('fs');
const os = require('os');
const path = require('path');
const { launchBrowser } = require('./web-browser');
const { serve } = require('../tests/web/server');

const root = path.resolve(__dirname, '..');
const positional = process.argv.slice(2).filter((a) => !a.startsWith('--'));
const option = (name, dflt) => {
  const a = process.argv.find((x) => x.startsWith(`--${name}=`));
  return a ? a.slice(name.length + 3) : dflt;
};
const webDir = path.resolve(positional[0] || path.join(root, 'build/web-prof'));
const loads = Number(option('loads', '3'));
const top = Number(option('top', '40'));
const save = option('save', '');
// Only the samples with a function whose name holds this text on their stack.
const under = option('under', '');

// Self and total microseconds per function over one profile, up to the first frame's time.
function summarise(profile, untilUs, self, total) {
  const byId = new Map(profile.nodes.map((n) => [n.id, n]));
  const parent = new Map();
  for (const n of profile.nodes) for (const c of n.children || []) parent.set(c, n.id);
  const name = (n) => {
    const f = n.callFrame;
    return f.functionName || `(anonymous ${path.basename(f.url || '')}:${f.lineNumber})`;
  };
  let t = profile.startTime;
  for (let i = 0; i < profile.samples.length; i++) {
    const dt = profile.timeDeltas[i + 1] !== undefined ? profile.timeDeltas[i + 1] : 0;
    t += profile.timeDeltas[i];
    if (t - profile.startTime > untilUs) break;
    let node = byId.get(profile.samples[i]);
    if (under) {
      let k = node;
      while (k && !name(k).includes(under)) k = byId.get(parent.get(k.id));
      if (!k) continue;
    }
    const own = name(node);
    self.set(own, (self.get(own) || 0) + dt);
    const seen = new Set();
    while (node) {
      const n = name(node);
      if (!seen.has(n)) {
        seen.add(n);
        total.set(n, (total.get(n) || 0) + dt);
      }
      node = byId.get(parent.get(node.id));
    }
  }
}

async function main() {
  console.log(`load average ${os.loadavg().map((x) => x.toFixed(1)).join(' ')}`);
  const server = await serve(webDir, 0, '127.0.0.1', { isolated: true });
  const base = `http://127.0.0.1:${server.address().port}/`;
  const browser = await launchBrowser('profile');
  const self = new Map(), total = new Map();
  try {
    const ctx = browser.defaultBrowserContext();
    for (let i = 0; i <= loads; i++) {
      const page = await ctx.newPage();
      await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true });
      const cdp = await page.createCDPSession();
      if (i > 0) {
        await cdp.send('Profiler.enable');
        await cdp.send('Profiler.setSamplingInterval', { interval: 100 });
        await cdp.send('Profiler.start');
      }
      await page.goto(base);
      await page.waitForFunction(() => window.beadlineFirstFrameMs !== undefined, { timeout: 60000 });
      const [first, ready] = await page.evaluate(() => [window.beadlineFirstFrameMs, window.beadlineStartedMs]);
      if (i > 0) {
        const { profile } = await cdp.send('Profiler.stop');
        if (save && i === 1) fs.writeFileSync(save, JSON.stringify(profile));
        // The profile starts a little before the navigation; everything up to the first
        // frame (plus the wall time of starting it) counts.
        summarise(profile, first * 1000, self, total);
        console.log(`load ${i}: first frame ${first.toFixed(0)} ms, runtime ready ${ready.toFixed(0)} ms`);
      }
      await page.close();
    }
  } finally {
    await browser.closeAndClean();
    server.close();
  }
  const show = (title, m) => {
    console.log(title);
    [...m.entries()].sort((a, b) => b[1] - a[1]).slice(0, top)
      .forEach(([n, us]) => console.log(`  ${(us / loads / 1000).toFixed(1).padStart(8)} ms  ${n}`));
  };
  show('self time per load:', self);
  show('total time per load (the function and what it calls):', total);
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
