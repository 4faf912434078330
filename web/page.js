// The page around the game: sizes the canvas to the screen at the device
// pixel ratio, passes fingers, keys, visibility and the network on to the
// game, runs each frame from requestAnimationFrame, and installs the
// service worker. Loaded before the wasm loader; Module is index.html's.
(function () {
  'use strict';
  const canvas = Module.canvas;
  const status = document.getElementById('status');
  const turn = document.getElementById('turn');
  let started = false, hidden = document.hidden, portrait = false, paused = false;
  let last = 0, firstTouch = true;

  // Desktop key names, as the game's control keys spell them.
  const keyNames = {' ': 'Space', ArrowUp: 'Up', ArrowLeft: 'Left', ArrowRight: 'Right', ArrowDown: 'Down',
                    Enter: 'Return', Escape: 'Escape', Backspace: 'Escape'};

  function keyName(e) {
    if (keyNames[e.key]) return keyNames[e.key];
    return e.key.length === 1 ? e.key.toUpperCase() : e.key;
  }

  function resize() {
    const r = canvas.getBoundingClientRect();
    const dpr = window.devicePixelRatio || 1;
    const w = Math.max(1, Math.round(r.width * dpr)), h = Math.max(1, Math.round(r.height * dpr));
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
    }
  }

  // The game stands still while the page is hidden or the phone is upright.
  function updatePause() {
    portrait = window.innerHeight > window.innerWidth;
    turn.hidden = !portrait;
    canvas.style.visibility = portrait ? 'hidden' : 'visible';
    const p = hidden || portrait;
    if (p !== paused && started) Module._sh_web_pause(p ? 1 : 0);
    paused = p;
  }

  function point(e) {
    const r = canvas.getBoundingClientRect();
    return [(e.clientX - r.left) * canvas.width / r.width, (e.clientY - r.top) * canvas.height / r.height];
  }

  function pointer(kind) {
    return function (e) {
      e.preventDefault();
      if (!started || paused) return;
      if (kind === 0) {
        canvas.setPointerCapture && canvas.setPointerCapture(e.pointerId);
        if (Module.unlockSound) Module.unlockSound();
        if (firstTouch) {
          firstTouch = false;
          const el = document.documentElement;
          if (el.requestFullscreen && !document.fullscreenElement)
            el.requestFullscreen({navigationUI: 'hide'}).then(function () {
              if (screen.orientation && screen.orientation.lock) return screen.orientation.lock('landscape');
            }).catch(function () {});
        }
      }
      const p = point(e);
      Module._sh_web_pointer(kind, e.pointerId, e.pointerType === 'mouse' ? 0 : 1, p[0], p[1]);
    };
  }

  canvas.addEventListener('pointerdown', pointer(0));
  canvas.addEventListener('pointermove', pointer(1));
  canvas.addEventListener('pointerup', pointer(2));
  canvas.addEventListener('pointercancel', pointer(3));
  for (const type of ['contextmenu', 'selectstart', 'dblclick', 'gesturestart'])
    document.addEventListener(type, function (e) { e.preventDefault(); });
  document.addEventListener('touchmove', function (e) { e.preventDefault(); }, {passive: false});

  function key(down) {
    return function (e) {
      if (!started || e.repeat || e.key === 'F11') return;
      e.preventDefault();
      if (down && Module.unlockSound) Module.unlockSound();
      const name = keyName(e);
      const buf = Module._malloc(64);
      Module.stringToUTF8(name, buf, 64);
      Module._sh_web_key(buf, down ? 1 : 0);
      Module._free(buf);
    };
  }
  window.addEventListener('keydown', key(true));
  window.addEventListener('keyup', key(false));

  document.addEventListener('visibilitychange', function () { hidden = document.hidden; updatePause(); });
  window.addEventListener('pagehide', function () { hidden = true; updatePause(); });
  window.addEventListener('pageshow', function () { hidden = document.hidden; updatePause(); });
  window.addEventListener('resize', updatePause);
  window.addEventListener('orientationchange', updatePause);
  window.addEventListener('online', function () { if (started) Module._sh_web_online(1); });
  window.addEventListener('offline', function () { if (started) Module._sh_web_online(0); });

  function frame(t) {
    requestAnimationFrame(frame);
    if (!started || paused) { last = 0; return; }
    resize();
    const dt = last ? (t - last) / 1000 : 1 / 60;
    last = t;
    Module._sh_web_frame(dt, canvas.width, canvas.height);
    // When the page first drew a frame, and the first one with every sprite in it.
    if (!window.springhareFirstFrame) window.springhareFirstFrame = performance.now();
    if (!window.springhareWholeFrame && SH.missing === 0) window.springhareWholeFrame = performance.now();
  }

  Module.printErr = function (text) { console.warn(text); };
  Module.onAbort = function (what) { status.textContent = 'The game stopped: ' + what; started = false; };
  Module.onRuntimeInitialized = function () {
    window.springhareReady = performance.now();  // code compiled and the content pack mounted
    resize();
    if (!Module._sh_web_start(0)) {
      status.textContent = 'The game cannot start: ' + Module.UTF8ToString(Module._sh_web_error());
      return;
    }
    window.springhareStarted = performance.now();  // the start menu's scene loaded
    status.textContent = '';
    started = true;
    paused = false;
    updatePause();
    if (Module._sh_web_probe) {
      // Test builds only: what the browser tests read of the game.
      window.springhareTest = {
        probe: function (query) {
          const size = Module.lengthBytesUTF8 ? Module.lengthBytesUTF8(query) + 1 : query.length * 4 + 1;
          const buf = Module._malloc(size);
          Module.stringToUTF8(query, buf, size);
          const answer = Module.UTF8ToString(Module._sh_web_probe(buf, canvas.width, canvas.height));
          Module._free(buf);
          return JSON.parse(answer);
        },
        size: function () { return [canvas.width, canvas.height, canvas.getBoundingClientRect().left, canvas.getBoundingClientRect().top]; },
      };
    }
    requestAnimationFrame(frame);
  };

  updatePause();
  if ('serviceWorker' in navigator && location.protocol !== 'file:')
    navigator.serviceWorker.register('sw.js').catch(function (e) { console.warn('No offline play: ' + e); });
  if (navigator.storage && navigator.storage.persist)
    navigator.storage.persist().catch(function () {});
})();
