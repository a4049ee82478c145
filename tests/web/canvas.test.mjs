// The canvas the demo page hands its program (Module.canvas; every name the
// page and the web layer share is in src/platform/window/web/web_page.js).
// The layer finds it once, at start: its listeners and its drawing go to
// that element, whatever else on the page is called #picture, and an
// element that is no canvas stops the program with a reason, not a crash.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { sleep } from './lib/browser.mjs';
import { pageState, running, useSite } from './lib/site.mjs';

const site = useSite();

// A page with `source` run before any of its own scripts.
async function demoPageWith(source) {
  const page = await site.browser.newPage();
  await page.send('Page.addScriptToEvaluateOnNewDocument', { source });
  await page.goto(`${site.server.url}/index.html`);
  return page;
}

describe("the demo page's canvas", () => {
  test('is the one the layer listens to, with another #picture ahead of it', async () => {
    // Once the page's script has its canvas, and before the program starts
    // (it waits for its wasm and art), a hidden element of the same id goes
    // first in the document, where a selector would find it.
    const page = await demoPageWith(`document.addEventListener('DOMContentLoaded', () => {
      const decoy = document.createElement('div');
      decoy.id = 'picture';
      decoy.hidden = true;
      document.body.prepend(decoy);
      window.decoyAt = performance.now();
    });`);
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
    await page.click(480, 360);
    await page.waitFor(`plimkoPage.state === 'ended'`, 'the demo to end on the next click');
    const after = await page.eval(`(() => {
      const decoy = document.querySelector('div#picture');
      return { decoy: decoy.hidden && decoy.attributes.length === 2 && !decoy.firstChild,
               canvas: document.querySelector('canvas').hidden, title: document.title };
    })()`);
    assert.deepEqual(after, { decoy: true, canvas: true, title: 'plimko' }, 'the decoy touched');
    assert.deepEqual(page.errors, []);
    await page.close();
  });

  test('that is no canvas stops the program with the reason', async () => {
    // The page's own script gets a <div> for its canvas.
    const page = await demoPageWith(`{
      const find = Document.prototype.getElementById;
      Document.prototype.getElementById = function (id) {
        if (id !== 'picture') return find.call(this, id);
        return (window.notCanvas ||= document.createElement('div'));
      };
    }`);
    await page.waitFor(`plimkoPage.state === 'failed'`, 'the demo to fail');
    const shown = await page.eval(`!document.getElementById('failed').hidden`);
    assert.ok(shown, 'no line saying the demo could not run');
    assert.ok(
      page.console.some((line) => line.includes('no display (the page has no <canvas id="picture">)')),
      `console: ${page.console.join(' | ')}`,
    );
    assert.deepEqual(page.errors, []);
    await page.close();
  });
});
