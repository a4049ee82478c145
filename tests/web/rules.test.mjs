// The web layer's own rules where only the browser shows them, in each
// engine PLIMKO_WEB_ENGINES names: the pure rules are tested natively
// (tests/platform/window/web/); these check that the page's events reach
// them. Keys held as the page loses the focus are let go, whether it is
// only the focus (Alt+Tab) or the page hidden; a middle click is no button
// the demo ends on.
import { test } from 'node:test';
import assert from 'node:assert/strict';

import { sleep } from './lib/driver.mjs';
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

inEachEngine("the web layer's rules", (e) => {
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
});
