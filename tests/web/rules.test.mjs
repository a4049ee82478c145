// The web layer's own rules where only the browser shows them, in each
// engine PLIMKO_WEB_ENGINES names: the pure rules are tested natively
// (tests/platform/window/web/); these check that the page's events reach
// them. Keys held as the page loses the focus are let go, whether it is
// only the focus (Alt+Tab) or the page hidden; a middle click is no button
// the demo ends on; F11 and F12 stay the browser's; full screen is left
// when the demo ends; motion from the click that asks for full screen is
// dropped; under the lock at ratio 2 motion counts in device pixels;
// animation frames at 120 and 144 Hz run the demo at the loop's rate; the
// first touch follows each open's full-screen mode.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { sleep } from './lib/driver.mjs';
import { positions, REPO, runNativeAsync, SCAN } from './lib/native.mjs';
import { inEachEngine, openRunning, pageState, settled, withScript } from './lib/site.mjs';

// The demo walks one picture pixel a frame for as long as Right is held:
// a key the layer kept held would walk on for seconds after the focus
// came back. The key's release is never sent, as it goes to another
// window.
const losses = [
  {
    name: 'losing the focus alone (Alt+Tab)',
    // Headless Chromium's window never loses the focus: the page is told
    // it did, as it would be, in every engine alike.
    async lose(page) {
      await page.eval(`window.dispatchEvent(new FocusEvent('blur'))`);
      await sleep(200);
      await page.eval(`window.dispatchEvent(new FocusEvent('focus'))`);
    },
  },
  {
    name: 'hiding the page (another tab in front)',
    async lose(page) {
      page.require('hide');
      await page.hide();
      try {
        await page.waitFor('document.hidden', 'the page hidden', 5000);
      } finally {
        await page.show();
      }
      await page.waitFor('!document.hidden', 'the page shown', 5000);
    },
  },
];

// Each press and release the page sees from now on, by MouseEvent.button.
const BUTTONS = `window.pressed = [];
for (const type of ['mousedown', 'mouseup'])
  document.addEventListener(type, (e) => pressed.push(type + ' ' + e.button), true);
true`;

// Native runs by their script, once for all the engines, beside the tests.
const nativeRuns = new Map();
function native(site, pictures, items) {
  const key = `${pictures} ${items.join(' ')}`;
  if (!nativeRuns.has(key)) nativeRuns.set(key, runNativeAsync(site.art.dir, pictures, items));
  return nativeRuns.get(key);
}
const startPicture = async (site) => (await native(site, 1, [])).hashes[0];

// Device pixels per picture pixel, as the layer reads the page's scale
// (web_canvas_scale in web_input.cpp).
const SCALE = `(() => {
  const c = document.getElementById('picture');
  return Math.max(1, Math.round((c.getBoundingClientRect().width * devicePixelRatio) / c.width));
})()`;

// Animation frames at `hz`, ahead of the page's scripts: each frame's
// timestamp exactly a period after the last, however late the timer that
// brings it, so the pacing sees that rate whatever the machine is doing.
// fakeFrames.count and fakeFrames.now() say how many came and when.
const fakeFrames = (hz) => `{
  const period = 1000 / ${hz};
  let now = performance.now(), queue = [], next = 1, timer = 0;
  window.fakeFrames = { count: 0, now: () => now };
  const tick = () => {
    timer = 0;
    now += period;
    fakeFrames.count += 1;
    const due = queue;
    queue = [];
    for (const [, callback] of due) callback(now);
  };
  window.requestAnimationFrame = (callback) => {
    queue.push([next, callback]);
    if (!timer) timer = setTimeout(tick, period);
    return next++;
  };
  window.cancelAnimationFrame = (id) => {
    queue = queue.filter(([i]) => i !== id);
  };
}`;

