// The demo page (index.html) in each engine PLIMKO_WEB_ENGINES names
// (lib/driver.mjs), against the demo on the null window layer
// (native_frames): the picture pixel for pixel, the character's moves, the
// mouse under pointer lock and on a page without it, the end and the run
// again, one picture per frame, and nothing drawn while hidden.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { sleep } from './lib/driver.mjs';
import { positions, runNativeAsync, SCAN } from './lib/native.mjs';
import { differences, extractPicture, readScreenshot } from './lib/picture.mjs';
import { inEachEngine, keepScreenshot, openRunning, pageState, pictureAt, settled, withScript } from './lib/site.mjs';

// Native runs by their script, once for all the engines; run beside the
// tests, not in their way: the engines' tests go on meanwhile, and one that
// holds a key for 100 ms must not find it held for the length of a run.
const nativeRuns = new Map();
function native(site, pictures, items) {
  const key = `${pictures} ${items.join(' ')}`;
  if (!nativeRuns.has(key)) nativeRuns.set(key, runNativeAsync(site.art.dir, pictures, items));
  return nativeRuns.get(key);
}
const first = (site) => native(site, 2, ['ppm:0:first']);

// The demo page as a browser without pointer lock has it (iOS): the mouse
// places the dot under the pointer.
const NO_LOCK = 'delete Element.prototype.requestPointerLock;';
// Ahead of the page's scripts: after arm(), firstFrame.frames is how many of
// the layer's animation frames began from the next keydown to the first
// put that changes the picture (1: it went up in the first frame after).
const FIRST_FRAME = `window.firstFrame = (() => {
  const f = { frames: 0, armed: false, pressed: false, count: 0, before: null };
  let last = null;
  const raf = window.requestAnimationFrame;
  window.requestAnimationFrame = (fn) => raf((t) => {
    if (t !== last) (last = t), (f.count += 1);
    fn(t);
  });
  addEventListener('keydown', () => {
    if (!f.armed || f.pressed) return;
    const c = document.getElementById('picture');
    f.before = new Uint32Array(c.getContext('2d').getImageData(0, 0, c.width, c.height).data.buffer);
    f.pressed = f.count;
  }, true);
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, dx, dy, sx, sy, sw, sh) {
    put.apply(this, arguments);
    if (!f.pressed || f.frames) return;
    const data = new Uint32Array(image.data.buffer, image.data.byteOffset, image.width * image.height);
    const [x0, y0, w, h] = arguments.length > 3 ? [sx, sy, sw, sh] : [0, 0, image.width, image.height];
    for (let y = y0; y < y0 + h; ++y)
      for (let x = x0; x < x0 + w; ++x)
        if (data[y * image.width + x] !== f.before[(y + dy) * image.width + x + dx]) {
          f.frames = f.count - f.pressed;
          f.armed = false;
          return;
        }
  };
  f.arm = () => { f.frames = 0; f.pressed = false; f.armed = true; };
  return f;
})();`;
// The dot's place on the page without pointer lock: picture pixel (100, 50).
const [PX, PY] = [100, 50];
// Device pixels per picture pixel, as the layer reads the page's scale
// (web_canvas_scale in web_input.cpp).
const SCALE = `(() => {
  const c = document.getElementById('picture');
  return Math.max(1, Math.round((c.getBoundingClientRect().width * devicePixelRatio) / c.width));
})()`;
// Escapes that give a locked pointer back: one leaves full screen and the
// lock together, but WebKitGTK's first leaves full screen only.
const ESCAPES = { chromium: 1, firefox: 1, webkit: 2 };

