// The web layer's own rules where only the browser shows them: the pure
// rules are tested natively (tests/platform/window/web/); these check that
// the page's events reach them. Keys held as the page loses the focus are
// let go, whether it is only the focus (Alt+Tab) or the page hidden; a
// middle click is no button the demo ends on.
import { describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { sleep } from './lib/browser.mjs';
import { openRunning, pageState, settled, useSite } from './lib/site.mjs';

const site = useSite();


async function demoPage() {
  const page = await site.browser.newPage();
  await openRunning(page, `${site.server.url}/index.html`);
  return page;
}

describe("the web layer's rules", () => {
  // The demo walks one picture pixel a frame for as long as Right is held:
  // a key the layer kept held would walk on for seconds after the focus
  // came back. The key's release is never sent, as it goes to another
  // window.
  const losses = [
    {
      name: 'losing the focus alone (Alt+Tab)',
      // Headless Chromium's window never loses the focus: the page is told
      // it did, as it would be.
      async lose(page) {
        await page.eval(`window.dispatchEvent(new FocusEvent('blur'))`);
        await sleep(200);
        await page.eval(`window.dispatchEvent(new FocusEvent('focus'))`);
      },
    },
    {
      name: 'hiding the page (another tab in front)',
      async lose(page) {
        await page.hide();
        await page.waitFor('document.hidden', 'the page hidden', 5000);
        await page.show();
        await page.waitFor('!document.hidden', 'the page shown', 5000);
      },
    },
  ];
  for (const loss of losses)
    test(`${loss.name} lets a held key go`, async () => {
      const page = await demoPage();
      const start = await settled(page);
      await page.key('down', 'ArrowRight');
      await page.waitFor(`plimkoTest.hash() !== ${JSON.stringify(start)}`, 'the walk to start');
      await loss.lose(page);
      const { pictures } = await pageState(page);
      await page.waitFor(`plimkoPage.pictures > ${pictures + 5}`, 'pictures once back');
      const stopped = await settled(page, 400, 2000);
      await sleep(300);
      assert.equal(await page.eval('plimkoTest.hash()'), stopped, 'the walk went on');
      assert.equal((await pageState(page)).state, 'running');
      await page.key('up', 'ArrowRight');
      await page.close();
    });

  test('a middle click does not end the demo; a left one does', async () => {
    const page = await demoPage();
    await page.click(480, 360);
    await page.waitFor('plimkoPage.pointerLocked', 'the pointer locked');
    await page.mouse('mousePressed', 480, 360, 'middle', 4);
    await sleep(100);
    await page.mouse('mouseReleased', 480, 360, 'middle', 0);
    await sleep(300);
    assert.equal((await pageState(page)).state, 'running', 'the middle click ended the demo');
    await page.click(480, 360);
    await page.waitFor(`plimkoPage.state === 'ended'`, 'the demo to end');
    await page.close();
  });
});
