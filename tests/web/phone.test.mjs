// The phone build in Debian's Chromium with a phone's profile: landscape
// 844 x 390 CSS pixels, touch, device scale factor 3. Serves build/web-test/
// (the site with the test hook) and drives it with real touches.
//   node --test tests/web/phone.test.mjs      (SH_SITE, SH_SCREENS override the folders)
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { serve } from './server.mjs';

const root = path.resolve(new URL('../..', import.meta.url).pathname);
const site = process.env.SH_SITE || path.join(root, 'build/web-test');
const screens = process.env.SH_SCREENS || path.join(root, 'build/web-screens');
const phone = { viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const STORE = 'springhare.preferences';

let server, browser, url;
const figures = {};

function chromiumPath() {
  for (const name of ['chromium', 'chromium-browser']) {
    try { return execFileSync('which', [name]).toString().trim(); } catch { /* next */ }
  }
  throw new Error('Chromium not found on PATH (Debian: apt-get install chromium)');
}

before(async () => {
  fs.mkdirSync(screens, { recursive: true });
  server = await serve(site);
  url = `http://127.0.0.1:${server.address().port}/`;
  browser = await chromium.launch({ executablePath: chromiumPath(), args: ['--no-sandbox', '--disable-dev-shm-usage', '--autoplay-policy=no-user-gesture-required'] });
});

after(async () => {
  fs.writeFileSync(path.join(screens, 'figures.json'), JSON.stringify(figures, null, 2) + '\n');
  await browser?.close();
  server?.close();
});

async function open(options = {}, drawn = true) {
  const context = await browser.newContext({ ...phone, ...options });
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.goto(url);
  await started(page, drawn);
  return { context, page, errors, cdp: await context.newCDPSession(page) };
}

async function started(page, drawn = true) {
  await page.waitForFunction((drawn) => window.springhareTest && (!drawn || window.springhareFirstFrame), drawn, { timeout: 20000 });
}

const probe = (page, q) => page.evaluate((q) => window.springhareTest.probe(q), q);

async function until(page, q, check, what, timeout = 10000) {
  const end = Date.now() + timeout;
  let last;
  while (Date.now() < end) {
    last = await probe(page, q);
    if (check(last)) return last;
    await page.waitForTimeout(50);
  }
  assert.fail(`${what}: last seen ${JSON.stringify(last)}`);
}

// A widget's centre in CSS pixels, from its canvas rectangle.
async function centre(page, name) {
  const o = await until(page, name, (p) => p.object && p.object.active && p.object.rect, `${name} on the screen`);
  const [, , left, top] = await page.evaluate(() => window.springhareTest.size());
  const [x, y, w, h] = o.object.rect;
  return { x: left + (x + w / 2) / 3, y: top + (y + h / 2) / 3 };
}

async function tap(page, name) {
  const c = await centre(page, name);
  await page.touchscreen.tap(c.x, c.y);
  await page.waitForTimeout(120);
}

async function touches(cdp, type, points) {
  await cdp.send('Input.dispatchTouchEvent', { type, touchPoints: points.map((p) => ({ x: p.x, y: p.y, id: p.id })) });
}

// The page's memory as the budget counts it: the wasm heap and the decoded sprites.
const memory = (page) => page.evaluate(() => {
  let decoded = 0, sprites = 0;
  SH.images.forEach((e) => { if (e.ready) { decoded += e.img.naturalWidth * e.img.naturalHeight * 4; sprites++; } });
  return { wasmHeapBytes: Module.HEAPU8.length, decodedSpriteBytes: decoded, spritesLoaded: sprites };
});

const shot = (page, name) => page.screenshot({ path: path.join(screens, name + '.png') });

async function intoLevelOne(page) {
  await tap(page, 'Age8');
  await tap(page, 'AgeConfirmButton');
  await until(page, 'StartButton', (p) => p.object?.active, 'the start button after the age gate');
  await tap(page, 'StartButton');
  await until(page, '', (p) => p.scene === 94, 'the level map');
  await page.waitForTimeout(300);
  await shot(page, 'level-map');
  // The taps unlocked Web Audio: the level map's music plays.
  await page.waitForFunction(() => SH.audio && SH.audio.state === 'running' &&
    [...SH.voices.values()].some((v) => v.name === 'music' && v.node), null, { timeout: 5000 });
  await tap(page, 'Level1');
  await until(page, '', (p) => p.scene === 91, "level 1's story");
  await page.waitForTimeout(1200);
  await tap(page, 'SkipButton');
  await until(page, '', (p) => p.scene === 3, 'level 1 for age group c');
  await until(page, 'tavsan/tavsankontrol/jumpactiveornot', (p) => p.object?.field === true, 'the rabbit ready to jump');
}

test('the start menu appears with the age question, drawn at the device pixel ratio', async () => {
  const { context, page, errors } = await open();
  figures.firstFrameMs = Math.round(await page.evaluate(() => window.springhareFirstFrame));
  // What the first frame waited on: the code and the content pack, then the sprites it shows.
  await page.waitForFunction(() => window.springhareWholeFrame, null, { timeout: 10000 });
  Object.assign(figures, await page.evaluate(() => ({
    readyMs: Math.round(window.springhareReady),
    sceneLoadedMs: Math.round(window.springhareStarted),
    wholeFrameMs: Math.round(window.springhareWholeFrame),
    responseEndMs: Object.fromEntries(performance.getEntriesByType('resource')
      .filter((r) => /\.(wasm|data|js)$/.test(r.name))
      .map((r) => [r.name.replace(/^.*\//, ''), Math.round(r.responseEnd)])),
  })));
  const p = await probe(page, 'AgePlace');
  assert.equal(p.scene, 0);
  assert.equal(p.object.active, true);
  assert.ok(p.texts.includes('How old are you?'));
  assert.deepEqual((await page.evaluate(() => window.springhareTest.size())).slice(0, 2), [2532, 1170]);
  figures.startMenu = await memory(page);
  await shot(page, 'start-menu');
  assert.deepEqual(errors, []);
  await context.close();
});

test('taps go through the age gate, start and the level map into level 1; a held touch jumps; two fingers at once', async () => {
  const { context, page, cdp, errors } = await open();
  await intoLevelOne(page);
  await page.waitForTimeout(500);
  await shot(page, 'level-01');
  figures.levelOne = await memory(page);

  // A held touch on the jump control charges the jump; releasing it leaps.
  const jump = await centre(page, 'JumpControl');
  const before = (await probe(page, 'tavsan')).object;
  await touches(cdp, 'touchStart', [{ ...jump, id: 1 }]);
  await page.waitForTimeout(450);
  await touches(cdp, 'touchEnd', []);
  await until(page, 'tavsan/tavsankontrol/jumpactiveornot', (p) => p.object.field === false, 'the rabbit in the air');
  const high = await until(page, 'tavsan', (p) => p.object.y > before.y + 0.3, 'the rabbit rising');
  assert.ok(high.object.x > before.x, 'the leap goes the way the rabbit faces');
  await until(page, 'tavsan/tavsankontrol/jumpactiveornot', (p) => p.object.field === true, 'the rabbit landed', 15000);

  // Two fingers: the jump control held with one while the other taps the direction button.
  const turnButton = await centre(page, 'DirectionButton');
  assert.equal((await probe(page, 'tavsan')).object.sx > 0, true);
  await touches(cdp, 'touchStart', [{ ...jump, id: 1 }]);
  await page.waitForTimeout(150);
  await touches(cdp, 'touchStart', [{ ...jump, id: 1 }, { ...turnButton, id: 2 }]);
  await page.waitForTimeout(100);
  await touches(cdp, 'touchEnd', [{ ...turnButton, id: 2 }]);  // lists the fingers lifted
  await until(page, 'tavsan', (p) => p.object.sx < 0, 'the rabbit turned while the jump is held');
  const charging = await probe(page, 'tavsan/tavsankontrol/jumpactiveornot');
  assert.equal(charging.object.field, true, 'still on the ground, charging');
  await shot(page, 'two-fingers');
  const x0 = (await probe(page, 'tavsan')).object.x;
  await touches(cdp, 'touchEnd', []);
  await until(page, 'tavsan', (p) => p.object.x < x0 - 0.2, 'the leap to the left after the turn');
  assert.deepEqual(errors, []);

  // A reload keeps what was saved: the age group, so the start menu skips the age gate.
  const stored = JSON.parse(await page.evaluate((k) => localStorage.getItem(k), STORE));
  assert.equal(stored.texts.age, 'c');
  await page.reload();
  await started(page);
  const menu = await until(page, 'StartButton', (p) => p.object?.active, 'the start button after a reload');
  assert.equal(menu.scene, 0);
  assert.equal((await probe(page, 'AgePlace')).object.active, false);

  // Offline, a reload still starts the game from the service worker's cache.
  await page.evaluate(() => navigator.serviceWorker.ready);
  await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 10000 });
  await context.setOffline(true);
  await page.reload();
  await started(page);
  await until(page, 'StartButton', (p) => p.object?.active, 'the start menu offline');
  await page.waitForTimeout(500);
  await shot(page, 'offline-start-menu');
  await context.close();
});

test('the device language picks the texts: Turkish, and Arabic right to left', async () => {
  for (const [locale, question] of [['tr-TR', 'Kaç yaşındasın?'], ['ar', 'كم عمرك؟']]) {
    const { context, page, errors } = await open({ locale });
    const p = await until(page, 'AgeQuestion', (p) => p.object?.text === question, `the ${locale} age question`);
    assert.ok(p.texts.includes(question));
    await page.waitForTimeout(400);
    await shot(page, `start-menu-${locale}`);
    assert.deepEqual(errors, []);
    await context.close();
  }
});

test('portrait shows the turn screen and the game stands still', async () => {
  const { context, page } = await open({ viewport: { width: 390, height: 844 } }, false);
  assert.equal(await page.isVisible('#turn'), true);
  const a = await probe(page, '');
  await page.waitForTimeout(300);
  assert.equal((await probe(page, '')).frame, a.frame);
  await shot(page, 'portrait');
  await page.setViewportSize({ width: 844, height: 390 });
  await page.waitForFunction(() => document.getElementById('turn').hidden);
  await until(page, '', (p) => p.frame > a.frame, 'the game running again in landscape');
  await context.close();
});

test('a damaged store is kept aside unchanged, and its readable keys are carried over', async () => {
  const cases = [
    // Not JSON at all: nothing to carry over, the age gate of a fresh store.
    { text: '{"ints": {"cansayisi": 3}, "texts": {"age": ', ageGate: true, kept: false },
    // One key of the wrong kind: the others are kept, so the saved age group skips the gate.
    { text: '{"ints": {"cansayisi": 3, "kacincibolum": "two"}, "texts": {"age": "c"}}', ageGate: false,
      kept: true },
  ];
  for (const c of cases) {
    const context = await browser.newContext(phone);
    await context.addInitScript(([k, text]) => {
      if (!sessionStorage.getItem('seeded')) {
        sessionStorage.setItem('seeded', '1');
        localStorage.setItem(k, text);
      }
    }, [STORE, c.text]);
    const page = await context.newPage();
    await page.goto(url);
    await started(page);
    const p = await until(page, c.ageGate ? 'AgePlace' : 'StartButton', (p) => p.object?.active,
      c.ageGate ? 'the age gate of a fresh store' : 'the start menu of the carried-over store');
    assert.equal(p.scene, 0);
    assert.equal((await probe(page, 'AgePlace')).object.active, c.ageGate);
    const store = await page.evaluate(() => Object.fromEntries(Object.entries(localStorage)));
    const aside = Object.keys(store).filter((k) => k.startsWith(STORE + '.damaged-'));
    assert.equal(aside.length, 1, `kept aside: ${Object.keys(store)}`);
    assert.equal(store[aside[0]], c.text);
    // The carried-over keys are in the saved store (beside the ones the game sets at its start).
    if (c.kept) {
      const saved = JSON.parse(store[STORE]);
      assert.equal(saved.ints.cansayisi, 3);
      assert.equal(saved.texts.age, 'c');
    }
    await context.close();
  }
});

test('the simulated advert covers the game with its close control, and a tap on it closes the advert', async () => {
  const context = await browser.newContext(phone);
  // No lives left: a level button opens the no-lives panel with its advert button.
  await context.addInitScript((k) => {
    if (!sessionStorage.getItem('seeded')) {
      sessionStorage.setItem('seeded', '1');
      localStorage.setItem(k, JSON.stringify({ ints: { cansayisi: 0, kacincibolum: 1 }, texts: { age: 'c' } }));
    }
  }, STORE);
  const page = await context.newPage();
  await page.goto(url);
  await started(page);
  await tap(page, 'StartButton');
  await until(page, '', (p) => p.scene === 94, 'the level map');
  await tap(page, 'Level1');
  await until(page, 'NoLivesPanel', (p) => p.object?.active, 'the no-lives panel');
  await tap(page, 'WatchAdvertButton');
  await until(page, '', (p) => p.advert, 'the rewarded advert covering the game');
  await page.waitForTimeout(300);
  await shot(page, 'advert');
  // The close control: the top right square, a tenth of the screen's shorter side.
  const side = Math.max(48, 0.1 * 1170) / 3;
  await page.touchscreen.tap(844 - side * 1.3 + side / 2, side * 0.3 + side / 2);
  await until(page, '', (p) => !p.advert, 'the advert closed by its close control');
  assert.equal((await probe(page, 'NoLivesPanel')).scene, 94);
  await context.close();
});

test('storage that refuses every write: the game plays on and says so once', async () => {
  const context = await browser.newContext(phone);
  await context.addInitScript(() => {
    Storage.prototype.setItem = function () { throw new DOMException('full', 'QuotaExceededError'); };
  });
  const page = await context.newPage();
  const refusals = [];
  page.on('console', (m) => { if (m.text().includes('refused the write')) refusals.push(m.text()); });
  await page.goto(url);
  await started(page);
  await tap(page, 'Age8');
  await tap(page, 'AgeConfirmButton');
  await until(page, 'StartButton', (p) => p.object?.active, 'the start button after the age gate');
  await tap(page, 'StartButton');
  await until(page, '', (p) => p.scene === 94, 'the level map');
  assert.equal(refusals.length, 1, refusals.join('\n'));
  assert.match(refusals[0], /QuotaExceededError/);
  await context.close();
});

test('hiding the page pauses the game and its sound; showing it resumes both', async () => {
  const { context, page } = await open();
  await tap(page, 'Age8');  // the first touch unlocks sound
  await page.waitForFunction(() => SH.audio && SH.audio.state === 'running', null, { timeout: 5000 });
  const visibility = (hidden) => page.evaluate((hidden) => {
    Object.defineProperty(document, 'hidden', { configurable: true, get: () => hidden });
    document.dispatchEvent(new Event('visibilitychange'));
  }, hidden);
  await visibility(true);
  await page.waitForFunction(() => SH.audio.state === 'suspended', null, { timeout: 5000 });
  const a = await probe(page, '');
  await page.waitForTimeout(300);
  assert.equal((await probe(page, '')).frame, a.frame, 'no frames while hidden');
  await visibility(false);
  await page.waitForFunction(() => SH.audio.state === 'running', null, { timeout: 5000 });
  await until(page, '', (p) => p.frame > a.frame, 'frames again once shown');
  await context.close();
});
