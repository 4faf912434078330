// The browser's side of the phone build's engine backend, included ahead of
// the wasm loader (--pre-js): the canvas, sprites loaded as scenes want them,
// text shaped by the browser, Web Audio unlocked by the first touch.
// web/springhare-lib.js holds the functions the C++ calls.
var SH = {
  ctx: null,
  frame: 0,
  missing: 0,          // sprites of this frame not drawn yet: their pictures are still loading
  images: new Map(),   // sprite name -> {img, ready, failed, seen}
  tints: new Map(),    // "name|r|g|b" -> canvas
  generation: 0,
  dropAt: -1,
  fonts: [
    '"Noto Sans", "Helvetica Neue", Roboto, Arial, sans-serif',
    '"Noto Sans Arabic", "Geeza Pro", "Noto Naskh Arabic", sans-serif',
    '"Noto Sans Hebrew", "Arial Hebrew", sans-serif',
    '"Noto Sans Thai", Thonburi, sans-serif',
    '"Noto Sans CJK JP", "Hiragino Sans", "Noto Sans JP", sans-serif',
    '"Noto Sans CJK SC", "PingFang SC", "Noto Sans SC", sans-serif',
    '"Noto Sans CJK TC", "PingFang TC", "Noto Sans TC", sans-serif',
    '"Noto Sans CJK KR", "Apple SD Gothic Neo", "Noto Sans KR", sans-serif',
  ],
  metrics: new Map(),  // px -> {ascent, height}
  audio: null,
  buffers: new Map(),  // sound name -> AudioBuffer | Promise
  voices: new Map(),   // source id -> {name, loop, node, startedAt, offset, playing}
  suspended: false,

  context: function () {
    if (!SH.ctx) SH.ctx = Module['canvas'].getContext('2d', {alpha: false});
    return SH.ctx;
  },
  colour: function (r, g, b, a) {
    const c = (v) => Math.round(Math.min(1, Math.max(0, v)) * 255);
    return 'rgba(' + c(r) + ',' + c(g) + ',' + c(b) + ',' + Math.min(1, Math.max(0, a)) + ')';
  },
  place: function (ctx, cx, cy, angle, fx, fy) {
    const t = angle * Math.PI / 180, cos = Math.cos(t), sin = Math.sin(t);
    const sx = fx ? -1 : 1, sy = fy ? -1 : 1;
    ctx.setTransform(cos * sx, sin * sx, -sin * sy, cos * sy, cx, cy);
  },
  image: function (name) {
    let e = SH.images.get(name);
    if (!e) {
      e = {img: new Image(), ready: false, failed: false, seen: SH.generation};
      e.img.decoding = 'async';
      e.img.onload = () => { e.ready = true; };
      e.img.onerror = () => {
        e.failed = true;
        console.warn('Sprite \'' + name + '\' cannot be read; drawn as a rectangle');
      };
      e.img.src = (Module['spriteBase'] || 'sprites/') + encodeURIComponent(name) + '.webp';
      SH.images.set(name, e);
    }
    e.seen = SH.generation;
    return e;
  },
  tinted: function (name, e, r, g, b) {
    const key = name + '|' + r.toFixed(2) + '|' + g.toFixed(2) + '|' + b.toFixed(2);
    let c = SH.tints.get(key);
    if (!c) {
      if (SH.tints.size > 64) SH.tints.clear();
      c = document.createElement('canvas');
      c.width = e.img.naturalWidth;
      c.height = e.img.naturalHeight;
      const t = c.getContext('2d');
      t.drawImage(e.img, 0, 0);
      t.globalCompositeOperation = 'multiply';
      t.fillStyle = SH.colour(r, g, b, 1);
      t.fillRect(0, 0, c.width, c.height);
      t.globalCompositeOperation = 'destination-in';
      t.drawImage(e.img, 0, 0);
      SH.tints.set(key, c);
    }
    return c;
  },
  font(face, px) { return px + 'px ' + (SH.fonts[face] || SH.fonts[0]); },
  metric: function (px) {
    let m = SH.metrics.get(px);
    if (!m) {
      const ctx = SH.context();
      ctx.font = SH.font(0, px);
      const t = ctx.measureText('Hg');
      const ascent = t.fontBoundingBoxAscent || px * 1.07;
      const descent = t.fontBoundingBoxDescent || px * 0.29;
      m = {ascent: ascent, height: ascent + descent};
      SH.metrics.set(px, m);
    }
    return m;
  },
  // Web Audio exists from the first touch, when browsers allow sound.
  unlock: function () {
    if (!SH.audio) {
      const A = window.AudioContext || window.webkitAudioContext;
      if (!A) return;
      SH.audio = new A();
      (Module['soundNames'] || []).forEach((n) => SH.buffer(n));
      // Sources the game started before sound was allowed (the menu's music) start now.
      SH.voices.forEach(function (v) {
        Promise.resolve(SH.buffer(v.name)).then(function (b) {
          if (b instanceof AudioBuffer && v.playing && !v.node) SH.start(v, b);
        });
      });
    }
    if (!SH.suspended && SH.audio.state !== 'running') SH.audio.resume().catch(() => {});
  },
  buffer: function (name) {
    let b = SH.buffers.get(name);
    if (!b && SH.audio) {
      b = fetch((Module['soundBase'] || 'sounds/') + encodeURIComponent(name) + '.mp3')
        .then((r) => { if (!r.ok) throw new Error('HTTP ' + r.status); return r.arrayBuffer(); })
        .then((data) => SH.audio.decodeAudioData(data))
        .then((decoded) => { SH.buffers.set(name, decoded); return decoded; })
        .catch((err) => { console.warn('Sound \'' + name + '\' cannot be played: ' + err); });
      SH.buffers.set(name, b);
    }
    return b;
  },
  start: function (v, buffer) {
    const node = SH.audio.createBufferSource();
    node.buffer = buffer;
    node.loop = v.loop;
    node.connect(SH.audio.destination);
    node.onended = () => { if (v.node === node && !v.loop) v.playing = false; };
    v.startedAt = SH.audio.currentTime - v.offset;
    node.start(0, v.offset % buffer.duration);
    v.node = node;
  },
  halt: function (v) {
    if (v.node) {
      try { v.node.stop(); } catch (e) {}
      v.node.disconnect();
      v.node = null;
    }
  },
};

// The page unlocks sound from its first touch.
Module['unlockSound'] = function () { SH.unlock(); };
