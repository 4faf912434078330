// The functions src/engine/web/browser.h declares, linked into the wasm
// loader with --js-library. The state they share is web/backend.js's SH.
mergeInto(LibraryManager.library, {
  sh_js_clear: function (r, g, b) {
    const ctx = SH.context();
    SH.frame++;
    SH.missing = 0;
    if (SH.dropAt >= 0 && SH.frame >= SH.dropAt) {
      // Pictures the new scene has not drawn or asked for go, to keep memory to one scene's worth.
      SH.dropAt = -1;
      SH.images.forEach(function (e, name) {
        if (e.seen < SH.generation) {
          e.img.src = '';
          SH.images.delete(name);
        }
      });
      SH.tints.clear();
    }
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.fillStyle = SH.colour(r, g, b, 1);
    ctx.fillRect(0, 0, ctx.canvas.width, ctx.canvas.height);
  },

  sh_js_sprite__deps: ['sh_js_rect'],
  sh_js_sprite: function (name, cx, cy, w, h, angle, fx, fy, r, g, b, a) {
    const n = UTF8ToString(name);
    const e = SH.image(n);
    if (!e.ready) {
      if (!e.failed) { SH.missing++; return 0; }
      _sh_js_rect(cx, cy, w, h, angle, r, g, b, a);
      return 1;
    }
    if (a <= 0) return 1;
    const ctx = SH.context();
    SH.place(ctx, cx, cy, angle, fx, fy);
    ctx.globalAlpha = Math.min(1, a);
    const plain = r > 0.995 && g > 0.995 && b > 0.995;
    ctx.drawImage(plain ? e.img : SH.tinted(n, e, r, g, b), -w / 2, -h / 2, w, h);
    return 1;
  },

  sh_js_rect: function (cx, cy, w, h, angle, r, g, b, a) {
    if (a <= 0) return;
    const ctx = SH.context();
    SH.place(ctx, cx, cy, angle, 0, 0);
    ctx.globalAlpha = 1;
    ctx.fillStyle = SH.colour(r, g, b, a);
    ctx.fillRect(-w / 2, -h / 2, w, h);
  },

  sh_js_want_sprite: function (name) { SH.image(UTF8ToString(name)); },

  sh_js_sprites_settle: function () {
    SH.generation++;
    SH.dropAt = SH.frame + 30;
  },

  sh_js_text_width: function (text, face, px, rtl) {
    const ctx = SH.context();
    ctx.font = SH.font(face, px);
    ctx.direction = rtl ? 'rtl' : 'ltr';
    return ctx.measureText(UTF8ToString(text)).width;
  },

  sh_js_text_ascent: function (px) { return SH.metric(Math.round(px)).ascent; },

  sh_js_line_height: function (px) { return Math.ceil(SH.metric(Math.round(px)).height); },

  sh_js_text: function (text, face, px, rtl, x, y, width, r, g, b, a) {
    const ctx = SH.context();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    ctx.globalAlpha = 1;
    ctx.font = SH.font(face, px);
    ctx.direction = rtl ? 'rtl' : 'ltr';
    // Right-to-left runs are placed by their right edge, where they begin.
    ctx.textAlign = rtl ? 'right' : 'left';
    ctx.textBaseline = 'alphabetic';
    ctx.fillStyle = SH.colour(r, g, b, a);
    ctx.fillText(UTF8ToString(text), rtl ? x + width : x, y);
  },

  sh_js_sound_once: function (name) {
    if (!SH.audio || SH.suspended) return;
    const b = SH.buffer(UTF8ToString(name));
    if (!(b instanceof AudioBuffer)) return;  // still decoding: this one is missed
    const node = SH.audio.createBufferSource();
    node.buffer = b;
    node.connect(SH.audio.destination);
    node.start();
  },

  sh_js_sound_play: function (source, name, loop) {
    const n = UTF8ToString(name);
    let v = SH.voices.get(source);
    if (v && v.name !== n) { SH.halt(v); v = null; }
    if (!v) { v = {name: n, loop: !!loop, node: null, startedAt: 0, offset: 0, playing: false}; SH.voices.set(source, v); }
    v.loop = !!loop;
    if (v.playing && v.node) return;
    v.playing = true;
    if (!SH.audio) return;  // starts when sound is unlocked
    Promise.resolve(SH.buffer(n)).then((buffer) => {
      if (buffer && v.playing && !v.node && SH.voices.get(source) === v) SH.start(v, buffer);
    });
  },

  sh_js_sound_pause: function (source) {
    const v = SH.voices.get(source);
    if (!v) return;
    if (v.node && SH.audio) v.offset = SH.audio.currentTime - v.startedAt;
    v.playing = false;
    SH.halt(v);
  },

  sh_js_sound_stop: function (source) {
    const v = SH.voices.get(source);
    if (!v) return;
    SH.halt(v);
    SH.voices.delete(source);
  },

  sh_js_sound_suspend: function (on) {
    SH.suspended = !!on;
    if (!SH.audio) return;
    if (on) SH.audio.suspend().catch(() => {});
    else SH.audio.resume().catch(() => {});
  },

  $shCopyString: function (text) {
    const size = lengthBytesUTF8(text) + 1;
    const p = _malloc(size);
    stringToUTF8(text, p, size);
    return p;
  },
  $shCopyString__deps: ['malloc'],

  sh_js_store_get__deps: ['$shCopyString'],
  sh_js_store_get: function (key, error) {
    try {
      const v = window.localStorage.getItem(UTF8ToString(key));
      return v === null ? 0 : shCopyString(v);
    } catch (e) {
      stringToUTF8(String(e && e.name || e), error, 64);
      return 0;
    }
  },

  sh_js_store_set: function (key, value, error) {
    try {
      window.localStorage.setItem(UTF8ToString(key), UTF8ToString(value));
      return 1;
    } catch (e) {
      stringToUTF8(String(e && e.name || e), error, 128);
      return 0;
    }
  },

  sh_js_language__deps: ['$shCopyString'],
  sh_js_language: function () { return shCopyString(navigator.language || 'en'); },

  sh_js_online: function () { return navigator.onLine === false ? 0 : 1; },

  sh_js_now_ms: function () { return performance.now(); },

});