// The pointer lock and full screen as the page sees them, made up ahead of
// its scripts: the lock comes just after the click that asks for it, and
// with it what Firefox reports as the page goes full screen, motion no hand
// made, before any resize (full screen here changes nothing). So only that
// click can say the motion is not the hand's. fakeMotion(dx, dy) is a hand's
// motion under the lock, in CSS pixels.
const FAKE_LOCK = `{
  let locked = null;
  Object.defineProperty(Document.prototype, 'pointerLockElement', { get: () => locked, configurable: true });
  const motion = (dx, dy) =>
    document.dispatchEvent(new MouseEvent('mousemove', { movementX: dx, movementY: dy, bubbles: true }));
  window.fakeMotion = motion;
  Element.prototype.requestPointerLock = function () {
    const element = this;
    queueMicrotask(() => {
      locked = element;
      document.dispatchEvent(new Event('pointerlockchange'));
      motion(60, 60);
    });
  };
  Document.prototype.exitPointerLock = function () {
    locked = null;
    document.dispatchEvent(new Event('pointerlockchange'));
  };
  Element.prototype.requestFullscreen = function () {
    window.fullScreenAsked = true;
    return Promise.resolve();
  };
}`;

// The layer's page script (web_page.js) run on its own, in a scope of its
// own, on a page with a canvas: its webLayer.
const LAYER_SCRIPT = readFileSync(join(REPO, 'src/platform/window/web/web_page.js'), 'utf8');
const LAYER_PAGE = '<!doctype html><title>layer</title><link rel="icon" href="data:,"><canvas id="c"></canvas>';

