// The web build in a real browser: Debian's chromium, headless, driven by puppeteer-core
// (which never downloads a browser of its own), at a phone's viewport with touch, against the
// page served on a loopback port this test starts and stops itself.
//
//   node tests/web/browser-test.js [build/web] [native binary]
//
// Each check prints one line; the exit status is 0 only when every check passed.
'use strict';
const fs = require('fs');
const http = require('http');
const os = require('os');
const path = require('path');
const { execFileSync } = require('child_process');
const puppeteer = require('puppeteer-core');
const { serve } = require('./server');

const root = path.resolve(__dirname, '../..');
const webDir = path.resolve(process.argv[2] || path.join(root, 'build/web'));
const nativeBinary = path.resolve(process.argv[3] || path.join(root, 'build/default/beadline'));
const chromium = process.env.BEADLINE_CHROMIUM || '/usr/bin/chromium';
const PHONE = { width: 390, height: 844, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
// Where the play button sits on the start screen, as fractions of the screen: the centre of
// the canvas, a little below the middle (the layout's reference is 1080 x 1920 portrait).
const PLAY = { x: 0.5, y: 0.53 };
const PLAY_SAMPLE = { x: 0.31, y: 0.545 };  // inside the button, clear of its text and icon
const BOT_SECONDS = 60;
const BOT_LEVEL = '07-endless';

let failures = 0;
function check(name, ok, detail) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${name}${detail ? ': ' + detail : ''}`);
  if (!ok) failures++;
}
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The game's canvas is WebGL: keep its drawing buffer so that the test can read what was
// shown (the page itself does not need it).
function preserveDrawing() {
  const get = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (kind, attrs) {
    if (kind === 'webgl' || kind === 'webgl2' || kind === 'experimental-webgl')
      attrs = Object.assign({}, attrs, { preserveDrawingBuffer: true });
    return get.call(this, kind, attrs);
  };
}

// A page in a browser context of its own (fresh storage unless `context` is given).
async function openPage(browser, url, context) {
  const ctx = context || (await browser.createBrowserContext());
  const page = await ctx.newPage();
  await page.setViewport(PHONE);
  await page.evaluateOnNewDocument(preserveDrawing);
  const log = { errors: [], trace: [], lines: [] };
  page.on('console', (m) => {
    const text = m.text();
    log.lines.push(text);
    if (m.type() === 'error') log.errors.push(text);
    if (text.startsWith('{"f":')) log.trace.push(text);
  });
  page.on('pageerror', (e) => log.errors.push(String(e)));
  // A native-style alert (SDL's message box is the browser's alert) is answered at once.
  page.on('dialog', (d) => { log.lines.push('dialog: ' + d.message()); d.dismiss().catch(() => {}); });
  page.on('requestfailed', (r) => log.errors.push('request failed: ' + r.url()));
  const t0 = Date.now();
  await page.goto(url, { waitUntil: 'load' });
  return { page, ctx, log, ownContext: !context, t0 };
}

async function closePage(p) {
  await p.page.close();
  if (p.ownContext) await p.ctx.close();
}

// Colours of the canvas: the number of distinct colours on a coarse grid, and the colour at
// fractions (x, y) of the canvas.
async function canvasPixels(page, points) {
  return page.evaluate((points) => {
    const c = document.getElementById('canvas');
    const t = document.createElement('canvas');
    t.width = c.width;
    t.height = c.height;
    const g = t.getContext('2d');
    g.drawImage(c, 0, 0);
    const data = g.getImageData(0, 0, t.width, t.height).data;
    const at = (x, y) => {
      const i = (Math.floor(y * (t.height - 1)) * t.width + Math.floor(x * (t.width - 1))) * 4;
      return [data[i], data[i + 1], data[i + 2]];
    };
    const seen = new Set();
    for (let gy = 0; gy < 40; gy++)
      for (let gx = 0; gx < 20; gx++) seen.add(at(gx / 19, gy / 39).join(','));
    return { width: c.width, height: c.height, distinct: seen.size, at: points.map((p) => at(p.x, p.y)) };
  }, points);
}

async function waitFor(page, predicate, timeoutMs, ...args) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    if (await page.evaluate(predicate, ...args).catch(() => false)) return true;
    if (Date.now() > end) return false;
    await sleep(100);
  }
}

function isTeal([r, g, b]) {
  return g > r + 70 && b > r + 60 && g > 120;
}

function events(trace, name) {
  return trace.map((l) => JSON.parse(l)).filter((e) => e.ev === name);
}

async function waitForTrace(log, name, timeoutMs, pred = () => true) {
  const end = Date.now() + timeoutMs;
  while (Date.now() < end) {
    const hit = events(log.trace, name).find(pred);
    if (hit) return hit;
    await sleep(100);
  }
  return null;
}

// A touch that presses at `from`, moves to `to` and lets go there, in CSS pixels.
async function drag(page, from, to) {
  const cdp = await page.createCDPSession();
  const touch = (type, p) =>
    cdp.send('Input.dispatchTouchEvent', {
      type,
      touchPoints: type === 'touchEnd' ? [] : [{ x: p.x, y: p.y, id: 1 }],
    });
  await touch('touchStart', from);
  for (let i = 1; i <= 5; i++) {
    await sleep(40);
    await touch('touchMove', {
      x: from.x + ((to.x - from.x) * i) / 5,
      y: from.y + ((to.y - from.y) * i) / 5,
    });
  }
  await sleep(200);
  await touch('touchEnd', to);
  await cdp.detach();
}

async function main() {
  if (!fs.existsSync(path.join(webDir, 'beadline.wasm'))) {
    console.error(`no web build in ${webDir}: run scripts/web --build-only`);
    process.exit(2);
  }
  const server = await serve(webDir, 0);
  const base = `http://127.0.0.1:${server.address().port}/`;
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'beadline-chromium-'));
  const browser = await puppeteer.launch({
    executablePath: chromium,
    headless: true,
    userDataDir: profile,
    args: [
      '--no-sandbox', '--mute-audio', '--no-first-run', '--disable-gpu-sandbox',
      // WebGL without a GPU: chromium's software GL.
      '--use-angle=swiftshader', '--enable-unsafe-swiftshader',
    ],
  });
  try {
    // --- the start screen, drawn, with no console error ---
    {
      const p = await openPage(browser, base + '?trace=1');
      const drawn = await waitFor(p.page, () => {
        const c = document.getElementById('canvas');
        return c && c.width > 0 && window.beadlineStartedMs !== undefined;
      }, 20000);
      // A few frames for the screens to settle after the first one.
      await sleep(1500);
      const px = await canvasPixels(p.page, [PLAY_SAMPLE]);
      check('page loads', drawn, drawn ? `runtime ready after ${p.page ? 'load' : '?'}` : 'no frame in 20 s');
      check('canvas at the device pixel ratio', px.width === PHONE.width * PHONE.deviceScaleFactor &&
        px.height === PHONE.height * PHONE.deviceScaleFactor, `${px.width}x${px.height}`);
      check('start screen drawn (not blank)', px.distinct > 20, `${px.distinct} distinct colours`);
      check('play button where it belongs', isTeal(px.at[0]), `rgb(${px.at[0].join(', ')})`);
      const scroll = await p.page.evaluate(() => [document.scrollingElement.scrollHeight, innerHeight]);
      check('no page scrolling', scroll[0] <= scroll[1], `${scroll[0]} <= ${scroll[1]}`);

      // --- a tap on PLAY starts a run ---
      await p.page.touchscreen.tap(PHONE.width * PLAY.x, PHONE.height * PLAY.y);
      const playing = await waitForTrace(p.log, 'GameStateChanged', 10000, (e) => e.new === 'Playing');
      check('tap on PLAY starts a run', !!playing, playing ? `frame ${playing.f}` : 'no Playing state in 10 s');

      // --- a touch held, moved and released shoots toward the touch ---
      if (playing) {
        // Software WebGL in a headless browser draws a phone's screen slowly: wait for the
        // game's own signal that a ball is loaded rather than for a fixed time.
        const shots = () => events(p.log.trace, 'Shot');
        const loads = () => events(p.log.trace, 'Load');
        const shoot = async (from, to) => {
          if (!(await waitForTrace(p.log, 'Load', 20000, () => loads().length > 0 && shots().length < loads().length)))
            return null;
          const before = shots().length;
          await drag(p.page, from, to);
          const ok = await waitForTrace(p.log, 'Shot', 10000, () => shots().length > before);
          return ok ? shots()[before] : null;
        };
        const a = await shoot({ x: 120, y: 520 }, { x: 60, y: 250 });
        const b = await shoot({ x: 270, y: 520 }, { x: 330, y: 250 });
        check('touch shoots toward the touch', !!(a && b && a.dir[0] < 0 && b.dir[0] > 0 && a.dir[1] > 0 && b.dir[1] > 0),
          `left dir ${a ? JSON.stringify(a.dir) : 'none'}, right dir ${b ? JSON.stringify(b.dir) : 'none'}`);

        // --- the page hidden (a call, another app in front) pauses the run ---
        // Headless chromium never hides its page, so the test tells the page it is hidden and,
        // a moment later, shown again: the game only steps while shown.
        await p.page.evaluate(() => {
          const show = (hidden) => {
            Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
            Object.defineProperty(document, 'visibilityState', { configurable: true,
              get: () => (hidden ? 'hidden' : 'visible') });
            document.dispatchEvent(new Event('visibilitychange'));
          };
          show(true);
          setTimeout(() => show(false), 300);
        });
        const paused = await waitForTrace(p.log, 'Paused', 10000);
        check('a hidden page pauses the run', !!paused, paused ? `frame ${paused.f}` : 'no Paused in 10 s');
      }
      // --- the GIF export's worker encodes a clip off the page's thread ---
      const gif = await p.page.evaluate(() => new Promise((resolve) => {
        // Two 4 x 4 frames in the worker's message layout: magic, width, height, fps, loop,
        // quality, frame count, then RGBA.
        const header = [0x46494742, 4, 4, 15, 0, 100, 2];
        const bytes = new Uint8Array(header.length * 4 + 2 * 4 * 4 * 4);
        const view = new DataView(bytes.buffer);
        header.forEach((v, i) => view.setUint32(i * 4, v, true));
        for (let i = header.length * 4; i < bytes.length; i++) bytes[i] = (i * 37) & 255;
        const w = new Worker('gif-worker.js');
        let progress = 0;
        w.onmessage = (e) => {
          const d = new Uint8Array(e.data.data || []);
          if (!e.data.finalResponse) { progress++; return; }
          w.terminate();
          resolve({ kind: String.fromCharCode(d[0]), head: String.fromCharCode(...d.slice(1, 7)), progress });
        };
        w.postMessage({ funcName: 'beadline_encode_gif', callbackId: 1, data: bytes });
        setTimeout(() => resolve({ kind: 'timeout' }), 20000);
      }));
      check('GIF worker encodes a clip', gif.kind === 'D' && gif.head === 'GIF89a' && gif.progress === 2,
        JSON.stringify(gif));
      check('no console error', p.log.errors.length === 0, p.log.errors.slice(0, 3).join(' | '));
      await closePage(p);
    }

    // --- the services' side in the browser: share sheet, download, dialog, upload ---
    {
      // A stand-in for the upload service on a loopback port of its own: the page's upload
      // goes there and nowhere else.
      const uploads = [];
      const stub = http.createServer((req, res) => {
        const chunks = [];
        req.on('data', (c) => chunks.push(c));
        req.on('end', () => {
          uploads.push({ method: req.method, path: req.url, type: req.headers['content-type'] || '',
            body: Buffer.concat(chunks).toString('latin1') });
          res.writeHead(200, { 'Content-Type': 'application/json', 'Access-Control-Allow-Origin': '*' });
          res.end(JSON.stringify({ data: { id: 'Bd1ne42' }, meta: { status: 200, msg: 'OK' } }));
        });
      });
      await new Promise((r) => stub.listen(0, '127.0.0.1', r));
      const stubBase = `http://127.0.0.1:${stub.address().port}/`;
      const ctx = await browser.createBrowserContext();
      const page = await ctx.newPage();
      await page.setViewport(PHONE);
      // The phone's share sheet (headless chromium on Linux has none): records what it is
      // given while window.shareSheet is on. Downloads are recorded instead of saved.
      await page.evaluateOnNewDocument((endpoint) => {
        window.beadlineSettings = { giphyEndpoint: endpoint };
        window.shareSheet = true;
        window.shared = [];
        window.downloads = [];
        navigator.canShare = (d) => window.shareSheet && !!(d && d.files && d.files.length);
        navigator.share = (d) => {
          window.shared.push({ files: (d.files || []).map((f) => ({ name: f.name, type: f.type, size: f.size })),
            text: d.text });
          return Promise.resolve();
        };
        const click = HTMLAnchorElement.prototype.click;
        HTMLAnchorElement.prototype.click = function () {
          if (!this.download) return click.call(this);
          window.downloads.push({ name: this.download, href: this.href });
        };
      }, stubBase + 'v1/gifs');
      const trace = [];
      const errors = [];
      const elsewhere = [];
      page.on('console', (m) => {
        if (m.text().startsWith('{"f":')) trace.push(m.text());
        if (m.type() === 'error') errors.push(m.text());
      });
      page.on('pageerror', (e) => errors.push(String(e)));
      page.on('request', (r) => {
        const u = r.url();
        if (!u.startsWith(base) && !u.startsWith(stubBase) && !u.startsWith('blob:') && !u.startsWith('data:'))
          elsewhere.push(u);
      });
      await page.goto(base + '?trace=1&nostorage=1');
      await waitFor(page, () => window.beadlineFirstFrameMs !== undefined, 20000);
      const answer = async (call, pred = () => true) => {
        const end = Date.now() + 10000;
        while (Date.now() < end) {
          const hit = events(trace, 'Service').find((e) => e.call === call && pred(e));
          if (hit) return hit;
          await sleep(50);
        }
        return null;
      };
      const ask = (what, arg) => page.evaluate((w, a) =>
        Module.ccall('beadline_services_request', 'number', ['string', 'string'], [w, a]), what, arg);

      await ask('picture', 'I scored 42 in Beadline!');
      const sheet = await answer('PictureShared', (e) => e.how === 'shared');
      const given = await page.evaluate(() => window.shared);
      const file = given[0] && given[0].files[0];
      check('a picture goes to the share sheet as a PNG file', !!(sheet && file && file.type === 'image/png' &&
        /\.png$/.test(file.name) && file.size > 60 && given[0].text === 'I scored 42 in Beadline!'),
      JSON.stringify(given));

      await page.evaluate(() => { window.shareSheet = false; });
      await ask('picture', 'again');
      const saved = await answer('PictureShared', (e) => e.how === 'saved');
      const download = await page.evaluate(async () => {
        const d = window.downloads[0];
        if (!d) return null;
        const bytes = new Uint8Array(await (await fetch(d.href)).arrayBuffer());
        return { name: d.name, head: Array.from(bytes.slice(0, 4)), size: bytes.length };
      });
      check('without a share sheet the picture is downloaded', !!(saved && download &&
        download.head.join(',') === '137,80,78,71' && /\.png$/.test(download.name)), JSON.stringify(download));

      await ask('alert', 'Keep going?');
      const shown = await waitFor(page, () => !!document.querySelector('[role=dialog]'), 5000);
      const dialog = await page.evaluate(() => {
        const box = document.querySelector('[role=dialog]');
        return box ? { text: box.textContent, buttons: [...box.querySelectorAll('button')].map((b) => b.textContent) } : null;
      });
      if (shown) await page.evaluate(() => document.querySelectorAll('[role=dialog] button')[1].click());
      const closed = await answer('AlertClosed', (e) => e.button === 1);
      const gone = await page.evaluate(() => !document.querySelector('[role=dialog]'));
      check('a dialog shows its buttons and answers the one pressed', !!(dialog && /Keep going\?/.test(dialog.text) &&
        dialog.buttons.join('|') === 'Yes|No' && closed && gone), JSON.stringify({ dialog, closed, gone }));

      await ask('upload', 'test-key-5ecret');
      const uploaded = await answer('GiphyUploadCompleted');
      const failed = events(trace, 'Service').find((e) => e.call === 'GiphyUploadFailed');
      const post = uploads[0];
      const form = post ? post.body : '';
      check('an upload posts the clip to the upload address and reads the link', !!(uploaded &&
        /Bd1ne42$/.test(uploaded.link) && uploads.length === 1 && post.method === 'POST' &&
        post.path === '/v1/gifs' && /^multipart\/form-data/.test(post.type) &&
        /name="api_key"\r\n\r\ntest-key-5ecret\r\n/.test(form) && /name="username"\r\n\r\nbeadline\r\n/.test(form) &&
        /name="file"; filename="clip.gif"/.test(form) && form.includes('GIF89a')),
      uploaded ? `link ${uploaded.link}, ${uploads.length} request(s)` : `no link${failed ? ': ' + failed.error : ''}`);
      check('the key stays out of the trace, and nothing left the machine',
        !trace.some((l) => l.includes('5ecret')) && elsewhere.length === 0, elsewhere.slice(0, 3).join(' '));
      check('no console error in the services checks', errors.length === 0, errors.slice(0, 3).join(' | '));
      await ctx.close();
      stub.close();
    }

    // --- other phone shapes and a tablet: the layout keeps the play button in place ---
    for (const [w, h] of [[360, 800], [412, 915], [768, 1024]]) {
      const ctx = await browser.createBrowserContext();
      const page = await ctx.newPage();
      await page.setViewport({ width: w, height: h, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
      await page.evaluateOnNewDocument(preserveDrawing);
      await page.goto(base + '?nostorage=1');
      await waitFor(page, () => window.beadlineStartedMs !== undefined, 20000);
      await sleep(1500);
      const px = await canvasPixels(page, [PLAY_SAMPLE]);
      check(`start screen at ${w}x${h}`, px.width === w * 2 && px.distinct > 20 && isTeal(px.at[0]),
        `${px.width}x${px.height}, ${px.distinct} colours, rgb(${px.at[0].join(', ')}) at the play button`);
      await ctx.close();
    }

    // --- no storage: the game plays and says once that progress will not be kept ---
    {
      const p = await openPage(browser, base + '?nostorage=1');
      await waitFor(p.page, () => window.beadlineStartedMs !== undefined, 20000);
      await sleep(1500);
      const note = await p.page.evaluate(() => {
        const n = document.getElementById('notice');
        return { text: n.textContent, shown: n.style.display !== 'none' };
      });
      const px = await canvasPixels(p.page, [PLAY_SAMPLE]);
      check('without storage the game plays and says so', note.shown && /not be kept/.test(note.text) &&
        isTeal(px.at[0]), `"${note.text}"`);
      await closePage(p);
    }

    // --- the bot: the same trace on two loads, and the native run's opening ---
    // On the endless level: a level with a goal may be won before the minute is out.
    {
      const url = `${base}?seed=3&autoplay=1&trace=1&seconds=${BOT_SECONDS}&level=${BOT_LEVEL}`;
      const runs = [];
      for (let i = 0; i < 2; i++) {
        const p = await openPage(browser, url);
        const done = await waitFor(p.page, () => window.beadlineEnded !== undefined, 120000);
        runs.push({ trace: p.log.trace.slice(), done, errors: p.log.errors.slice(),
          ended: await p.page.evaluate(() => window.beadlineEnded) });
        await closePage(p);
      }
      const [a, b] = runs;
      check(`bot plays ${BOT_SECONDS} s of game time`, a.done && b.done && a.ended.seconds >= BOT_SECONDS - 0.1,
        a.ended ? `${a.ended.frames} frames, ${a.trace.length} trace lines` : 'did not end');
      let same = a.trace.length === b.trace.length && a.trace.length > 0;
      let firstDiff = -1;
      for (let i = 0; same && i < a.trace.length; i++) if (a.trace[i] !== b.trace[i]) { same = false; firstDiff = i; }
      check('same trace on a second load', same,
        same ? `${a.trace.length} lines` : `lengths ${a.trace.length}/${b.trace.length}, first difference at line ${firstDiff}`);
      check('no console error in the bot runs', a.errors.length + b.errors.length === 0, a.errors.concat(b.errors).slice(0, 3).join(' | '));

      if (fs.existsSync(nativeBinary)) {
        const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'beadline-native-'));
        const tracePath = path.join(dir, 'trace.jsonl');
        execFileSync(nativeBinary, ['--headless', '--autoplay', '--seed', '3', '--seconds', String(BOT_SECONDS),
          '--trace', tracePath, '--data-dir', dir, '--level-file', path.join(root, 'assets/levels', BOT_LEVEL + '.json')], { env: Object.assign({}, process.env, { SDL_VIDEODRIVER: 'dummy', SDL_AUDIODRIVER: 'dummy' }), stdio: 'ignore' });
        const native = fs.readFileSync(tracePath, 'utf8').split('\n').filter(Boolean);
        fs.rmSync(dir, { recursive: true, force: true });
        const spawns = (t) => events(t, 'Spawn').map((e) => `${e.ball}:${e.color}`);
        const ws = spawns(a.trace), ns = spawns(native);
        let agree = 0;
        while (agree < ws.length && agree < ns.length && ws[agree] === ns[agree]) agree++;
        let lines = 0;
        while (lines < a.trace.length && lines < native.length && a.trace[lines] === native[lines]) lines++;
        check('opening spawns match the native run', agree >= 10,
          `${agree} of ${Math.min(ws.length, ns.length)} spawns agree; traces agree for ${lines} of ${a.trace.length} lines`);
        fs.writeFileSync(path.join(webDir, 'trace-agreement.txt'),
          `spawns_agree=${agree}/${Math.min(ws.length, ns.length)} lines_agree=${lines}/${a.trace.length}` +
          (lines < a.trace.length ? `\nweb:    ${a.trace[lines]}\nnative: ${native[lines]}\n` : '\n'));
      } else {
        check('opening spawns match the native run', false, `no native build at ${nativeBinary}`);
      }
    }

    // --- progress survives a reload ---
    {
      const ctx = await browser.createBrowserContext();
      const url = `${base}?seed=3&autoplay=1&trace=1&seconds=20`;
      const p = await openPage(browser, url, ctx);
      const died = await waitFor(p.page, () => window.beadlineEnded !== undefined, 60000);
      const best = events(p.log.trace, 'HighscoreUpdated').map((e) => e.value);
      const top = best.length ? Math.max(...best) : 0;
      await p.page.evaluate(() => Module.beadlinePersist());
      await sleep(1000);
      await closePage(p);
      const q = await openPage(browser, base + '?trace=1', ctx);
      await waitFor(q.page, () => window.beadlineStartedMs !== undefined, 20000);
      await sleep(1500);
      const kept = await q.page.evaluate(() => {
        try {
          return FS.readdir('/data').filter((n) => n !== '.' && n !== '..');
        } catch (e) { return []; }
      });
      const after = await q.page.evaluate(() => Module.ccall('beadline_pref_int', 'number', ['string'], ['HIGHSCORE']));
      check('best score survives a reload', died && top > 0 && after === top,
        `best ${top} before, ${after} after the reload; stored: ${kept.join(', ')}`);
      await closePage(q);
      await ctx.close();
    }
  } finally {
    await browser.close();
    server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
  console.log(failures === 0 ? 'browser test: all checks passed' : `browser test: ${failures} check(s) failed`);
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((e) => {
  console.error('browser test: ' + (e && e.stack ? e.stack : e));
  process.exit(1);
});
