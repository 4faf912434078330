#pragma once
// The page's side of the phone build: functions of web/springhare-lib.js that
// the C++ backend calls. Every text crosses as UTF-8; positions are canvas
// pixels with the origin top left; colours are 0..1.
extern "C" {

// Drawing on the game's canvas.
void sh_js_clear(float r, float g, float b);
/// A sprite centred at (cx, cy), `w` x `h`, turned clockwise by `angle` degrees.
/// Returns 0 while its picture is still loading (nothing is drawn).
int sh_js_sprite(const char* name, float cx, float cy, float w, float h, float angle, int flipX, int flipY, float r,
                 float g, float b, float a);
void sh_js_rect(float cx, float cy, float w, float h, float angle, float r, float g, float b, float a);
/// Asks for a sprite's picture ahead of its first drawing.
void sh_js_want_sprite(const char* name);
/// Pictures not drawn since the last call may be dropped (a scene began).
void sh_js_sprites_settle();

// Text, shaped by the browser.
float sh_js_text_width(const char* utf8, int face, float px, int rtl);
/// Ascent and line height of the Latin face at `px`.
float sh_js_text_ascent(float px);
float sh_js_line_height(float px);
/// One run with its left edge at `x` and its baseline at `y`.
void sh_js_text(const char* utf8, int face, float px, int rtl, float x, float y, float width, float r, float g,
                float b, float a);

// Sound through Web Audio; `source` names one audio source's own voice.
void sh_js_sound_once(const char* name);
void sh_js_sound_play(int source, const char* name, int loop);
void sh_js_sound_pause(int source);
void sh_js_sound_stop(int source);
void sh_js_sound_suspend(int on);

// The browser's storage: a copy of the value (free() it), or nullptr when
// the key is absent. `error` (64 bytes) says why a read failed.
char* sh_js_store_get(const char* key, char* error);
/// 1 when written; 0 with `error` (128 bytes) set otherwise.
int sh_js_store_set(const char* key, const char* value, char* error);

// The device.
/// navigator.language, copied (free() it).
char* sh_js_language();
int sh_js_online();
double sh_js_now_ms();
}
