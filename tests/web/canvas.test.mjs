// The canvas the demo page hands its program (Module.canvas; every name the
// page and the web layer share is in src/platform/window/web/web_page.js).
// The layer finds it once, at start: its listeners and its drawing go to
// that element, whatever else on the page is called #picture, and an
// element that is no canvas stops the program with a reason, not a crash.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { sleep } from './lib/driver.mjs';
import { inEachEngine, pageState, running, withScript } from './lib/site.mjs';

inEachEngine("the demo page's canvas", (e) => {
  test('is the one the layer listens to, with another #picture ahead of it', async (t) => {
    const { page } = e;
    // Once the page's script has its canvas, and before the program starts
    // (it waits for its wasm and art), a hidden element of the same id goes
    // first in the document, where a selector would find it.
    await page.goto(
      withScript(
        e.site,
        `document.addEventListener('DOMContentLoaded', () => {
          const decoy = document.createElement('div');
          decoy.id = 'picture';
          decoy.hidden = true;
          document.body.prepend(decoy);
          window.decoyAt = performance.now();
        });`,
      ),
    );
    await running(page);
    const order = await page.eval(`({ decoy: window.decoyAt, picture: plimkoPage.firstPictureAt,
      first: document.querySelector('#picture').tagName })`);
    assert.equal(order.first, 'DIV', 'no decoy ahead of the canvas');
    assert.ok(order.decoy < order.picture, `the decoy came at ${order.decoy}, after the program started`);

    await page.click(480, 360);
    await page.waitFor('plimkoPage.pointerLocked', 'the pointer locked by a click on the canvas');
    await page.waitFor(`document.pointerLockElement === document.querySelector('canvas')`, 'the canvas to hold it');
    await sleep(300);
    assert.equal((await pageState(page)).state, 'running', 'the first click ended the demo');
    if (!page.can.pointerLock) {
      // The lock went to the canvas; a click under it never reaches the page.
      t.diagnostic(`${e.engine}: the click that ends it is not sent: ${page.why.pointerLock}`);
    } else {
      await page.click(480, 360);
      await page.waitFor(`plimkoPage.state === 'ended'`, 'the demo to end on the next click');
      const after = await page.eval(`(() => {
        const decoy = document.querySelector('div#picture');
        return { decoy: decoy.hidden && decoy.attributes.length === 2 && !decoy.firstChild,
                 canvas: document.querySelector('canvas').hidden, title: document.title };
      })()`);
      assert.deepEqual(after, { decoy: true, canvas: true, title: 'plimko' }, 'the decoy touched');
    }
    assert.deepEqual(page.errors, []);
  });

  test('that is no canvas stops the program with the reason', async (t) => {
    const { page } = e;
    // The page's own script gets a <div> for its canvas.
    await page.goto(
      withScript(
        e.site,
        `{
          const find = Document.prototype.getElementById;
          Document.prototype.getElementById = function (id) {
            if (id !== 'picture') return find.call(this, id);
            return (window.notCanvas ||= document.createElement('div'));
          };
        }`,
      ),
    );
    await page.waitFor(`plimkoPage.state === 'failed'`, 'the demo to fail');
    const shown = await page.eval(`!document.getElementById('failed').hidden`);
    assert.ok(shown, 'no line saying the demo could not run');
    if (page.can.console)
      assert.ok(
        page.console.some((line) => line.includes('no display (the page has no <canvas id="picture">)')),
        `console: ${page.console.join(' | ')}`,
      );
    else t.diagnostic(`${e.engine}: the reason in the console is not read: ${page.why.console}`);
    assert.deepEqual(page.errors, []);
  });
});
