// The pages in Chromium's phone emulation, by touch, in landscape and in
// portrait, against the demo on the null window layer (native_frames): the
// on-screen controls (real buttons, named, big enough, beside the picture)
// walk and jump, several at once, a press moving with a sliding finger; a
// finger on the picture is the mouse and a tap a click, the page's first
// touch being the page's; dragging and pinching neither scroll nor zoom;
// the picture takes the largest scale beside the controls and refits on
// rotation; a touch on a desktop page brings the controls, and keys still
// work; the sheet viewer's Up and Down.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';

import { sleep } from './lib/browser.mjs';
import { positions, REPO, runNative } from './lib/native.mjs';
import { consoleLines, keepScreenshot, openRunning, pageState, running, settled, useSite } from './lib/site.mjs';

const site = useSite({ art: true });
let start;
before(() => {
  start = runNative(site.art.dir, 1);
});

// A phone's screen in each orientation, and the scale the picture must take
// there: 844x390 at ratio 3 is 2532x1170 device pixels, so 4 (960 of the
// 1170 rows) with the controls at the sides; 390x844 is 1170 wide, so 3
// (960 of them) with the controls under it.
const LANDSCAPE = { width: 844, height: 390, scale: 4, name: 'landscape' };
const PORTRAIT = { width: 390, height: 844, scale: 3, name: 'portrait' };

// The demo page on a phone, running, its first touch (the page's) made.
async function phonePage(view) {
  const page = await site.browser.newPage();
  await page.phone(view);
  await openRunning(page, `${site.server.url}/index.html`);
  return page;
}

// The centre of the element matching `selector`, in CSS pixels.
async function centre(page, selector) {
  const at = await page.eval(`(() => {
    const r = document.querySelector(${JSON.stringify(selector)}).getBoundingClientRect();
    return [r.left + r.width / 2, r.top + r.height / 2];
  })()`);
  return at;
}

// Where picture pixel (x, y) is on the page, in CSS pixels.
async function pictureAt(page, x, y) {
  return page.eval(`(() => {
    const r = document.getElementById('picture').getBoundingClientRect();
    return [r.left + ((${x} + 0.5) * r.width) / 320, r.top + ((${y} + 0.5) * r.height) / 240];
  })()`);
}

const LAYOUT = `(() => {
  const box = (e) => { const r = e.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom, width: r.width, height: r.height }; };
  const picture = box(document.getElementById('picture'));
  return { picture, scale: Math.round((picture.width * devicePixelRatio) / 320),
           controls: [...document.querySelectorAll('[data-key]')].filter((b) => b.offsetParent || b.getClientRects().length)
             .map((b) => ({ name: b.getAttribute('aria-label'), tag: b.tagName, ...box(b) })) };
})()`;

const overlap = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;

// The accessible names of the page's buttons, as the accessibility tree has
// them.
async function buttonNames(page) {
  const { nodes } = await page.send('Accessibility.getFullAXTree');
  return nodes.filter((n) => n.role?.value === 'button' && !n.ignored).map((n) => n.name?.value);
}