// Each action's pictures, sampled at every animation frame, must come from
// one native run of the same action, in its order, and end where it ends.
// The browser's key presses land on frames the test cannot choose, so an
// action may have several native runs (a jump after 0 to 3 steps of walk).
const actions = [
  {
    name: 'walking right (ArrowRight held)',
    runs: [[`key:${SCAN.ArrowRight}:0-400`]],
    pictures: 401,
    async act(page) {
      await page.key('down', 'ArrowRight');
      await sleep(1000);
      await page.key('up', 'ArrowRight');
    },
    // Released at any time: the end is a walking picture, well under way.
    end: (index) => index >= 20,
  },
  {
    name: 'the in-place animation (ArrowUp tapped)',
    runs: [[`key:${SCAN.ArrowUp}:0-5`]],
    pictures: 150,
    async act(page) {
      await page.key('down', 'ArrowUp');
      await sleep(100);
      await page.key('up', 'ArrowUp');
    },
    end: (index, run) => run.hashes[index] === run.hashes[run.hashes.length - 1],
    seesEvery: true,
  },
  {
    name: 'the jump (ArrowRight + ArrowUp)',
    runs: [0, 1, 2, 3].map((lead) => [
      `key:${SCAN.ArrowRight}:0-${lead + 8}`,
      `key:${SCAN.ArrowUp}:${lead}-${lead + 8}`,
    ]),
    pictures: 150,
    async act(page) {
      await page.key('down', 'ArrowRight');
      await page.key('down', 'ArrowUp');
      await sleep(120);
      await page.key('up', 'ArrowUp');
      await page.key('up', 'ArrowRight');
    },
    end: (index, run) => run.hashes[index] === run.hashes[run.hashes.length - 1],
    seesEvery: true,
  },
];

// The demo has just ended: it says so, gives the pointer back, draws no
// more, and its button runs it again, from the start. Without pointer lock
// the new run's dot goes under the pointer, which is on the picture there.
async function theEnd(e, shot, { locked }) {
  const { page } = e;
  await page.waitFor(`plimkoPage.state === 'ended'`, 'the demo to end');
  assert.match(await page.eval('document.body.innerText'), /The demo has ended\./);
  const ended = await pageState(page);
  assert.equal(ended.pointerLocked, false, 'the pointer kept after the end');
  await sleep(300);
  assert.equal((await pageState(page)).pictures, ended.pictures, 'drawing after the end');
  await keepScreenshot(page, shot);

  const box = await page.eval(`(() => {
    const b = document.getElementById('again');
    const r = b && b.getBoundingClientRect();
    return r && r.width > 0 ? { x: r.x + r.width / 2, y: r.y + r.height / 2 } : null;
  })()`);
  assert.ok(box, 'no visible button#again');
  await page.click(box.x, box.y);
  await page.waitFor(
    `plimkoPage.state === 'running' && plimkoPage.pictures > ${ended.pictures}`,
    'the demo running again',
  );
  if (locked) assert.equal(await settled(page), (await first(e.site)).hashes[0], 'run again does not start afresh');
  assert.doesNotMatch(await page.eval('document.body.innerText'), /The demo has ended\./);
}

