// Each hostile image of tests/data/adversarial/ served in place of the
// sheet (and some in place of the background): the page keeps running, the
// picture is the native one for the same files, and the keys still move the
// character. A few pages at once, each in a window of its own, to keep the
// run short.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

import { Browser, sleep } from './lib/browser.mjs';
import { artDir, REPO, runNative } from './lib/native.mjs';
import { decodePng } from './lib/png.mjs';
import { differences, extractPicture } from './lib/picture.mjs';
import { openRunning, settled, SITE } from './lib/site.mjs';
import { serve } from '../../scripts/lib/serve-site.mjs';

const CORPUS = join(REPO, 'tests/data/adversarial');
const files = readdirSync(CORPUS).filter((f) => f !== 'README.md').sort();
// The background's cases: one of each format and way of being hostile.
const asBackground = new Set([
  'bmp-rle8-4096x4096-jump-to-top.bmp',
  'jpeg-baseline-4096x4096-cut.jpg',
  'jpeg-progressive-4096x4096-45-narrow-refinements.jpg',
  'png-4096x4096-idat-cut.png',
  'png-1bit-16384x16384.png',
]);
const cases = [
  ...files.map((file) => ({ file, name: 'plimko1.png' })),
  ...files.filter((f) => asBackground.has(f)).map((file) => ({ file, name: 'plimko pic.png' })),
  // And nothing there at all.
  { file: null, name: 'plimko1.png' },
  { file: null, name: 'plimko pic.png' },
];
// An arithmetic-coded JPEG decoded from no data at all: what libjpeg makes
// of it is not defined, and the browser's libjpeg (built without SIMD)
// makes other pixels of it than the system's. Only the rest of the picture
// must agree.
const undefinedPixels = new Set(['jpeg-arith-progressive-4096x4096-44-narrow-refinements.jpg']);
// Where the sheet's pixels show on the picture: the character's frame at
// its start, and the numbers (the colour under the mouse among them).
const sheetShows = (x, y) => (x >= 147 && x < 170 && y >= 144 && y < 191) || (y >= 10 && y < 26);
const PARALLEL = 3;
const IDLE = 10; // pictures before the native run holds the key

let browser;
before(async () => {
  browser = await Browser.launch();
});
after(async () => {
  await browser?.close();
});

// One case on its own server, so that overrides never meet.
async function check({ file, name }) {
  const bytes = file === null ? null : readFileSync(join(CORPUS, file));
  const art = artDir({ [name]: bytes });
  const server = await serve(SITE);
  const page = await browser.newPage({ window: true });
  try {
    // Without a background nothing clears the dot: the picture settles
    // from the second on, so the native run idles a few first.
    const native = runNative(art.dir, IDLE + 200, [`key:205:${IDLE}-${IDLE + 199}`, `ppm:${IDLE - 1}:idle`]);
    server.override('/' + name, bytes);
    await openRunning(page, `${server.url}/index.html`);
    const idle = await settled(page);
    const loose = undefinedPixels.has(file) && name === 'plimko1.png';
    if (loose) {
      const { picture } = extractPicture(decodePng(await page.screenshot()));
      assert.equal(differences(picture, native.ppms.idle, sheetShows), '');
    } else assert.equal(idle, native.hashes[IDLE - 1], 'the picture differs from native');
    const before = await page.eval('plimkoPage.pictures');
    await page.key('down', 'ArrowRight');
    await sleep(300);
    await page.key('up', 'ArrowRight');
    const walked = await settled(page);
    if (loose) assert.notEqual(walked, idle, 'the character did not walk');
    else {
      const at = native.hashes.indexOf(walked);
      assert.ok(at > IDLE + 3, `after walking: native picture ${at}`);
    }
    const facts = await page.eval('({ ...plimkoPage })');
    assert.equal(facts.state, 'running');
    assert.ok(facts.pictures > before + 10, `only ${facts.pictures - before} pictures`);
    assert.deepEqual(page.errors, []);
  } finally {
    await page.close();
    await server.close();
    art.remove();
  }
}

describe('hostile images', { concurrency: PARALLEL }, () => {
  for (const c of cases) test(`${c.file ?? 'no file'} as ${c.name}`, () => check(c));
});