describe('the demo page on a phone', () => {
  for (const view of [LANDSCAPE, PORTRAIT])
    test(`${view.name}: the controls, the picture's scale beside them, walking and jumping`, async () => {
      const page = await phonePage(view);
      const layout = await page.eval(LAYOUT);
      assert.equal(layout.scale, view.scale, 'the picture is not the largest scale beside the controls');
      assert.deepEqual(layout.controls.map((c) => c.name).sort(), ['Left', 'Right', 'Up']);
      assert.deepEqual((await buttonNames(page)).sort(), ['Left', 'Right', 'Up']);
      for (const c of layout.controls) {
        assert.equal(c.tag, 'BUTTON');
        assert.ok(c.width >= 44 && c.height >= 44, `${c.name} is ${c.width}x${c.height}`);
        assert.ok(!overlap(c, layout.picture), `${c.name} is over the picture`);
        assert.ok(c.left >= 0 && c.top >= 0 && c.right <= view.width && c.bottom <= view.height, `${c.name} is off the screen`);
      }
      await keepScreenshot(page, `phone-${view.name}.png`);
      assert.equal(await settled(page), start.hashes[0], 'the start picture');

      // The page's first touch, on a control: not the program's.
      const right = await centre(page, '[aria-label=Right]');
      const up = await centre(page, '[aria-label=Up]');
      await page.fingers([right]);
      await sleep(400);
      await page.fingers([]);
      assert.equal(await settled(page), start.hashes[0], "the page's first touch walked");

      // Right held for a second walks, as ArrowRight does.
      const walk = runNative(site.art.dir, 401, ['key:205:0-400']);
      await page.eval('plimkoTest.sample()');
      await page.fingers([right]);
      await sleep(1000);
      await page.fingers([]);
      await settled(page, 600);
      const walked = await page.eval('plimkoTest.stop()');
      const order = positions(walked, walk.hashes);
      assert.ok(walked.length > 20 && !order.includes(-1), `walking: ${order.join(' ')}`);

      // Right and Up together jump, each finger on its control.
      const jumps = [0, 1, 2, 3].map((lead) =>
        runNative(site.art.dir, 150, [`key:205:0-${lead + 8}`, `key:200:${lead}-${lead + 8}`]));
      await openRunning(page, `${site.server.url}/index.html`);  // from the start again
      await page.tap(...(await pictureAt(page, 5, 5)));  // the page's first touch
      assert.equal(await settled(page), start.hashes[0], 'the start picture again');
      await page.eval('plimkoTest.sample()');
      await page.fingers([right]);
      await page.fingers([right, up]);
      await sleep(120);
      await page.fingers([right]);
      await page.fingers([]);
      const last = await settled(page, 600);
      const samples = await page.eval('plimkoTest.stop()');
      const run = jumps.find((r) => samples.every((h) => r.hashes.includes(h)));
      assert.ok(run, `pictures of no native jump: ${samples.length} of them`);
      assert.equal(run.hashes[run.hashes.length - 1], last, 'the jump did not end where it ends');
      assert.deepEqual(consoleLines(page), []);
      await page.close();
    });

  test('a finger moves the dot and a tap ends it, not the first; nothing scrolls or zooms', async () => {
    const page = await phonePage(LANDSCAPE);
    // The first touch, a tap on the picture: the page's (the whole screen),
    // not a click.
    await page.tap(...(await pictureAt(page, 160, 120)));
    await page.waitFor('document.fullscreenElement', 'the first touch to ask for the whole screen', 5000);
    await sleep(300);
    assert.equal((await pageState(page)).state, 'running', 'the first tap ended the demo');
    assert.equal(await settled(page), start.hashes[0], 'the first tap moved the dot');

    // A finger down at (100, 50), held, then moved to (200, 150): the dot
    // under it each time; lifted after a while, it is no click.
    const [a, b] = [runNative(site.art.dir, 3, ['move:1:100,50']), runNative(site.art.dir, 3, ['move:1:200,150'])];
    const from = await pictureAt(page, 100, 50);
    const to = await pictureAt(page, 200, 150);
    await page.fingers([from]);
    assert.equal(await settled(page), a.hashes[2], 'the dot is not under the finger at (100,50)');
    for (let i = 1; i <= 8; ++i)
      await page.fingers([[from[0] + ((to[0] - from[0]) * i) / 8, from[1] + ((to[1] - from[1]) * i) / 8]]);
    assert.equal(await settled(page), b.hashes[2], 'the dot did not follow the finger to (200,150)');
    await page.fingers([]);
    await keepScreenshot(page, 'phone-dot.png');

    // Drags on the picture, on the black beside it and on a control, and a
    // pinch: the page neither scrolls nor zooms.
    const beside = [5, 5];
    const control = await centre(page, '[aria-label=Up]');
    for (const [x, y] of [from, beside, control]) {
      await page.fingers([[x, y]]);
      for (let i = 1; i <= 6; ++i) await page.fingers([[x + 3 * i, y - 30 * i]]);
      await page.fingers([]);
    }
    const [cx, cy] = await pictureAt(page, 160, 120);
    await page.fingers([[cx - 20, cy], [cx + 20, cy]]);
    for (let i = 1; i <= 8; ++i) await page.fingers([[cx - 20 - 15 * i, cy], [cx + 20 + 15 * i, cy]]);
    await page.fingers([]);
    await sleep(300);
    const view = await page.eval(`({ x: scrollX, y: scrollY, scale: visualViewport.scale,
      left: visualViewport.offsetLeft, top: visualViewport.offsetTop })`);
    assert.deepEqual(view, { x: 0, y: 0, scale: 1, left: 0, top: 0 });
    assert.equal((await pageState(page)).state, 'running', 'a drag or a pinch ended the demo');

    await page.tap(...(await pictureAt(page, 160, 120)));
    await page.waitFor(`plimkoPage.state === 'ended'`, 'a tap to end the demo');
    assert.deepEqual(consoleLines(page), []);
    await page.close();
  });

  test('a finger sliding from one control onto another moves the press', async () => {
    const page = await phonePage(LANDSCAPE);
    const [left, right] = [await centre(page, '[aria-label=Left]'), await centre(page, '[aria-label=Right]')];
    await page.tap(5, 5);  // the page's first touch
    // What the page tells the program (Module.holdKey), in order.
    await page.eval(`(() => {
      window.held = [];
      const hold = runningModule.holdKey;
      runningModule.holdKey = (code, down) => { held.push(code + (down ? ' down' : ' up')); hold(code, down); };
      return true;
    })()`);
    await page.fingers([left]);
    await sleep(200);
    for (let i = 1; i <= 6; ++i) await page.fingers([[left[0] + ((right[0] - left[0]) * i) / 6, left[1]]]);
    await sleep(200);
    await page.fingers([]);
    assert.deepEqual(await page.eval('held'), ['ArrowLeft down', 'ArrowLeft up', 'ArrowRight down', 'ArrowRight up']);
    await page.close();
  });

  test('turning the phone fits the picture again beside the controls', async () => {
    const page = await phonePage(PORTRAIT);
    assert.equal((await page.eval(LAYOUT)).scale, PORTRAIT.scale);
    await page.phone(LANDSCAPE);
    await page.eval(`new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true))))`);
    const layout = await page.eval(LAYOUT);
    assert.equal(layout.scale, LANDSCAPE.scale);
    for (const c of layout.controls) assert.ok(!overlap(c, layout.picture), `${c.name} is over the picture`);
    await page.close();
  });
});