inEachEngine(
  'the demo page',
  (e) => {
    const index = () => `${e.site.server.url}/index.html`;

    test('its first picture is the native first picture, each pixel a 3x3 block', async (t) => {
      const { page } = e;
      t.diagnostic(page.version);
      await openRunning(page, index());
      const shot = await keepScreenshot(page, `demo-${e.engine}.png`);
      const { picture, scale, problems } = extractPicture(readScreenshot(shot));
      assert.equal(scale, 3);
      assert.deepEqual(problems, []);
      const { ppms, hashes } = await first(e.site);
      assert.equal(differences(picture, ppms.first), '');
      assert.equal(await page.eval('plimkoTest.hash()'), hashes[0]);
      const facts = await pageState(page);
      assert.equal(facts.state, 'running');
      assert.equal(typeof facts.firstPictureAt, 'number');
      assert.equal(facts.pointerLocked, false);
    });

    for (const action of actions)
      test(action.name, async () => {
        const { page } = e;
        const runs = await Promise.all(action.runs.map((items) => native(e.site, action.pictures, items)));
        const start = (await first(e.site)).hashes[0];
        await openRunning(page, index());
        assert.equal(await settled(page), start, 'the start picture');
        await page.eval('plimkoTest.sample()');
        await action.act(page);
        const last = await settled(page, 600);
        const samples = await page.eval('plimkoTest.stop()');
        assert.ok(samples.some((h) => h !== start), 'the picture never changed');

        const run = runs.find((r) => samples.every((h) => r.hashes.includes(h)));
        assert.ok(
          run,
          `pictures no native run shows: ${samples.filter((h) => !runs.some((r) => r.hashes.includes(h)))}` +
            ` of ${samples.length}; in runs: ${runs.map((r) => positions(samples, r.hashes).join(' ')).join(' | ')}`,
        );
        const order = positions(samples, run.hashes);
        assert.ok(!order.includes(-1), `pictures out of the native order: ${order.join(' ')}`);
        assert.equal(samples[samples.length - 1], last);
        const end = order[order.length - 1];
        assert.ok(action.end(end, run), `ended at native picture ${end}: ${order.join(' ')}`);
        if (action.seesEvery) {
          // Each of these pictures stays up for 4 frames: sampling each frame
          // sees every one, unless the page skips some.
          const shown = [...new Set(run.hashes.slice(order[0], end + 1))];
          const missed = shown.filter((h) => !samples.includes(h) && h !== start);
          assert.deepEqual(missed, [], `native pictures the page never showed (${order.join(' ')})`);
        }
      });

    // Where the engine's automation cannot click under the lock, the click
    // that takes it is checked, and the page without pointer lock (below)
    // shows the rest.
    test('the mouse: the first click takes it, motion moves the dot, the next click ends it', async (t) => {
      const { page } = e;
      const start = (await first(e.site)).hashes[0];
      await openRunning(page, index());
      await page.click(480, 360);
      await page.waitFor('plimkoPage.pointerLocked', 'the pointer locked');
      const { pictures } = await pageState(page);
      await sleep(300);
      assert.equal((await pageState(page)).state, 'running', 'the first click ended the demo');
      // Drawing goes on: counted, not timed, since Firefox's full screen is
      // redrawn whole at its own pace on a busy machine.
      await page.waitFor(`plimkoPage.pictures > ${pictures + 5}`, 'pictures after the first click', 5000);

      if (page.can.pointerLock) {
        const base = await settled(page);
        // The lock's click took full screen too: Firefox's real window then
        // fills the display, at another scale. 40 and 50 device pixels at 3
        // device pixels a picture pixel are 13 and 16, only when the
        // remainders carry from one event to the next.
        const scale = await page.eval(SCALE);
        const [dx, dy] = [Math.trunc(40 / scale), Math.trunc(50 / scale)];
        if (scale !== 3) t.diagnostic(`${e.engine}: ${scale} device pixels a picture pixel under the lock`);
        for (let i = 0; i < 10; ++i) await page.moveBy(4, 5), await sleep(40);
        const dot = await settled(page);
        const moved = await native(e.site, 3, [`move:1:${dx},${dy}`]);
        // Firefox reports its going full screen as motion under the lock;
        // the layer drops it (web_settle.h), so the place is exact there too.
        assert.equal(base, start, 'the click moved the dot');
        assert.equal(dot, moved.hashes[2], `the dot is not at (${dx},${dy})`);
        await keepScreenshot(page, `demo-dot-${e.engine}.png`);
      } else t.diagnostic(`${e.engine}: no dot under the lock: ${page.why.pointerLock}`);

      // The browser's Escape gives the pointer back; the next click takes it
      // again without ending the demo.
      if (page.can.escape) {
        if (ESCAPES[e.engine] > 1) t.diagnostic(`${e.engine}: ${ESCAPES[e.engine]} Escapes give the pointer back`);
        for (let i = 1; i < ESCAPES[e.engine]; ++i) {
          await page.key('down', 'Escape');
          await page.key('up', 'Escape');
          await page.waitFor('!document.fullscreenElement', 'full screen left on Escape', 5000);
          await sleep(300);
          assert.equal(await page.eval('plimkoPage.pointerLocked'), true, `Escape ${i} gave the pointer back`);
        }
        await page.key('down', 'Escape');
        await page.key('up', 'Escape');
        await page.waitFor('!plimkoPage.pointerLocked', 'the pointer given back', 5000);
        await page.click(500, 400);
        await page.waitFor('plimkoPage.pointerLocked', 'the pointer locked again');
        await sleep(300);
        assert.equal((await pageState(page)).state, 'running', 'the click after Escape ended it');
      } else t.diagnostic(`${e.engine}: no Escape: ${page.why.escape}`);

      if (!page.can.pointerLock) {
        t.diagnostic(`${e.engine}: the click that ends it is not sent; the page without pointer lock ends it`);
        return;
      }
      await page.click(500, 400);
      await theEnd(e, `demo-ended-${e.engine}.png`, { locked: true });
    });

    // In every engine, the page as a browser without pointer lock has it:
    // the dot under the pointer, and a click that is seen.
    test('without pointer lock the dot goes under the pointer, and a click ends the demo', async () => {
      const { page } = e;
      await openRunning(page, withScript(e.site, NO_LOCK));
      await page.click(480, 360, { holdMs: 120 });
      await sleep(300);
      assert.equal(await page.eval('plimkoPage.pointerLocked'), false);
      assert.equal((await pageState(page)).state, 'running', 'the first click ended the demo');
      // Where the picture is on the page: WebKit lays it out lower, and
      // Firefox's full screen is larger.
      const [x, y] = await pictureAt(page, PX, PY);
      await page.move(x, y);
      const placed = await native(e.site, 3, [`move:1:${PX},${PY}`]);
      assert.equal(await settled(page), placed.hashes[2], `the dot is not at (${PX},${PY})`);
      await keepScreenshot(page, `demo-dot-no-lock-${e.engine}.png`);
      await page.click(x, y, { holdMs: 120 });
      await theEnd(e, `demo-ended-no-lock-${e.engine}.png`, { locked: false });
    });

    test('at most one picture per frame, and one each frame while walking', async () => {
      const { page } = e;
      await openRunning(page, index());
      const count = async (ms) => {
        const a = await pageState(page);
        await sleep(ms);
        const b = await pageState(page);
        return { frames: b.frames - a.frames, pictures: b.pictures - a.pictures };
      };
      const idle = await count(1000);
      assert.ok(idle.frames >= 30, `only ${idle.frames} frames in a second`);
      assert.ok(idle.pictures <= idle.frames + 1, `idle: ${JSON.stringify(idle)}`);

      await page.key('down', 'ArrowRight');
      await sleep(200);
      const walking = await count(1000);
      await page.key('up', 'ArrowRight');
      assert.ok(walking.pictures <= walking.frames + 1, `walking: ${JSON.stringify(walking)}`);
      assert.ok(walking.pictures >= walking.frames * 0.9, `walking: ${JSON.stringify(walking)}`);
    });

    // The loop resumes inside an animation frame's callback, reads the keys
    // and puts the picture it composed before that frame is drawn: a press
    // shows in the first frame after it, not a frame later. Counted in the
    // layer's own frames, which are told apart by their timestamps.
    test('a press goes on the canvas in the first animation frame after it', async () => {
      const { page } = e;
      await openRunning(page, withScript(e.site, FIRST_FRAME));
      const seen = [];
      for (let i = 0; i < 8; ++i) {
        await sleep(150 + Math.random() * 20);
        await page.eval('firstFrame.arm()');
        await page.key('down', 'ArrowRight');
        seen.push(await page.waitFor('firstFrame.frames', 'the press on the canvas'));
        await page.key('up', 'ArrowRight');
      }
      assert.deepEqual(seen, Array(8).fill(1), 'frames from each press to its picture');
    });

    test('a browser without WebAssembly gets one line saying so', async () => {
      const { page } = e;
      await page.goto(withScript(e.site, 'delete window.WebAssembly;'));
      const shown = await page.eval(`(() => {
        const line = document.getElementById('no-wasm');
        return { line: line && !line.hidden ? line.textContent : null,
                 canvas: !document.getElementById('picture').hidden, state: plimkoPage.state };
      })()`);
      assert.deepEqual(shown, { line: 'This demo needs a browser with WebAssembly.', canvas: false, state: 'failed' });
    });

    test('a hidden page draws nothing, and draws again when shown', async () => {
      const { page } = e;
      page.require('hide');
      await openRunning(page, index());
      await page.hide();
      let hidden;
      try {
        await page.waitFor('document.hidden', 'the page hidden', 5000);
        // A picture that was waiting for a frame as the page hid is still
        // put once the wait gives up (250 ms, web_present.cpp), and a hidden
        // page's timers may run up to a second late.
        await sleep(1200);
        hidden = await pageState(page);
        await sleep(1800);
        assert.equal((await pageState(page)).pictures, hidden.pictures, 'pictures while hidden');
      } finally {
        // The next tests need it shown.
        await page.show();
      }
      await page.waitFor('!document.hidden', 'the page shown', 5000);
      await page.waitFor(`plimkoPage.pictures > ${hidden.pictures + 10}`, 'pictures once shown');
    });
  },
  { art: true },
);
