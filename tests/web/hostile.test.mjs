// Each hostile image of tests/data/adversarial/ served in place of the
// sheet (and some in place of the background), in each engine: the page
// keeps running, the picture is the native one for the same files, and the
// keys still move the character. A few pages at once, each a browser of its
// own, to keep the run short.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readdirSync, readFileSync } from 'node:fs';
import { join } from 'node:path';

import { sleep } from './lib/driver.mjs';
import { artDir, REPO, runNative, SCAN } from './lib/native.mjs';
import { differences, extractPicture, readScreenshot } from './lib/picture.mjs';
import { inEachEngine, keepScreenshot, openRunning, pageState, settled, SITE } from './lib/site.mjs';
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
// An arithmetic-coded JPEG decoded from no data at all (its arithmetic-coded
// data is missing, so libjpeg decodes it from zero bits): what libjpeg makes
// of it is not defined (the corpus's README), and the browser's libjpeg
// (built without SIMD) makes other pixels of it than the system's; it loads
// all the same, as on the desktop. The likely cause, not checked further:
// the C inverse DCT need not agree with the SIMD one on such coefficients.
// Only the rest of the picture must agree.
const undefinedPixels = new Set(['jpeg-arith-progressive-4096x4096-44-narrow-refinements.jpg']);
// Where the sheet's pixels show on the picture: the character's frame at
// its start, and the numbers (the colour under the mouse among them).
const sheetShows = (x, y) => (x >= 147 && x < 170 && y >= 144 && y < 191) || (y >= 10 && y < 26);
// Pages per engine: each a browser, Firefox's and WebKit's each on an X
// server of its own.
const PAGES = 3;
const IDLE = 10; // pictures before the native run holds the key

// The native run for a case's files, once for every engine.
const natives = new Map();
function nativeOf({ file, name }, bytes) {
  const key = `${file} as ${name}`;
  if (!natives.has(key)) {
    const art = artDir({ [name]: bytes });
    try {
      // Without a background nothing clears the dot: the picture settles
      // from the second on, so the native run idles a few first.
      const walk = `key:${SCAN.ArrowRight}:${IDLE}-${IDLE + 199}`;
      natives.set(key, runNative(art.dir, IDLE + 200, [walk, `ppm:${IDLE - 1}:idle`]));
    } finally {
      art.remove();
    }
  }
  return natives.get(key);
}

inEachEngine(
  'hostile images',
  (e) => {
    for (const c of cases)
      test(`${c.file ?? 'no file'} as ${c.name}`, (t) => e.withPage((page) => check(t, e, page, c)));
  },
  { pages: PAGES },
);

// One case on its own server, so that overrides never meet.
async function check(t, e, page, { file, name }) {
  const bytes = file === null ? null : readFileSync(join(CORPUS, file));
  const native = nativeOf({ file, name }, bytes);
  const server = await serve(SITE);
  // The pool's page has had other cases: only what this one brings.
  const errorsBefore = page.errors.length;
  try {
    server.override('/' + name, bytes);
    await openRunning(page, `${server.url}/index.html`);
    const idle = await settled(page);
    const loose = undefinedPixels.has(file) && name === 'plimko1.png';
    if (loose) {
      const shot = await keepScreenshot(page, `hostile-${e.engine}.png`);
      const { picture, scale, problems } = extractPicture(readScreenshot(shot));
      assert.equal(scale, 3);
      assert.deepEqual(problems, []);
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
    const facts = await pageState(page);
    assert.equal(facts.state, 'running');
    assert.ok(facts.pictures > before + 10, `only ${facts.pictures - before} pictures`);
    if (page.can.console) assert.deepEqual(page.errors.slice(errorsBefore), []);
    else t.diagnostic(`${e.engine}: what the page threw is not read: ${page.why.console}`);
  } finally {
    await server.close();
  }
}
