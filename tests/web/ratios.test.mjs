// The demo page at the device pixel ratios of common screens, in both
// orientations, at sizes where centring would land between device pixels:
// every picture pixel is exactly k x k device pixels, read off the
// screenshot as the widths of its runs of identical columns and rows, its
// corner on a device pixel. One page, refitted at each size. In each engine
// (lib/driver.mjs), at each ratio it can give.
import { before, test } from 'node:test';
import assert from 'node:assert/strict';

import { runNative } from './lib/native.mjs';
import { differences, HEIGHT, readScaled, readScreenshot, runsOf, WIDTH } from './lib/picture.mjs';
import { inEachEngine, keepScreenshot, openRunning, settled } from './lib/site.mjs';
import { firstTap } from './lib/touch.mjs';

let start;

// [ratio, width, height] in CSS pixels; phones (2.625, 3) as phones do it,
// touch only, the picture beside or under the on-screen controls.
const VIEWS = [
  [1, 961, 723],
  [1, 723, 961],
  [1.25, 961, 721],
  [1.25, 721, 961],
  [1.5, 963, 721],
  [1.5, 721, 963],
  [2, 481, 361],
  [2, 361, 481],
  [2.625, 915, 412],
  [2.625, 412, 915],
  [3, 844, 390],
  [3, 390, 844],
  [3, 845, 391],
];

const nextFrames = `new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => r(true))))`;

const site = inEachEngine(
  'the demo page at each device pixel ratio',
  (e) => {
    test('each picture pixel is k x k device pixels', async (t) => {
      const { page } = e;
      await openRunning(page, `${e.site.server.url}/index.html`);
      assert.equal(await settled(page), start.hashes[0], 'the start picture');
      const expected = runsOf(start.ppms.first);
      const failures = [];
      const left = [];
      let touched = false;
      for (const [ratio, width, height] of VIEWS) {
        const view = `${ratio} ${width}x${height}`;
        // Phones come last: once touch only, the page keeps its controls.
        // Where the engine emulates no phone, a desktop page of its size and
        // ratio, used by touch from the first phone on.
        const phone = ratio > 2;
        const asked = { width, height, ratio, phone: phone && page.can.phone };
        const cannot = page.cannotView(asked);
        if (cannot) {
          left.push({ view, why: cannot });
          continue;
        }
        await page.view(asked);
        if (phone && !page.can.phone && !touched) {
          t.diagnostic(`${e.engine}: the phones as desktop pages used by touch: ${page.why.phone}`);
          await firstTap(t, page, asked, [5, 5]);
          touched = true;
        }
        await page.eval(nextFrames);
        const box = await page.eval(`(() => {
          const r = document.getElementById('picture').getBoundingClientRect();
          return { left: r.left * devicePixelRatio, top: r.top * devicePixelRatio,
                   width: r.width * devicePixelRatio, ratio: devicePixelRatio };
        })()`);
        assert.equal(box.ratio, ratio, view);
        const controls = await page.eval(`document.querySelector('[data-key]').getClientRects().length > 0`);
        assert.equal(controls, phone, `${view}: on-screen controls shown: ${controls}`);
        const scale = Math.round(box.width / WIDTH);
        if (!phone)
          assert.equal(scale, Math.floor(Math.min((width * ratio) / WIDTH, (height * ratio) / HEIGHT)), view);
        const shot = readScreenshot(await keepScreenshot(page, `ratio-${ratio}-${width}x${height}-${e.engine}.png`));
        const read = readScaled(shot, { left: Math.round(box.left), top: Math.round(box.top), scale });
        const problems = [...read.problems];
        // Firefox draws a canvas put between device pixels on whole ones all
        // the same: where it was put shows there in the layout alone.
        const off = (v) => Math.abs(v - Math.round(v)) > 0.05;
        if (off(box.left) || off(box.top)) problems.push(`the corner is between device pixels`);
        const wrong = (seen, native) =>
          seen.length !== native.length || seen.some((w, i) => w !== native[i] * scale);
        if (wrong(read.columns, expected.columns))
          problems.push(`column widths ${read.columns.slice(0, 12)}..., not ${expected.columns.slice(0, 12).map((w) => w * scale)}...`);
        if (wrong(read.rows, expected.rows))
          problems.push(`row widths ${read.rows.slice(0, 12)}..., not ${expected.rows.slice(0, 12).map((w) => w * scale)}...`);
        const differ = differences(read.picture, start.ppms.first);
        if (differ) problems.push(differ);
        if (problems.length) failures.push(`${view} (scale ${scale}, at ${box.left},${box.top}): ${problems.join('; ')}`);
      }
      for (const why of new Set(left.map((l) => l.why)))
        t.diagnostic(`${why}: left out ${left.filter((l) => l.why === why).map((l) => l.view).join(', ')}`);
      assert.deepEqual(failures, []);
    });
  },
  { art: true },
);

before(() => {
  start = runNative(site.art.dir, 2, ['ppm:0:first']);
});
