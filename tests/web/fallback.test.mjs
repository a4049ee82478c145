// The demo page where the browser has no pointer lock (iOS) or refuses it
// (a denied request, as Chromium's in the second after Escape), and has no
// full screen or refuses that: the click that asked is still not the demo's, then the
// pointer over the picture places the dot under it and a click ends the
// demo; the page stays as it is, nothing throws, the console stays clean.
// In each engine (lib/driver.mjs); the iPhone by touch where the engine
// touches, as a desktop page of the phone's size where it emulates no phone.
import { before, test } from 'node:test';
import assert from 'node:assert/strict';

import { sleep } from './lib/driver.mjs';
import { runNative } from './lib/native.mjs';
import { consoleLines, inEachEngine, openRunning, pageState, settled, withScript } from './lib/site.mjs';

let placed;
// The dot's place for the test: picture pixel (100, 50), which at scale 3
// is under the CSS pixel (301, 151) when the picture is at the corner.
const [PX, PY] = [100, 50];

const CASES = [
  {
    name: 'no pointer lock and no full screen (iOS)',
    source: `delete Element.prototype.requestPointerLock; delete Element.prototype.requestFullscreen;`,
  },
  {
    name: 'both denied',
    source: `
      Element.prototype.requestPointerLock = function () {
        setTimeout(() => document.dispatchEvent(new Event('pointerlockerror')));
        return Promise.reject(new DOMException('denied', 'SecurityError'));
      };
      Element.prototype.requestFullscreen = () => Promise.reject(new TypeError('denied'));`,
  },
];

const WHERE = `JSON.stringify(document.getElementById('picture').getBoundingClientRect())`;
// Where picture pixel (x, y) is on the page, the picture at `box`: the
// whole CSS pixel nearest its centre that is inside it, since WebDriver's
// actions take whole pixels (Firefox rounds a fraction), and on a phone a
// picture pixel can be a single CSS pixel.
const at = (box, x, y) => [inside(box.left, box.width / 320, x), inside(box.top, box.height / 240, y)];
function inside(from, size, i) {
  const [start, end] = [from + i * size, from + (i + 1) * size];
  const near = Math.round((start + end) / 2);
  return near >= start && near < end ? near : Math.ceil(start);
}

// The console clean, where the engine hands it back.
function checkConsole(t, page) {
  if (!page.can.console) t.diagnostic(`${page.engine}: the console is not read: ${page.why.console}`);
  assert.deepEqual(consoleLines(page), []);
}

const site = inEachEngine(
  'the demo page without pointer lock or full screen',
  (e) => {
    for (const { name, source } of CASES)
      test(name, async (t) => {
        const { page } = e;
        await openRunning(page, withScript(e.site, source));
        const box = await page.eval(WHERE);

        await page.click(480, 360);
        await sleep(300);
        assert.equal((await pageState(page)).state, 'running', 'the click that asked ended the demo');
        assert.equal(await page.eval('plimkoPage.pointerLocked'), false);
        assert.equal(await page.eval('document.fullscreenElement'), null);
        assert.equal(await page.eval(WHERE), box, 'the page moved the picture');

        const [x, y] = at(JSON.parse(box), PX, PY);
        await page.move(x, y);
        assert.equal(await settled(page), placed.hashes[2], `the dot is not at (${PX},${PY})`);
        await page.click(x, y);
        await page.waitFor(`plimkoPage.state === 'ended'`, 'the demo to end on the next click');
        checkConsole(t, page);
      });

    test('an iPhone: no pointer lock and no full screen, by touch', async (t) => {
      const { page } = e;
      if (!page.can.touch) return t.skip(`${e.engine}: ${page.why.touch}`);
      if (!page.can.phone)
        t.diagnostic(`${e.engine}: a desktop page of the iPhone's size and ratio, used by touch: ${page.why.phone}`);
      await page.view({ width: 390, height: 844, ratio: 3, phone: page.can.phone });
      await openRunning(page, withScript(e.site, CASES[0].source));
      let box = JSON.parse(await page.eval(WHERE));
      await page.tap(...at(box, 160, 120));
      await sleep(300);
      assert.equal((await pageState(page)).state, 'running', 'the first tap ended the demo');
      if (page.can.phone) assert.equal(await page.eval(WHERE), JSON.stringify(box), 'the page moved the picture');
      else {
        // A desktop page's first touch brings the controls: the picture
        // makes room for them, once.
        t.diagnostic(`${e.engine}: the first tap brought the controls, and the picture moved for them`);
        await page.waitFor(`document.querySelector('[data-key]').getClientRects().length > 0`, 'the controls', 5000);
        box = JSON.parse(await page.eval(WHERE));
      }
      const [x, y] = at(box, PX, PY);
      await page.touch('start', [{ x, y }]);
      assert.equal(await settled(page), placed.hashes[2], `the dot is not at (${PX},${PY})`);
      await page.touch('end', [{}]);
      if (!page.can.phone) assert.equal(await page.eval(WHERE), JSON.stringify(box), 'the page moved the picture again');
      await page.tap(x, y);
      await page.waitFor(`plimkoPage.state === 'ended'`, 'the demo to end on a tap');
      checkConsole(t, page);
    });
  },
  { art: true },
);

before(() => {
  placed = runNative(site.art.dir, 3, [`move:1:${PX},${PY}`]);
});
