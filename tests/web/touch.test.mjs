// The pages by touch, in landscape and in portrait, against the demo on the
// null window layer (native_frames): the on-screen controls (real buttons,
// named, big enough, beside the picture) walk and jump, several at once, a
// press moving with a sliding finger; a finger on the picture is the mouse
// and a tap a click, the page's first touch being the page's; dragging and
// pinching neither scroll nor zoom; the picture takes the largest scale
// beside the controls and refits on rotation; a touch on a desktop page
// brings the controls, and keys still work; the sheet viewer's Up and Down.
//
// In each engine (lib/driver.mjs): Chromium emulates the phone. Firefox
// emulates none, so there each phone is a desktop page of its size and
// ratio, whose first touch brings up the controls. WebKit's automation
// makes no touch: there the page at each size before any touch, and the
// keys.
import { before, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';

import { sleep } from './lib/driver.mjs';
import { HEIGHT, WIDTH } from './lib/picture.mjs';
import { positions, REPO, runNative, SCAN } from './lib/native.mjs';
import { consoleLines, inEachEngine, keepScreenshot, openRunning, pageState, pictureAt, running, settled } from './lib/site.mjs';
import { firstTap } from './lib/touch.mjs';

// A phone's screen in each orientation, and the scale the picture must take
// there: 844x390 at ratio 3 is 2532x1170 device pixels, so 4 (960 of the
// 1170 rows) with the controls at the sides; 390x844 is 1170 wide, so 3
// (960 of them) with the controls under it.
const LANDSCAPE = { width: 844, height: 390, scale: 4, name: 'landscape' };
const PORTRAIT = { width: 390, height: 844, scale: 3, name: 'portrait' };
const DESKTOP = { width: 960, height: 720 };

// The centre of the element matching `selector`, in CSS pixels.
async function centre(page, selector) {
  const at = await page.eval(`(() => {
    const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2];
  })()`);
  return at;
}

const LAYOUT = `(() => {
  const box = (e) => { const r = e.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height }; };
  const picture = box(document.getElementById('picture'));
  const hint = document.getElementById('hint');
  return { picture, ratio: devicePixelRatio, scale: Math.round((picture.width * devicePixelRatio) / 320),
           hint: hint.hidden ? 0 : hint.offsetHeight,
           controls: [...document.querySelectorAll('[data-key]')].filter((b) => b.offsetParent || b.getClientRects().length)
             .map((b) => ({ name: b.getAttribute('aria-label'), tag: b.tagName, ...box(b) })) };
})()`;
const nextFrames = `new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true))))`;

const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

// A phone's view: Chromium's phone; where the engine has none, a desktop
// page of its size, at its ratio where the engine can. False, and why
// said, where the engine cannot give even that.
async function phoneView(t, page, view) {
  const ratio = page.can.ratio ? 3 : 1;
  const asked = { width: view.width, height: view.height, ratio, phone: page.can.phone };
  const cannot = page.cannotView(asked);
  if (cannot) {
    t.skip(cannot);
    return false;
  }
  if (!page.can.phone)
    t.diagnostic(
      `${page.engine}: a desktop page of ${view.width}x${view.height} at ratio ${ratio} for the phone ` +
        `(${page.why.phone}${page.can.ratio ? '' : `; ${page.why.ratio}`})`,
    );
  await page.view(asked);
  return true;
}

// The picture and the controls beside it, on a page used by touch.
async function checkTouchLayout(page, view) {
  const layout = await page.eval(LAYOUT);
  assert.equal(layout.scale, view.scale, 'the picture is not the largest scale beside the controls');
  assert.deepEqual(layout.controls.map((c) => c.name).sort(), ['Left', 'Right', 'Up']);
  assert.deepEqual((await page.buttonNames()).sort(), ['Left', 'Right', 'Up']);
  for (const c of layout.controls) {
    assert.equal(c.tag, 'BUTTON');
    assert.ok(c.width >= 44 && c.height >= 44, `${c.name} is ${c.width}x${c.height}`);
    assert.ok(!overlap(c, layout.picture), `${c.name} is over the picture`);
    assert.ok(c.left >= 0 && c.top >= 0 && c.right <= view.width && c.bottom <= view.height, `${c.name} is off the screen`);
  }
}

// A page not (yet) used by touch: no controls, shown or named, and the
// picture at the largest scale the view has room for, centred across it.
// The hint, shown while the page has no focus, goes under the picture,
// taking the room from it where there is not a line's worth.
async function checkDesktopLayout(page, view) {
  const layout = await page.eval(LAYOUT);
  assert.deepEqual(layout.controls, [], 'controls before any touch');
  assert.deepEqual(await page.buttonNames(), [], 'buttons before any touch');
  const r = layout.ratio;
  const fit = (height) => Math.max(1, Math.floor(Math.min((view.width * r) / WIDTH, (height * r) / HEIGHT)));
  let scale = fit(view.height);
  if (layout.hint && (view.height - (HEIGHT * scale) / r) / 2 < layout.hint) scale = fit(view.height - layout.hint);
  assert.equal(layout.scale, scale, `the picture's scale at ${view.width}x${view.height}, the hint ${layout.hint} high`);
  const { left, right, top, bottom } = layout.picture;
  assert.ok(Math.abs(left + right - view.width) <= 2, `the picture is not centred across: ${left} to ${right}`);
  assert.ok(top >= 0 && bottom <= view.height, `the picture is off the screen: ${top} to ${bottom}`);
}

// A finger down at `at` for `ms`, and up.
async function hold(page, [x, y], ms) {
  await page.touch('start', [{ id: 0, x, y }]);
  await sleep(ms);
  await page.touch('end', [{ id: 0 }]);
}

let start, walk, jumps, dotAt;
const site = inEachEngine(
  'touch',
  (e) => {
    const url = (name = 'index.html') => `${e.site.server.url}/${name}`;
    // Where nothing of a test can run without touch it is skipped; where
    // some can, the rest is left out, and why is said.
    const noTouch = (t) => t.skip(`${e.engine}: ${e.page.why.touch}`);
    const restNeedsTouch = (t) => t.diagnostic(`${e.engine}: the rest needs touch: ${e.page.why.touch}`);

    for (const view of [LANDSCAPE, PORTRAIT])
      test(`${view.name}: the controls, the picture's scale beside them, walking and jumping`, async (t) => {
        const { page } = e;
        if (!(await phoneView(t, page, view))) return;
        await openRunning(page, url());
        if (page.can.phone) await checkTouchLayout(page, view);
        else {
          await checkDesktopLayout(page, view);
          if (!page.can.touch) {
            await keepScreenshot(page, `phone-${view.name}-${e.engine}.png`);
            assert.equal(await settled(page), start.hashes[0], 'the start picture');
            return restNeedsTouch(t);
          }
          await firstTap(t, page, view, await pictureAt(page, 5, 5));
          await checkTouchLayout(page, view);
        }
        await keepScreenshot(page, `phone-${view.name}-${e.engine}.png`);
        assert.equal(await settled(page), start.hashes[0], 'the start picture');

        const right = await centre(page, '[aria-label=Right]');
        const up = await centre(page, '[aria-label=Up]');
        if (page.can.phone) {
          // The page's first touch, on a control: not the program's.
          await hold(page, right, 400);
          assert.equal(await settled(page), start.hashes[0], "the page's first touch walked");
        } else t.diagnostic(`${e.engine}: the first touch is on the picture: no control was there before it`);

        // Right held for a second walks, as ArrowRight does.
        await page.eval('plimkoTest.sample()');
        await hold(page, right, 1000);
        await settled(page, 600);
        const walked = await page.eval('plimkoTest.stop()');
        const order = positions(walked, walk.hashes);
        assert.ok(walked.length > 20 && !order.includes(-1), `walking: ${order.join(' ')}`);

        // Right and Up together jump, each finger on its control.
        await openRunning(page, url()); // from the start again
        await firstTap(t, page, view, await pictureAt(page, 5, 5));
        assert.equal(await settled(page), start.hashes[0], 'the start picture again');
        await page.eval('plimkoTest.sample()');
        await page.touch('start', [{ id: 0, x: right[0], y: right[1] }]);
        await page.touch('start', [{ id: 1, x: up[0], y: up[1] }]);
        await sleep(120);
        await page.touch('end', [{ id: 1 }]);
        await page.touch('end', [{ id: 0 }]);
        const last = await settled(page, 600);
        const samples = await page.eval('plimkoTest.stop()');
        const run = jumps.find((r) => samples.every((h) => r.hashes.includes(h)));
        assert.ok(run, `pictures of no native jump: ${samples.length} of them`);
        assert.equal(run.hashes[run.hashes.length - 1], last, 'the jump did not end where it ends');
        assert.deepEqual(consoleLines(page), []);
      });

    test('a finger moves the dot and a tap ends it, not the first; nothing scrolls or zooms', async (t) => {
      const { page } = e;
      if (!page.can.touch) return noTouch(t);
      await phoneView(t, page, LANDSCAPE);
      await openRunning(page, url());
      // The first touch, a tap on the picture: the page's (the whole
      // screen), not a click.
      await firstTap(t, page, LANDSCAPE, await pictureAt(page, 160, 120));
      await sleep(300);
      assert.equal((await pageState(page)).state, 'running', 'the first tap ended the demo');
      assert.equal(await settled(page), start.hashes[0], 'the first tap moved the dot');

      // A finger down at (100, 50), held, then moved to (200, 150): the dot
      // under it each time; lifted after a while, it is no click.
      const from = await pictureAt(page, 100, 50);
      const to = await pictureAt(page, 200, 150);
      await page.touch('start', [{ x: from[0], y: from[1] }]);
      assert.equal(await settled(page), dotAt.from.hashes[2], 'the dot is not under the finger at (100,50)');
      for (let i = 1; i <= 8; ++i)
        await page.touch('move', [{ x: from[0] + ((to[0] - from[0]) * i) / 8, y: from[1] + ((to[1] - from[1]) * i) / 8 }]);
      assert.equal(await settled(page), dotAt.to.hashes[2], 'the dot did not follow the finger to (200,150)');
      await page.touch('end', [{}]);
      await keepScreenshot(page, `phone-dot-${e.engine}.png`);

      // Drags on the picture, on the black beside it and on a control, up to
      // the screen's top edge at most, and a pinch: the page neither scrolls
      // nor zooms.
      const beside = [5, 5];
      const control = await centre(page, '[aria-label=Up]');
      for (const [x, y] of [from, beside, control]) {
        await page.touch('start', [{ x, y }]);
        for (let i = 1; i <= 6; ++i) await page.touch('move', [{ x: x + 3 * i, y: Math.max(0, y - 30 * i) }]);
        await page.touch('end', [{}]);
      }
      const [cx, cy] = await pictureAt(page, 160, 120);
      const pinch = (d) => [{ id: 0, x: cx - d, y: cy }, { id: 1, x: cx + d, y: cy }];
      await page.touch('start', pinch(20));
      for (let i = 1; i <= 8; ++i) await page.touch('move', pinch(20 + 15 * i));
      await page.touch('end', [{ id: 0 }, { id: 1 }]);
      await sleep(300);
      const scrolled = await page.eval(`({ x: scrollX, y: scrollY, scale: visualViewport.scale,
        left: visualViewport.offsetLeft, top: visualViewport.offsetTop })`);
      assert.deepEqual(scrolled, { x: 0, y: 0, scale: 1, left: 0, top: 0 });
      assert.equal((await pageState(page)).state, 'running', 'a drag or a pinch ended the demo');

      await page.tap(...(await pictureAt(page, 160, 120)));
      await page.waitFor(`plimkoPage.state === 'ended'`, 'a tap to end the demo');
      assert.deepEqual(consoleLines(page), []);
    });

    test('a finger sliding from one control onto another moves the press', async (t) => {
      const { page } = e;
      if (!page.can.touch) return noTouch(t);
      await phoneView(t, page, LANDSCAPE);
      await openRunning(page, url());
      await firstTap(t, page, LANDSCAPE, [5, 5]);
      const [left, right] = [await centre(page, '[aria-label=Left]'), await centre(page, '[aria-label=Right]')];
      // What the page tells the program (Module.holdKey), in order.
      await page.eval(`(() => {
        window.held = [];
        const hold = runningModule.holdKey;
        runningModule.holdKey = (code, down) => { held.push(code + (down ? ' down' : ' up')); hold(code, down); };
        return true;
      })()`);
      await page.touch('start', [{ x: left[0], y: left[1] }]);
      await sleep(200);
      for (let i = 1; i <= 6; ++i) await page.touch('move', [{ x: left[0] + ((right[0] - left[0]) * i) / 6, y: left[1] }]);
      await sleep(200);
      await page.touch('end', [{}]);
      assert.deepEqual(await page.eval('held'), ['ArrowLeft down', 'ArrowLeft up', 'ArrowRight down', 'ArrowRight up']);
    });

    test('lifting one finger lets go of its own control alone', async (t) => {
      const { page } = e;
      if (!page.can.touch) return noTouch(t);
      await phoneView(t, page, LANDSCAPE);
      await openRunning(page, url());
      await firstTap(t, page, LANDSCAPE, [5, 5]);
      const [right, up] = [await centre(page, '[aria-label=Right]'), await centre(page, '[aria-label=Up]')];
      await page.eval(`(() => {
        window.held = [];
        const hold = runningModule.holdKey;
        runningModule.holdKey = (code, down) => { held.push(code + (down ? ' down' : ' up')); hold(code, down); };
        return true;
      })()`);
      await page.touch('start', [{ id: 0, x: right[0], y: right[1] }]);
      await page.touch('start', [{ id: 1, x: up[0], y: up[1] }]);
      await sleep(120);
      await page.touch('end', [{ id: 1 }]);
      // The jump lands within a second; Right, still held, walks on after it.
      await sleep(1500);
      const walking = await page.eval('plimkoTest.hash()');
      await sleep(300);
      const still = await page.eval('plimkoTest.hash()');
      const heldThen = await page.eval('held.slice()');
      await page.touch('end', [{ id: 0 }]);
      assert.deepEqual(heldThen, ['ArrowRight down', 'ArrowUp down', 'ArrowUp up']);
      assert.notEqual(still, walking, 'the walk stopped as Up was let go');
      await settled(page);
      assert.deepEqual(await page.eval('held'), [...heldThen, 'ArrowRight up']);
    });

    test('turning the phone fits the picture again beside the controls', async (t) => {
      const { page } = e;
      if (!(await phoneView(t, page, PORTRAIT))) return;
      await openRunning(page, url());
      if (!page.can.touch) {
        // The picture refits to the turned view all the same.
        await checkDesktopLayout(page, PORTRAIT);
        await phoneView(t, page, LANDSCAPE);
        await page.eval(nextFrames);
        await checkDesktopLayout(page, LANDSCAPE);
        return restNeedsTouch(t);
      }
      if (!page.can.phone) await firstTap(t, page, PORTRAIT, [5, 5]);
      assert.equal((await page.eval(LAYOUT)).scale, PORTRAIT.scale);
      await phoneView(t, page, LANDSCAPE);
      await page.eval(nextFrames);
      const layout = await page.eval(LAYOUT);
      assert.equal(layout.scale, LANDSCAPE.scale);
      assert.equal(layout.controls.length, 3, 'the controls after turning');
      for (const c of layout.controls) assert.ok(!overlap(c, layout.picture), `${c.name} is over the picture`);
    });

    test('a touch on a desktop page brings the controls, and the keys still work', async (t) => {
      const { page } = e;
      await openRunning(page, url());
      await checkDesktopLayout(page, DESKTOP);
      if (page.can.touch) await firstTap(t, page, DESKTOP, [5, 5]);
      else t.diagnostic(`${e.engine}: no touch to bring the controls, the keys alone: ${page.why.touch}`);
      assert.equal(await settled(page), start.hashes[0], 'the start picture');
      await page.key('down', 'ArrowRight');
      await sleep(500);
      await page.key('up', 'ArrowRight');
      assert.notEqual(await settled(page), start.hashes[0], 'ArrowRight did not walk beside the controls');
    });

    test("the sheet viewer's Up and Down buttons pick the row", async (t) => {
      const { page } = e;
      if (!page.can.touch) return noTouch(t);
      await phoneView(t, page, LANDSCAPE);
      await page.goto(url('sheet.html'));
      await page.setFiles('#sheet-file', [join(REPO, 'assets/plimko1.png')]);
      await running(page);
      // The viewer opens a window, not the whole screen: its first touch
      // asks for none.
      const tap = async () => {
        await firstTap(t, page, LANDSCAPE, [5, 5], { fullScreen: false });
        await sleep(300);
        assert.equal(await page.eval('document.fullscreenElement'), null, "the viewer's first touch took the screen");
      };
      if (!page.can.phone) await tap();
      assert.deepEqual((await page.buttonNames()).filter((n) => n === 'Up' || n === 'Down').sort(), ['Down', 'Up']);
      const selected = `(() => {
        const c = document.getElementById('picture'), d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
        for (let y = 0; y < c.height; ++y) for (let x = 0; x < c.width; ++x) {
          const o = 4 * (y * c.width + x), colour = (d[o] << 16) | (d[o + 1] << 8) | d[o + 2];
          if (colour === 0xd6e4fa || colour === 0xa6bce4) return y;
        }
        return -1;
      })()`;
      const down = await centre(page, '[aria-label=Down]');
      if (page.can.phone) await tap();
      const first = await page.eval(selected);
      await hold(page, down, 100);
      await sleep(300);
      await keepScreenshot(page, `phone-sheet-${e.engine}.png`);
      assert.equal((await page.eval(selected)) - first, 94, 'Down did not pick the next row');
    });
  },
  { art: true },
);

before(() => {
  start = runNative(site.art.dir, 1);
  walk = runNative(site.art.dir, 401, [`key:${SCAN.ArrowRight}:0-400`]);
  jumps = [0, 1, 2, 3].map((lead) =>
    runNative(site.art.dir, 150, [`key:${SCAN.ArrowRight}:0-${lead + 8}`, `key:${SCAN.ArrowUp}:${lead}-${lead + 8}`]),
  );
  dotAt = { from: runNative(site.art.dir, 3, ['move:1:100,50']), to: runNative(site.art.dir, 3, ['move:1:200,150']) };
});
