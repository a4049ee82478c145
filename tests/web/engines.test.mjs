// In each engine PLIMKO_WEB_ENGINES names (lib/driver.mjs; default
// Chromium alone), the engines side by side: hostile art as the sheet and
// the background leaving the demo page running and walking, against the
// demo on the null window layer (native_frames), and the sheet viewer
// showing a file chosen on its input. (The demo page's own tests are in
// demo.test.mjs, what each engine's automation delivers in
// automation.test.mjs.)
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { launch, requestedEngines, sleep } from './lib/driver.mjs';
import { artDir, REPO, runNative, SCAN } from './lib/native.mjs';
import { keepScreenshot, openRunning, pageState, running, settled, SITE } from './lib/site.mjs';
import { serve } from '../../scripts/lib/serve-site.mjs';

const engines = requestedEngines();
let server, hostile;

// Hostile art, one of each format: a PNG cut in its data as the sheet, a
// cut JPEG as the background (hostile.test.mjs has every case, in Chromium).
const HOSTILE = {
  'plimko1.png': 'png-4096x4096-idat-cut.png',
  'plimko pic.png': 'jpeg-baseline-4096x4096-cut.jpg',
};
const IDLE = 10; // pictures before the native run holds the key
const GRID = 0x464660; // the sheet viewer's grid lines' colour

before(async () => {
  server = await serve(SITE);
  const bytes = Object.fromEntries(
    Object.entries(HOSTILE).map(([name, file]) => [name, readFileSync(join(REPO, 'tests/data/adversarial', file))]),
  );
  const dir = artDir(bytes);
  try {
    hostile = { bytes, native: runNative(dir.dir, IDLE + 200, [`key:${SCAN.ArrowRight}:${IDLE}-${IDLE + 199}`]) };
  } finally {
    dir.remove();
  }
});

after(async () => {
  await server?.close();
});

describe('every engine', { concurrency: true }, () => {
  for (const engine of engines)
    // An engine that stops answering fails its own tests, not the run.
    describe(engine, { concurrency: 1, timeout: 120000 }, () => {
      let page;
      before(async () => {
        page = await launch(engine);
      });
      after(async () => {
        await page?.close();
      });

      // On a server of its own, so that its art is no other engine's.
      test('hostile art as the sheet and the background: the page runs and walks', async () => {
        const own = await serve(SITE);
        try {
          for (const [name, bytes] of Object.entries(hostile.bytes)) own.override('/' + name, bytes);
          await openRunning(page, `${own.url}/index.html`);
          // Without a background nothing clears the dot: the picture
          // settles from the second on.
          assert.equal(await settled(page), hostile.native.hashes[IDLE - 1], 'the picture differs from native');
          await page.key('down', 'ArrowRight');
          await sleep(300);
          await page.key('up', 'ArrowRight');
          const at = hostile.native.hashes.indexOf(await settled(page));
          assert.ok(at > IDLE + 3, `after walking: native picture ${at}`);
          assert.equal((await pageState(page)).state, 'running');
        } finally {
          await own.close();
        }
      });

      test('the sheet viewer shows a file chosen on its input', async () => {
        await page.goto(`${server.url}/sheet.html`);
        await page.setFiles('#sheet-file', [join(REPO, 'assets/plimko1.png')]);
        await running(page);
        await sleep(300);
        await keepScreenshot(page, `engine-${engine}-sheet.png`);
        // The demo's sheet is 391 wide: 17 frames, 18 grid lines 23 apart.
        const lines = await page.eval(`(() => {
          const c = document.getElementById('picture');
          const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
          const columns = new Array(c.width).fill(0);
          for (let i = 0; i < d.length; i += 4)
            if (((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]) === ${GRID}) ++columns[(i / 4) % c.width];
          return columns.flatMap((n, x) => (n >= 100 ? [x] : []));
        })()`);
        assert.ok(lines.length >= 18, `grid lines at ${lines}`);
        assert.ok(lines.every((x, i) => i === 0 || x - lines[i - 1] === 23), `grid lines at ${lines}`);
        assert.equal((await pageState(page)).state, 'running');
      });
    });
});
