// The sheet viewer's page (sheet.html), in each engine: a sheet chosen on
// its file input is shown with its frame grid, the selected row's preview
// plays, and Down selects the next row; a sheet dropped on the page is
// shown too.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { join } from 'node:path';

import { sleep } from './lib/driver.mjs';
import { REPO } from './lib/native.mjs';
import { inEachEngine, keepScreenshot, pageState, running } from './lib/site.mjs';

const GRID = 0x464660; // the grid lines' colour, (70, 70, 96)
const SELECTED = [0xd6e4fa, 0xa6bce4]; // the selected row's checkerboard

// Columns of the canvas holding at least `min` grid pixels, and the rows
// where the selected row's checkerboard starts and ends.
const READ_PICTURE = `(() => {
  const c = document.getElementById('picture');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  const columns = new Array(c.width).fill(0);
  let top = -1, bottom = -1;
  for (let y = 0; y < c.height; ++y)
    for (let x = 0; x < c.width; ++x) {
      const o = 4 * (y * c.width + x);
      const colour = (d[o] << 16) | (d[o + 1] << 8) | d[o + 2];
      if (colour === ${GRID}) ++columns[x];
      if (${JSON.stringify(SELECTED)}.includes(colour)) {
        if (top < 0) top = y;
        bottom = y;
      }
    }
  return { columns, top, bottom, width: c.width, height: c.height };
})()`;

inEachEngine('the sheet viewer page', (e) => {
  test('shows a chosen sheet with its grid, plays the row, Down picks the next', async (t) => {
    const { page } = e;
    const errors = page.errors.length;
    await page.goto(`${e.site.server.url}/sheet.html`);
    await page.setFiles('#sheet-file', [join(REPO, 'assets/plimko1.png')]);
    await running(page);
    await sleep(300);
    await keepScreenshot(page, `sheet-${e.engine}.png`);

    const first = await page.eval(READ_PICTURE);
    // The demo's sheet is 391 wide: 17 frames, 18 lines 23 apart.
    const lines = first.columns.flatMap((n, x) => (n >= 100 ? [x] : []));
    assert.ok(lines.length >= 18, `grid lines at ${lines}`);
    assert.ok(
      lines.every((x, i) => i === 0 || x - lines[i - 1] === 23),
      `grid lines at ${lines}`,
    );

    await page.eval('plimkoTest.sample()');
    await sleep(1000);
    const samples = await page.eval('plimkoTest.stop()');
    assert.ok(samples.length >= 8, `${samples.length} pictures in a second: the row does not play`);

    await page.key('down', 'ArrowDown');
    await sleep(100);
    await page.key('up', 'ArrowDown');
    await sleep(300);
    const next = await page.eval(READ_PICTURE);
    // In place (y 0) to walk right (y 94).
    assert.equal(next.top - first.top, 94, `selected row from ${first.top} to ${next.top}`);
    await keepScreenshot(page, `sheet-walk-right-${e.engine}.png`);
    assert.equal((await pageState(page)).state, 'running');
    noErrors(t, e, page, errors);
  });

  test('shows a sheet dropped on the page', async (t) => {
    const { page } = e;
    const errors = page.errors.length;
    await page.goto(`${e.site.server.url}/sheet.html`);
    // A drop as the browser delivers it: a File in the event's DataTransfer.
    await page.eval(`(async () => {
      const bytes = await (await fetch('plimko1.png')).arrayBuffer();
      const data = new DataTransfer();
      data.items.add(new File([bytes], 'dropped.png', { type: 'image/png' }));
      document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
    })()`);
    await running(page);
    await sleep(300);
    const shown = await page.eval(READ_PICTURE);
    const lines = shown.columns.flatMap((n, x) => (n >= 100 ? [x] : []));
    assert.ok(lines.length >= 18, `grid lines at ${lines}`);
    noErrors(t, e, page, errors);
  });
});

// Nothing thrown since `from` errors, where the engine reads them.
function noErrors(t, e, page, from) {
  if (page.can.console) assert.deepEqual(page.errors.slice(from), []);
  else t.diagnostic(`${e.engine}: what the page threw is not read: ${page.why.console}`);
}
