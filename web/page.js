// The page around the game: turns the address's query into the game's command line, keeps
// the data folder in the browser's persistent storage, starts sound on the first touch,
// mutes it while the page is hidden, and makes the browser's back action the back key.
'use strict';

(function () {
  const DATA = '/data';
  const statusEl = document.getElementById('status');
  const noticeEl = document.getElementById('notice');
  const canvas = document.getElementById('canvas');

  // Says something over the game for a few seconds.
  function notice(text) {
    noticeEl.textContent = text;
    noticeEl.style.display = 'block';
    setTimeout(() => { noticeEl.style.display = 'none'; }, 6000);
  }

  // The query's options, each checked before it reaches the command line: only these
  // names, and numbers that are numbers.
  function commandLine(search) {
    const q = new URLSearchParams(search);
    const args = ['--data-dir', DATA];
    const whole = (v) => /^[0-9]{1,20}$/.test(v);
    const number = (v) => /^[0-9]{1,9}(\.[0-9]{1,6})?$/.test(v);
    const on = (name) => q.get(name) === '1' || q.get(name) === 'true';
    if (q.has('seed') && whole(q.get('seed'))) args.push('--seed', q.get('seed'));
    // A bot's run keeps the virtual clock, so a seed gives the same run on every load.
    // realtime=1 lets the bot play on the real clock instead (for measuring frame rates).
    if (on('autoplay')) args.push('--autoplay', ...(on('realtime') ? [] : ['--headless']));
    else if (on('headless')) args.push('--headless');
    if (on('autostart')) args.push('--autostart');
    if (q.has('runs') && whole(q.get('runs'))) args.push('--runs', q.get('runs'));
    if (q.has('seconds') && number(q.get('seconds'))) args.push('--seconds', q.get('seconds'));
    if (q.has('frames') && whole(q.get('frames'))) args.push('--frames', q.get('frames'));
    if (q.has('clock') && whole(q.get('clock'))) args.push('--clock-start', q.get('clock'));
    if (q.has('measure') && number(q.get('measure'))) args.push('--measure-from', q.get('measure'));
    if (on('trace')) args.push('--trace', '/dev/stdout');
    // One of the levels the page carries, by its file name: never a path.
    if (q.has('level') && /^[a-z0-9][a-z0-9-]{0,39}$/.test(q.get('level')))
      args.push('--level-file', '/assets/levels/' + q.get('level') + '.json');
    for (const set of q.getAll('set')) {
      if (/^[A-Za-z]+\.[A-Za-z0-9]+=[-+0-9.A-Za-z]{1,32}$/.test(set)) args.push('--set', set);
    }
    return args;
  }

  // --- persistent storage: IndexedDB under the data folder ---
  let storageOk = false;
  let syncing = false;
  let syncAgain = false;
  let lastSeen = '';

  // Modification times of everything under the data folder: a change means a write to save.
  function snapshot(FS) {
    const parts = [];
    const walk = (dir) => {
      let names;
      try { names = FS.readdir(dir); } catch (e) { return; }
      for (const n of names) {
        if (n === '.' || n === '..') continue;
        const p = dir + '/' + n;
        let st;
        try { st = FS.stat(p); } catch (e) { continue; }
        if (FS.isDir(st.mode)) walk(p);
        else parts.push(p + ':' + st.size + ':' + (+st.mtime));
      }
    };
    walk(DATA);
    return parts.join('|');
  }

  function persist(force) {
    if (!storageOk || typeof FS === 'undefined') return;
    const now = snapshot(FS);
    if (!force && now === lastSeen) return;
    if (syncing) { syncAgain = true; return; }
    syncing = true;
    lastSeen = now;
    FS.syncfs(false, (err) => {
      syncing = false;
      if (err) {
        storageOk = false;
        console.warn('beadline: saving to the browser storage failed: ' + err);
        notice('Progress will not be kept: the browser refused to store it.');
        return;
      }
      if (syncAgain) { syncAgain = false; persist(false); }
    });
  }

  function mountStorage() {
    FS.mkdir(DATA);
    let idb = null;
    try { idb = window.indexedDB; } catch (e) { idb = null; }
    if (!idb || new URLSearchParams(location.search).get('nostorage') === '1') {
      notice('Progress will not be kept: this browser offers no storage here.');
      return;
    }
    try {
      FS.mount(IDBFS, {}, DATA);
    } catch (e) {
      notice('Progress will not be kept: this browser offers no storage here.');
      return;
    }
    addRunDependency('beadline-storage');
    FS.syncfs(true, (err) => {
      if (err) {
        console.warn('beadline: the browser storage cannot be read: ' + err);
        notice('Progress will not be kept: this browser offers no storage here.');
      } else {
        storageOk = true;
        lastSeen = snapshot(FS);
      }
      removeRunDependency('beadline-storage');
    });
  }

  // Written through: a change is saved within a second, and at once when the page goes.
  setInterval(() => persist(false), 1000);
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') persist(true);
    setAudio(document.visibilityState !== 'hidden');
  });
  window.addEventListener('pagehide', () => persist(true));

  // --- sound: browsers start audio only after a touch or a click ---
  function audioContext() {
    try {
      if (typeof SDL2 !== 'undefined' && SDL2.audioContext) return SDL2.audioContext;
      if (Module.SDL2 && Module.SDL2.audioContext) return Module.SDL2.audioContext;
    } catch (e) { /* not started yet */ }
    return null;
  }
  function setAudio(on) {
    const ctx = audioContext();
    if (!ctx) return;
    if (on && ctx.state === 'suspended') ctx.resume();
    if (!on && ctx.state === 'running') ctx.suspend();
  }
  for (const ev of ['touchend', 'pointerup', 'keydown']) {
    window.addEventListener(ev, () => setAudio(document.visibilityState !== 'hidden'),
                            { passive: true });
  }

  // --- the back key: the browser's back action and Escape ---
  history.replaceState({ beadline: 'root' }, '');
  history.pushState({ beadline: 'game' }, '');
  window.addEventListener('popstate', () => {
    if (Module._beadline_back) Module._beadline_back();
    history.pushState({ beadline: 'game' }, '');
  });

  // No long-press menu over the game.
  canvas.addEventListener('contextmenu', (e) => e.preventDefault());
  document.addEventListener('contextmenu', (e) => e.preventDefault());
  document.addEventListener('dblclick', (e) => e.preventDefault());

  const started = performance.now();
  window.Module = {
    canvas: canvas,
    arguments: commandLine(location.search),
    // What the site that serves the game sets for it in a script of its own before this one
    // (window.beadlineSettings): giphyEndpoint, where clips are uploaded.
    beadlineSettings: window.beadlineSettings || {},
    // The stored progress is read while the .wasm still compiles: preInit runs as soon as
    // the script has loaded, and the storage's run dependency holds back main() only if the
    // compile finishes first.
    preInit: [mountStorage],
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    // No setStatus: with one, the runtime waits an extra timer tick before main().
    onRuntimeInitialized: () => {
      statusEl.style.display = 'none';
      window.beadlineStartedMs = performance.now() - started;
    },
    onFirstFrame: () => {
      window.beadlineFirstFrameMs = performance.now();
    },
    // stepSeconds: the time the game's own frames took, without drawing or waiting;
    // stepMedian: the median of one frame's, from the game time ?measure= gave on.
    onRunEnded: (frames, seconds, stepSeconds, stepMedian) => {
      window.beadlineEnded = { frames, seconds, stepSeconds, stepMedian };
      persist(true);
    },
    onAbort: (what) => {
      statusEl.textContent = 'The game stopped: ' + what;
      statusEl.style.display = 'block';
    },
    // Saves now (the tests ask before a reload).
    beadlinePersist: () => persist(true),
  };
  window.beadlineStorageOk = () => storageOk;
})();
