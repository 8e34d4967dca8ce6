// The page around the game. The game runs in a worker and shares a block of
// memory with this page (src/platform/web.h): the page draws the screen the
// game publishes there, writes the keys, clicks and the closing of the tab
// into it, plays the tones the game hands over, and keeps the game's folder
// in the browser's storage.
'use strict';

(() => {
  const params = new URLSearchParams(location.search);
  // ?args=LETTERS: the game's command-line letters (M, C, S, D);
  // ?threads=N: the search's threads (default: as many as the browser says
  // it has cores); ?engine=bench;analyse --position ... : velkris-engine
  // commands instead of the game.
  const engine = params.get('engine');
  const FOLDER = '/velkris';
  const STORE = 'velkris:';  // localStorage key of a file: this and its name
  const GAME_FILE = /^VELKRIS\.[A-Z]{3}(\.BAD)?$/;  // the game's files, and a damaged score kept
  const PALETTE = ['#000000', '#0000aa', '#00aa00', '#00aaaa', '#aa0000', '#aa00aa', '#aa5500', '#aaaaaa',
                   '#555555', '#5555ff', '#55ff55', '#55ffff', '#ff5555', '#ff55ff', '#ffff55', '#ffffff'];
  const LINES = 25, COLS = 80;
  // The entries of the layout table (kLayout... in web.h).
  const L = { entries: 0, inputCount: 1, events: 2, ring: 3, closing: 4, screenSeq: 5, glyphs: 6, looks: 7,
              border: 8, runState: 9, status: 10, files: 11, pointerOn: 12 };
  const RUNNING = 1, ENDED = 2;

  const Module = window.Module = window.Module || {};
  const statusEl = document.getElementById('status');
  const marginEl = document.getElementById('margin');
  const screenEl = document.getElementById('screen');
  let layout = null;  // byte addresses, by L
  let started = false;

  const i32 = () => Module.HEAP32;
  const u32 = () => Module.HEAPU32;
  const word = (entry) => layout[entry] >> 2;
  const runState = () => (layout ? Atomics.load(i32(), word(L.runState)) : 0);

  // --- the screen -------------------------------------------------------------
  const style = document.createElement('style');
  style.textContent = PALETTE.map((c, i) => `#screen .f${i}{color:${c}} #screen .b${i}{background:${c}}`).join('\n');
  document.head.appendChild(style);
  const cells = [];
  for (let l = 0; l < LINES; ++l) {
    const line = document.createElement('div');
    for (let c = 0; c < COLS; ++c) {
      const span = document.createElement('span');
      span.textContent = ' ';
      span.className = 'f7 b0';
      line.appendChild(span);
      cells.push(span);
    }
    screenEl.appendChild(line);
  }
  const shownGlyph = new Uint32Array(LINES * COLS).fill(0xffffffff);
  const shownLook = new Uint32Array(LINES * COLS).fill(0xffffffff);
  let shownSeq = -1;
  let shownBorder = -1;

  function classOf(look) {
    let cls = `f${look & 15} b${(look >> 4) & 15}`;
    if (look & 0x100) cls += ' k';
    if (look & 0x200) cls += ' u';
    return cls;
  }

  // Copies the screen when the game has published a new one, and only when
  // it was read between two equal, even counts (never half of one screen).
  function draw() {
    if (!layout) return;
    const seqWord = word(L.screenSeq);
    const seq = Atomics.load(i32(), seqWord);
    if (seq === shownSeq || (seq & 1)) return;
    const heap = u32();
    const g0 = word(L.glyphs), k0 = word(L.looks);
    const glyphs = heap.slice(g0, g0 + LINES * COLS);
    const looks = heap.slice(k0, k0 + LINES * COLS);
    const border = Atomics.load(i32(), word(L.border));
    if (Atomics.load(i32(), seqWord) !== seq) return;
    shownSeq = seq;
    for (let i = 0; i < LINES * COLS; ++i) {
      if (glyphs[i] !== shownGlyph[i]) {
        shownGlyph[i] = glyphs[i];
        cells[i].textContent = glyphs[i] === 0 ? ' ' : String.fromCodePoint(glyphs[i]);
      }
      if (looks[i] !== shownLook[i]) {
        shownLook[i] = looks[i];
        cells[i].className = classOf(looks[i]);
      }
    }
    if (border !== shownBorder) {
      shownBorder = border;
      marginEl.style.background = PALETTE[border & 15];
    }
  }

  // The screen as large as the window allows.
  function fit() {
    const probe = cells[0];
    screenEl.style.fontSize = '20px';
    const w = probe.getBoundingClientRect().width * COLS;
    const h = probe.parentElement.getBoundingClientRect().height * LINES;
    const scale = Math.min((window.innerWidth * 0.94) / w, (window.innerHeight * 0.8) / h);
    screenEl.style.fontSize = `${Math.max(8, Math.floor(20 * scale))}px`;
    marginEl.style.fontSize = screenEl.style.fontSize;
  }
  window.addEventListener('resize', fit);
  fit();

  // --- input -------------------------------------------------------------------
  const KEY = { kKey: 1, kAlt: 2, kPointer: 3 };
  function send(kind, a, b = 0, c = 0) {
    if (!layout || runState() !== RUNNING) return;
    const heap = i32();
    const countWord = word(L.inputCount);
    const count = Atomics.load(heap, countWord);
    const at = word(L.events) + (count % layout[L.ring]) * 4;
    heap[at] = kind;
    heap[at + 1] = a;
    heap[at + 2] = b;
    heap[at + 3] = c;
    Atomics.store(heap, countWord, count + 1);
    Atomics.notify(heap, countWord);
  }

  // The game's key codes (src/platform/keys.h): ASCII, the fourteen event
  // keys from 257, and the keys without a meaning of their own.
  const NAMED = { Escape: 27, Enter: 13, Backspace: 8, Tab: 9, ArrowUp: 267, ArrowLeft: 268,
                  ArrowRight: 269, ArrowDown: 270, PageUp: 277, PageDown: 278, Home: 279, End: 280,
                  Insert: 281, Delete: 282, F11: 283, F12: 284 };
  function codeOf(e) {
    const f = /^F([1-9]|10)$/.exec(e.key);
    if (f) return 256 + Number(f[1]);
    if (e.key in NAMED) return NAMED[e.key];
    if (e.key.length !== 1) return 0;
    const ch = e.key.charCodeAt(0);
    if (e.ctrlKey && !e.altKey) {
      const letter = e.key.toUpperCase().charCodeAt(0);
      return letter >= 65 && letter <= 90 ? letter - 64 : 0;  // Ctrl-K is 11
    }
    return ch >= 32 && ch < 127 ? ch : 0;
  }

  window.addEventListener('keydown', (e) => {
    unlockAudio();
    if (!started || engine) return;
    if (e.altKey && !e.ctrlKey && e.key.length === 1) {
      // The letter of the key, not what Alt makes of it on some keyboards.
      const letter = /^Key[A-Z]$/.test(e.code) ? e.code.charCodeAt(3) + 32 : e.key.charCodeAt(0);
      if (letter >= 32 && letter < 127) send(KEY.kAlt, letter);
      e.preventDefault();
      return;
    }
    // Ctrl with anything but K (the debug level) is the browser's.
    if (e.ctrlKey && e.key.toLowerCase() !== 'k') return;
    if (e.metaKey) return;
    const code = codeOf(e);
    if (code === 0) return;
    send(KEY.kKey, code);
    e.preventDefault();
  });
  // F1 opens the browser's help in some browsers before the key arrives.
  window.addEventListener('help', (e) => e.preventDefault());

  // Buttons for the keys a browser may keep (and for screens without keys).
  const BUTTONS = [['F1', 257], ['F2', 258], ['F3', 259], ['F4', 260], ['F5', 261], ['F6', 262],
                   ['F7', 263], ['F8', 264], ['F9', 265], ['F10', 266], ['Esc', 27], ['\u2191', 267],
                   ['\u2193', 270], ['Ctrl-K', 11]];
  const keysEl = document.getElementById('keys');
  for (const [label, code] of BUTTONS) {
    const b = document.createElement('button');
    b.textContent = label;
    b.type = 'button';
    b.tabIndex = -1;
    b.addEventListener('click', () => {
      unlockAudio();
      send(KEY.kKey, code);
    });
    keysEl.appendChild(b);
  }

  function cellAt(e) {
    const r = screenEl.getBoundingClientRect();
    const col = Math.floor(((e.clientX - r.left) / r.width) * COLS) + 1;
    const line = Math.floor(((e.clientY - r.top) / r.height) * LINES) + 1;
    return [Math.min(LINES, Math.max(1, line)), Math.min(COLS, Math.max(1, col))];
  }
  function pointer(e) {
    if (!layout || !Atomics.load(i32(), word(L.pointerOn))) return;
    const [line, col] = cellAt(e);
    send(KEY.kPointer, line, col, e.buttons & 7);
  }
  screenEl.addEventListener('mousedown', (e) => {
    unlockAudio();
    pointer(e);
    e.preventDefault();
  });
  screenEl.addEventListener('mousemove', pointer);
  window.addEventListener('mouseup', pointer);
  screenEl.addEventListener('contextmenu', (e) => e.preventDefault());

  // --- sound -------------------------------------------------------------------
  // Square waves like the speaker's, one after another on one context. Tones
  // that meet in the game's queue are placed edge to edge; one after a gap
  // starts the delay the game asked for from now. Browsers start sound only
  // after a key or click: what comes before is not heard.
  let audio = null, gain = null;
  let chainEnd = -1, chainStart = 0, chainAt = 0;
  let played = 0;  // tones started, for the browser test
  Module.velkrisTonesPlayed = () => played;
  const live = new Set();
  function unlockAudio() {
    if (!audio) {
      try {
        audio = new AudioContext();
        gain = audio.createGain();
        gain.gain.value = 0.08;
        gain.connect(audio.destination);
      } catch (err) {
        return;
      }
    }
    if (audio.state === 'suspended') audio.resume();
  }
  Module.velkrisTone = (start, now, hz, sound, silence) => {
    if (!audio || audio.state !== 'running') {
      chainEnd = -1;
      return;
    }
    if (chainEnd < 0 || Math.abs(start - chainEnd) > 1e-6) {
      chainStart = start;
      chainAt = audio.currentTime + 0.02 + Math.max(0, start - now);
    }
    const at = chainAt + (start - chainStart);
    chainEnd = start + sound + silence;
    if (!(hz > 0) || hz >= audio.sampleRate / 2 || !(sound > 0)) return;
    const osc = audio.createOscillator();
    osc.type = 'square';
    osc.frequency.value = hz;
    osc.connect(gain);
    osc.start(at);
    osc.stop(at + sound);
    ++played;
    live.add(osc);
    osc.onended = () => live.delete(osc);
  };
  Module.velkrisSilence = () => {
    for (const osc of live) {
      try {
        osc.stop();
      } catch (err) { /* not started yet */ }
    }
    live.clear();
    chainEnd = -1;
  };

  // --- the files ---------------------------------------------------------------
  // localStorage, since it is written at once: what the game saved as the tab
  // closes is kept before the page goes.
  function toText(bytes) {
    let text = '';
    for (let i = 0; i < bytes.length; i += 8192) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 8192));
    return text;
  }
  function toBytes(text) {
    const bytes = new Uint8Array(text.length);
    for (let i = 0; i < text.length; ++i) bytes[i] = text.charCodeAt(i) & 255;
    return bytes;
  }
  function restoreFiles() {
    FS.mkdir(FOLDER);
    for (let i = 0; i < localStorage.length; ++i) {
      const key = localStorage.key(i);
      if (!key.startsWith(STORE)) continue;
      const name = key.slice(STORE.length);
      if (GAME_FILE.test(name)) FS.writeFile(`${FOLDER}/${name}`, toBytes(localStorage.getItem(key)));
    }
  }
  let keptFiles = -1;
  function keepFiles() {
    if (!layout || engine) return;
    const changes = Atomics.load(i32(), word(L.files));
    if (changes === keptFiles) return;
    keptFiles = changes;
    const present = new Set();
    for (const name of FS.readdir(FOLDER)) {
      if (!GAME_FILE.test(name)) continue;
      try {
        const path = `${FOLDER}/${name}`;
        if (!FS.isFile(FS.stat(path).mode)) continue;
        present.add(name);
        const text = toText(FS.readFile(path));
        if (localStorage.getItem(STORE + name) !== text) localStorage.setItem(STORE + name, text);
      } catch (err) {
        statusEl.textContent = `${name} could not be kept in this browser: ${err.message || err}`;
      }
    }
    for (let i = localStorage.length - 1; i >= 0; --i) {
      const key = localStorage.key(i);
      if (key.startsWith(STORE) && !present.has(key.slice(STORE.length))) localStorage.removeItem(key);
    }
  }

  // The tab closing: as a hang-up in the terminal, the game keeps its place
  // (a game in progress is saved) and ends. Its worker's file writes go
  // through this thread, which serves them while it waits.
  window.addEventListener('pagehide', () => {
    if (layout && runState() === RUNNING && Module._emscripten_main_thread_process_queued_calls) {
      const heap = i32();
      Atomics.store(heap, word(L.closing), 1);
      Atomics.add(heap, word(L.inputCount), 0);
      Atomics.notify(heap, word(L.inputCount));
      const t0 = performance.now();
      while (runState() !== ENDED && performance.now() - t0 < 3000) Module._emscripten_main_thread_process_queued_calls();
    }
    keepFiles();
  });
  // Back from the browser's page cache, the program has ended: start afresh.
  window.addEventListener('pageshow', (e) => {
    if (e.persisted) location.reload();
  });

  // --- the program ---------------------------------------------------------------
  function frame() {
    draw();
    keepFiles();
    if (runState() === ENDED && !engine && started) {
      started = false;
      statusEl.textContent = 'The game has ended. Reload the page to play again.';
    }
    requestAnimationFrame(frame);
  }
  // Frames do not come in every case (a hidden tab, a busy headless
  // browser): a timer draws and keeps the files too.
  setInterval(() => {
    draw();
    keepFiles();
  }, 50);

  const engineEl = document.getElementById('engine');
  const args = engine ? ['--engine'].concat(...engine.split(';').map((c, i) => (i ? [';'] : []).concat(c.trim().split(/\s+/))))
                      : (params.has('threads') ? [`--threads=${params.get('threads')}`] : [])
                        .concat((params.get('args') || '').split(/\s+/).filter(Boolean));
  Object.assign(Module, {
    arguments: args,
    preRun: [() => {
      restoreFiles();
      addRunDependency('instructions');
      fetch('instructions.txt').then((r) => (r.ok ? r.arrayBuffer() : null)).then((b) => {
        if (b) FS.writeFile('/velkris.doc', new Uint8Array(b));
      }).catch(() => {}).finally(() => removeRunDependency('instructions'));
    }],
    print: (text) => {
      if (engine) engineEl.textContent += `${text}\n`;
      else console.log(text);
    },
    printErr: (text) => console.warn(text),
    onRuntimeInitialized: () => {
      const table = Module._VelkrisWebLayout() >> 2;
      if (i32()[table] !== Object.keys(L).length) {
        statusEl.textContent = 'This page and its program do not match: reload it (the browser may hold an old copy).';
        return;
      }
      layout = Array.from(i32().subarray(table, table + i32()[table]));
      started = true;
      statusEl.textContent = '';
      if (engine) {
        engineEl.style.display = 'block';
        marginEl.style.display = 'none';
      } else {
        marginEl.focus();
      }
      requestAnimationFrame(frame);
    },
  });
  // The game needs shared memory, which only a cross-origin isolated page
  // has. Where the host does not send the headers for it, a service worker of
  // the site adds them (web/isolation.js): installed, then the page loaded
  // again, once.
  const TRIED = 'velkris-isolation-tried';
  if (!self.crossOriginIsolated && 'serviceWorker' in navigator && window.isSecureContext &&
      !sessionStorage.getItem(TRIED)) {
    sessionStorage.setItem(TRIED, '1');
    statusEl.textContent = 'Preparing the page...';
    navigator.serviceWorker.register('isolation.js')
      .then(() => navigator.serviceWorker.ready)
      .then(() => location.reload(), () => location.reload());
    return;
  }
  sessionStorage.removeItem(TRIED);
  if (!self.crossOriginIsolated) {
    statusEl.textContent = 'This browser gives the page no shared memory (cross-origin isolation), ' +
                           'which the game needs. Serve the site over https or from localhost.';
    return;
  }
  const load = () => {
    const script = document.createElement('script');
    script.src = 'velkris.js';
    document.body.appendChild(script);
  };
  // One game at a time on the same files, as the terminal's lock has it: a
  // second tab waits until the first is closed (a reload gives its lock up
  // in a moment).
  if (engine || !navigator.locks) {
    load();
    return;
  }
  const waiting = setTimeout(() => {
    statusEl.textContent = 'The game is open in another tab of this browser: play it there, ' +
                           'or close that tab and the game starts here.';
  }, 1500);
  navigator.locks.request('velkris-game', () => {
    clearTimeout(waiting);
    load();
    return new Promise(() => {});  // held while the page lives
  });
})();