describe('touch on other pages', () => {
  test('a touch on a desktop page brings the controls, and the keys still work', async () => {
    const page = await site.browser.newPage();
    await openRunning(page, `${site.server.url}/index.html`);
    assert.deepEqual((await page.eval(LAYOUT)).controls, [], 'controls before any touch');
    await page.tap(5, 5);
    await page.waitFor(`document.querySelectorAll('[data-key]')[0].getClientRects().length`, 'the controls');
    assert.equal(await settled(page), start.hashes[0], 'the start picture');
    await page.key('down', 'ArrowRight');
    await sleep(500);
    await page.key('up', 'ArrowRight');
    assert.notEqual(await settled(page), start.hashes[0], 'ArrowRight did not walk beside the controls');
    await page.close();
  });

  test("the sheet viewer's Up and Down buttons pick the row", async () => {
    const page = await site.browser.newPage();
    await page.phone(LANDSCAPE);
    await page.goto(`${site.server.url}/sheet.html`);
    const { result } = await page.send('Runtime.evaluate', { expression: `document.getElementById('sheet-file')` });
    await page.send('DOM.setFileInputFiles', { files: [join(REPO, 'assets/plimko1.png')], objectId: result.objectId });
    await running(page);
    assert.deepEqual((await buttonNames(page)).filter((n) => n === 'Up' || n === 'Down').sort(), ['Down', 'Up']);
    const selected = `(() => {
      const c = document.getElementById('picture'), d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
      for (let y = 0; y < c.height; ++y) for (let x = 0; x < c.width; ++x) {
        const o = 4 * (y * c.width + x), colour = (d[o] << 16) | (d[o + 1] << 8) | d[o + 2];
        if (colour === 0xd6e4fa || colour === 0xa6bce4) return y;
      }
      return -1;
    })()`;
    const down = await centre(page, '[aria-label=Down]');
    await page.tap(5, 5);  // the page's first touch
    const first = await page.eval(selected);
    await page.fingers([down]);
    await sleep(100);
    await page.fingers([]);
    await sleep(300);
    await keepScreenshot(page, 'phone-sheet.png');
    assert.equal((await page.eval(selected)) - first, 94, 'Down did not pick the next row');
    await page.close();
  });
});