inEachEngine("the web layer's rules", (e) => {
  const index = () => `${e.site.server.url}/index.html`;

  test('F11 and F12 stay the browser\'s; the keys the demo reads do not scroll', async () => {
    const { page } = e;
    await openRunning(page, index());
    // After the layer's own listener (on window too), so it sees its verdict.
    await page.eval(`window.keys = [];
      addEventListener('keydown', (k) => keys.push(k.code + ' ' + (k.defaultPrevented ? 'kept' : 'left')));
      true`);
    try {
      for (const code of ['F11', 'F12', 'ArrowRight']) {
        await page.key('down', code);
        await page.key('up', code);
      }
      await page.waitFor('keys.length >= 3', 'the keys to reach the page', 5000);
      assert.deepEqual(await page.eval('keys'), ['F11 left', 'F12 left', 'ArrowRight kept']);
    } finally {
      // Whatever the browser made of them (its own full screen).
      await page.eval('!!document.fullscreenElement && document.exitFullscreen().then(() => true)');
    }
  });

  // On the page without pointer lock, where every engine's automation
  // clicks: the first click still asks for the whole screen, the next ends
  // the demo. (Leaving full screen with the pointer locked ends Firefox on
  // Xvfb: engine-firefox.mjs.)
  test('full screen is left when the demo ends', async () => {
    const { page } = e;
    await openRunning(page, withScript(e.site, 'delete Element.prototype.requestPointerLock;'));
    await page.click(480, 360);
    await page.waitFor('!!document.fullscreenElement', 'the first click to take the whole screen', 5000);
    await sleep(300);
    const [x, y] = await page.eval(`(() => {
      const r = document.getElementById('picture').getBoundingClientRect();
      return [r.left + r.width / 2, r.top + r.height / 2];
    })()`);
    await page.click(x, y, { holdMs: 120 });
    await page.waitFor(`plimkoPage.state === 'ended'`, 'the next click to end the demo');
    await page.waitFor('!document.fullscreenElement', 'full screen left at the end', 5000);
  });

  test('motion right after the click that asks for full screen is not the hand\'s', async () => {
    const { page } = e;
    await openRunning(page, withScript(e.site, FAKE_LOCK));
    const start = await startPicture(e.site);
    assert.equal(await settled(page), start, 'the start picture');
    await page.click(480, 360);
    await page.waitFor('plimkoPage.pointerLocked && window.fullScreenAsked', 'the lock and full screen asked for', 5000);
    assert.equal(await settled(page), start, 'the motion that came with the lock moved the dot');
    // Long after it, a hand's motion counts: 30 and 18 CSS pixels at 3
    // device pixels a picture pixel.
    await sleep(300);
    await page.eval('fakeMotion(30, 18)');
    assert.equal(await settled(page), (await native(e.site, 3, ['move:1:10,6'])).hashes[2], 'the dot is not at (10,6)');
    assert.equal((await pageState(page)).state, 'running');
  });

  test('under the lock at device pixel ratio 2 the dot moves by device pixels', async (t) => {
    const { page } = e;
    for (const what of ['ratio', 'pointerLock']) if (!page.can[what]) return t.skip(`${e.engine}: ${page.why[what]}`);
    await page.view({ ratio: 2 });
    await openRunning(page, index());
    await page.click(480, 360);
    await page.waitFor('plimkoPage.pointerLocked', 'the pointer locked');
    assert.equal(await settled(page), await startPicture(e.site), 'the click moved the dot');
    // 40 and 50 CSS pixels are 80 and 100 device pixels: at scale 6 (the
    // 960x720 view) 13 and 16 picture pixels, remainders carried; 6 and 8
    // were they taken as device pixels. Firefox's full screen has a scale
    // of its own.
    const [scale, ratio] = [await page.eval(SCALE), await page.eval('devicePixelRatio')];
    assert.equal(ratio, 2);
    if (scale !== 6) t.diagnostic(`${e.engine}: ${scale} device pixels a picture pixel under the lock`);
    const [dx, dy] = [Math.trunc((40 * ratio) / scale), Math.trunc((50 * ratio) / scale)];
    try {
      for (let i = 0; i < 10; ++i) await page.moveBy(4, 5), await sleep(40);
      const moved = await native(e.site, 3, [`move:1:${dx},${dy}`]);
      assert.equal(await settled(page), moved.hashes[2], `the dot is not at (${dx},${dy})`);
    } finally {
      // The pointer back first: the next view leaves full screen, which
      // under the lock ends Firefox on Xvfb (engine-firefox.mjs).
      await page.eval('document.exitPointerLock()');
      await page.waitFor('!plimkoPage.pointerLocked', 'the pointer given back', 5000);
    }
  });

  // n frames a picture at 120 and 144 Hz (plimko/platform.h, present_frame's
  // step 5): 60 and 72 pictures a second of the frames' clock, not one a frame.
  for (const [hz, n] of [[120, 2], [144, 2]])
    test(`animation frames at ${hz} Hz: each picture up for ${n} of them, the walk at ${hz / n} a second`, async () => {
      const { page } = e;
      await openRunning(page, withScript(e.site, fakeFrames(hz)));
      const walk = await native(e.site, 401, [`key:${SCAN.ArrowRight}:0-400`]);
      const read = () => page.eval('({ frames: fakeFrames.count, pictures: plimkoPage.pictures, now: fakeFrames.now() })');
      const a = await read();
      await sleep(1000);
      const b = await read();
      const [frames, pictures] = [b.frames - a.frames, b.pictures - a.pictures];
      assert.ok(frames >= hz / 4, `only ${frames} frames in a second`);
      assert.ok(Math.abs(pictures * n - frames) <= n + 1, `${pictures} pictures in ${frames} frames`);

      // The walk's progress by the frames' clock: its native pictures
      // shown, per second from the press to the release.
      await page.eval('plimkoTest.sample()');
      const from = await page.eval('fakeFrames.now()');
      await page.key('down', 'ArrowRight');
      await sleep(1000);
      await page.key('up', 'ArrowRight');
      const to = await page.eval('fakeFrames.now()');
      await settled(page, 400);
      const order = positions(await page.eval('plimkoTest.stop()'), walk.hashes);
      assert.ok(!order.includes(-1), `pictures of no native walk: ${order.join(' ')}`);
      const rate = (order[order.length - 1] * 1000) / (to - from);
      assert.ok(rate <= (hz / n) * 1.1 && rate >= (hz / n) * 0.7, `walked ${rate.toFixed(1)} pictures a second`);
    });

  // Each case: the full-screen modes of the opens, in order, without a
  // close between them, and whether the page's first touch then asks for
  // the whole screen.
  test("the page's first touch follows the latest open's full-screen mode", async () => {
    const { page } = e;
    e.site.server.override('/layer.html', Buffer.from(LAYER_PAGE));
    await page.goto(`${e.site.server.url}/layer.html`);
    const cases = [[[true], true], [[false], false], [[false, true], true], [[true, false], false]];
    const asked = [];
    for (const [opens] of cases)
      asked.push(
        await page.eval(`(() => {
          const layer = (() => { const Module = {}; ${LAYER_SCRIPT}
; return webLayer; })();
          layer.canvas = document.getElementById('c');
          let asked = false;
          document.documentElement.requestFullscreen = () => ((asked = true), Promise.resolve());
          for (const fullScreen of ${JSON.stringify(opens)}) layer.touch.listen(fullScreen);
          const touch = (type) => document.body.dispatchEvent(
            new PointerEvent(type, { pointerType: 'touch', pointerId: 7, isPrimary: true, bubbles: true, cancelable: true }));
          touch('pointerdown');
          touch('pointerup');
          layer.touch.stop();
          return asked;
        })()`),
      );
    assert.deepEqual(asked, cases.map(([, asks]) => asks), `opens ${cases.map(([o]) => o.join('+')).join(', ')}`);
  });

  for (const loss of losses)
    test(`${loss.name} lets a held key go`, async () => {
      const { page } = e;
      await openRunning(page, `${e.site.server.url}/index.html`);
      const start = await settled(page);
      await page.key('down', 'ArrowRight');
      try {
        await page.waitFor(`plimkoTest.hash() !== ${JSON.stringify(start)}`, 'the walk to start');
        await loss.lose(page);
        const { pictures } = await pageState(page);
        await page.waitFor(`plimkoPage.pictures > ${pictures + 5}`, 'pictures once back');
        const stopped = await settled(page, 400, 2000);
        await sleep(300);
        assert.equal(await page.eval('plimkoTest.hash()'), stopped, 'the walk went on');
        assert.equal((await pageState(page)).state, 'running');
      } finally {
        await page.key('up', 'ArrowRight');
      }
    });

  // Under pointer lock, where the engine's automation can click under it;
  // elsewhere on the page without pointer lock, where the first click takes
  // the mouse as the lock's would.
  test('a middle click does not end the demo; a left one does', async (t) => {
    const { page } = e;
    const locking = page.can.pointerLock;
    if (locking) await openRunning(page, `${e.site.server.url}/index.html`);
    else {
      t.diagnostic(`${e.engine}: on the page without pointer lock: ${page.why.pointerLock}`);
      await openRunning(page, withScript(e.site, 'delete Element.prototype.requestPointerLock;'));
    }
    await page.click(480, 360);
    if (locking) await page.waitFor('plimkoPage.pointerLocked', 'the pointer locked');
    else await sleep(300);
    assert.equal((await pageState(page)).state, 'running', 'the first click ended the demo');
    await page.eval(BUTTONS);
    await page.press('middle');
    await sleep(100);
    await page.release('middle');
    await sleep(300);
    const pressed = await page.eval('pressed');
    if (page.can.buttons) assert.deepEqual(pressed, ['mousedown 1', 'mouseup 1'], 'no middle click');
    else {
      t.diagnostic(`${e.engine}: the middle press only: ${page.why.buttons}`);
      assert.equal(pressed[0], 'mousedown 1', `no middle press: ${pressed}`);
      assert.match(pressed[1] ?? '', /^mouseup /, `no release: ${pressed}`);
    }
    assert.equal((await pageState(page)).state, 'running', 'the middle click ended the demo');
    await page.click(480, 360);
    await page.waitFor(`plimkoPage.state === 'ended'`, 'the demo to end');
  });
}, { art: true });
