// The demo page where the browser has no pointer lock (iOS) or refuses it
// (a denied request, as Chromium's in the second after Escape), and has no
// full screen or refuses that: the click that asked is still not the demo's, then the
// pointer over the picture places the dot under it and a click ends the
// demo; the page stays as it is, nothing throws, the console stays clean.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { sleep } from './lib/browser.mjs';
import { runNative } from './lib/native.mjs';
import { consoleLines, openRunning, pageState, settled, useSite } from './lib/site.mjs';

const site = useSite({ art: true });
let start, placed;
// The dot's place for the test: picture pixel (100, 50), which at scale 3
// is under the CSS pixel (301, 151).
const [PX, PY] = [100, 50];
before(() => {
  start = runNative(site.art.dir, 1);
  placed = runNative(site.art.dir, 3, [`move:1:${PX},${PY}`]);
});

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

describe('the demo page without pointer lock or full screen', () => {
  for (const { name, source } of CASES)
    test(name, async () => {
      const page = await site.browser.newPage();
      if (source) await page.send('Page.addScriptToEvaluateOnNewDocument', { source });
      await openRunning(page, `${site.server.url}/index.html`);
      const where = `JSON.stringify(document.getElementById('picture').getBoundingClientRect())`;
      const box = await page.eval(where);

      await page.click(480, 360);
      await sleep(300);
      assert.equal((await pageState(page)).state, 'running', 'the click that asked ended the demo');
      assert.equal(await page.eval('plimkoPage.pointerLocked'), false);
      assert.equal(await page.eval('document.fullscreenElement'), null);
      assert.equal(await page.eval(where), box, 'the page moved the picture');

      await page.mouse('mouseMoved', 3 * PX + 1, 3 * PY + 1);
      assert.equal(await settled(page), placed.hashes[2], `the dot is not at (${PX},${PY})`);
      await page.click(3 * PX + 1, 3 * PY + 1);
      await page.waitFor(`plimkoPage.state === 'ended'`, 'the demo to end on the next click');
      assert.deepEqual(consoleLines(page), []);
      await page.close();
    });

  test('an iPhone: no pointer lock and no full screen, by touch', async () => {
    const page = await site.browser.newPage();
    await page.phone({ width: 390, height: 844 });
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: CASES[0].source });
    await openRunning(page, `${site.server.url}/index.html`);
    const where = `JSON.stringify(document.getElementById('picture').getBoundingClientRect())`;
    const box = JSON.parse(await page.eval(where));
    const at = (x, y) => [box.left + ((x + 0.5) * box.width) / 320, box.top + ((y + 0.5) * box.height) / 240];
    await page.tap(...at(160, 120));
    await sleep(300);
    assert.equal((await pageState(page)).state, 'running', 'the first tap ended the demo');
    assert.equal(await page.eval(where), JSON.stringify(box), 'the page moved the picture');
    await page.fingers([at(PX, PY)]);
    assert.equal(await settled(page), placed.hashes[2], `the dot is not at (${PX},${PY})`);
    await page.fingers([]);
    await page.tap(...at(PX, PY));
    await page.waitFor(`plimkoPage.state === 'ended'`, 'the demo to end on a tap');
    assert.deepEqual(consoleLines(page), []);
    await page.close();
  });
});
