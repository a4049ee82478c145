// The demo page in each engine PLIMKO_WEB_ENGINES names (lib/driver.mjs;
// default Chromium alone), the engines side by side, against the demo on
// the null window layer (native_frames): the first picture pixel for pixel,
// the walk in the native order, a held click ending the demo, nothing drawn
// while hidden, the dot moving (under pointer lock, or where the engine
// cannot click under it, under the pointer on a page without pointer lock),
// hostile art as the sheet and the background leaving the page running and
// walking, and the sheet viewer showing a file chosen on its input. And
// what each engine's automation delivers under pointer lock and as touch,
// on a page with no plimko code, which is what the engine's page.can says.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { launch, requestedEngines, sleep } from './lib/driver.mjs';
import { artDir, REPO, runNative, SCAN } from './lib/native.mjs';
import { decodePng } from './lib/png.mjs';
import { differences, extractPicture } from './lib/picture.mjs';
import { keepScreenshot, openRunning, pageState, running, settled, SITE } from './lib/site.mjs';
import { serve } from '../../scripts/lib/serve-site.mjs';

const engines = requestedEngines();
let server, art, start, walk, moved, placed, hostile;

// The demo page as a browser without pointer lock has it (iOS): the mouse
// places the dot under the pointer.
const NO_LOCK = '<script>delete Element.prototype.requestPointerLock;</script>';
// The dot's place on the page without pointer lock: picture pixel (100, 50),
// under the CSS pixel (301, 151) at scale 3.
const [PX, PY] = [100, 50];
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
  server.override('/input-probe.html', readFileSync(join(REPO, 'tests/web/pages/input-probe.html')));
  art = artDir();
  start = runNative(art.dir, 2, ['ppm:0:first']);
  walk = runNative(art.dir, 401, [`key:${SCAN.ArrowRight}:0-400`]);
  // 10 moves of (4, 5) device pixels at 3 a picture pixel: (13, 16), only
  // when the remainders carry from one event to the next.
  moved = runNative(art.dir, 3, ['move:1:13,16']);
  placed = runNative(art.dir, 3, [`move:1:${PX},${PY}`]);
  const index = readFileSync(join(SITE, 'index.html'), 'utf8');
  assert.ok(index.includes('<script src="page.js">'));
  server.override('/no-lock.html', index.replace('<script src="page.js">', NO_LOCK + '<script src="page.js">'));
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
  art?.remove();
});

// Where each sampled picture comes in the native run, taken in order: the
// first place at or after the last one's, or -1 when there is none.
function positions(samples, hashes) {
  let at = 0;
  return samples.map((h) => {
    const found = hashes.indexOf(h, at);
    if (found >= 0) at = found;
    return found;
  });
}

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

      test('the demo page: its first picture is the native one, at scale 3', async (t) => {
        t.diagnostic(page.version);
        await openRunning(page, `${server.url}/index.html`);
        const shot = await keepScreenshot(page, `engine-${engine}-demo.png`);
        const { picture, scale, problems } = extractPicture(decodePng(shot));
        assert.equal(scale, 3);
        assert.deepEqual(problems, []);
        assert.equal(differences(picture, start.ppms.first), '');
        assert.equal(await page.eval('plimkoTest.hash()'), start.hashes[0]);
        assert.equal((await pageState(page)).state, 'running');
      });

      test('ArrowRight held walks, in the native order', async () => {
        await openRunning(page, `${server.url}/index.html`);
        assert.equal(await settled(page), start.hashes[0], 'the start picture');
        await page.eval('plimkoTest.sample()');
        await page.key('down', 'ArrowRight');
        await sleep(1000);
        await page.key('up', 'ArrowRight');
        const last = await settled(page, 600);
        const samples = await page.eval('plimkoTest.stop()');
        const order = positions(samples, walk.hashes);
        assert.ok(!order.includes(-1), `pictures out of the native order: ${order.join(' ')}`);
        assert.equal(samples[samples.length - 1], last);
        // Released at any time: the end is a walking picture, well under way.
        assert.ok(order[order.length - 1] >= 20, `stopped at native picture ${order[order.length - 1]}`);
      });

      test('a held click ends the demo with "The demo has ended."', async (t) => {
        await openRunning(page, `${server.url}/index.html`);
        await page.click(480, 360, { holdMs: 120 });
        await page.waitFor('plimkoPage.pointerLocked', 'the pointer locked');
        await sleep(300);
        assert.equal((await pageState(page)).state, 'running', 'the locking click ended the demo');
        if (!page.can.pointerLock) {
          // The first click is seen (it takes the lock); nothing after it is.
          t.skip(`${engine}: ${page.why.pointerLock}`);
          return;
        }
        await page.click(480, 360, { holdMs: 120 });
        await page.waitFor(`plimkoPage.state === 'ended'`, 'the demo to end');
        assert.match(await page.eval('document.body.innerText'), /The demo has ended\./);
        await keepScreenshot(page, `engine-${engine}-ended.png`);
      });

      test('a hidden page draws nothing, and draws again when shown', async (t) => {
        if (!page.can.hide) return t.skip(`${engine}: ${page.why.hide}`);
        await openRunning(page, `${server.url}/index.html`);
        await page.hide();
        let hidden;
        try {
          await page.waitFor('document.hidden', 'the page hidden', 5000);
          // A picture that was waiting for a frame as the page hid is still
          // put once the wait gives up (web_present.cpp). Under load, with
          // the engines side by side, Chromium has been seen putting it a
          // second after hiding, when hidden as the demo starts.
          await sleep(1500);
          hidden = await pageState(page);
          await sleep(1500);
          assert.equal((await pageState(page)).pictures, hidden.pictures, 'pictures while hidden');
        } finally {
          // The next tests need it shown.
          await page.show();
        }
        await page.waitFor('!document.hidden', 'the page shown', 5000);
        await page.waitFor(`plimkoPage.pictures > ${hidden.pictures + 10}`, 'pictures once shown');
      });

      // Under pointer lock where the engine can click under it; and in every
      // engine, on the page without pointer lock, the dot under the pointer.
      test('the dot moves with the mouse', async (t) => {
        if (page.can.pointerLock) {
          t.diagnostic(`${engine}: under pointer lock, then without it`);
          await openRunning(page, `${server.url}/index.html`);
          await page.click(480, 360, { holdMs: 120 });
          await page.waitFor('plimkoPage.pointerLocked', 'the pointer locked');
          const base = await settled(page);
          // The scale the picture has once locked: Firefox's full screen
          // fills its display (1280x1024, scale 4); headless Chromium's
          // keeps the viewport's 3.
          const shown = `document.getElementById('picture').getBoundingClientRect().width * devicePixelRatio`;
          const scale = engine === 'firefox' ? await page.eval(`Math.round(${shown} / 320)`) : 3;
          for (let i = 0; i < 10; ++i) await page.moveBy(4, 5), await sleep(40);
          const dot = await settled(page);
          // 10 moves of (4, 5) device pixels at `scale` a picture pixel.
          const [dx, dy] = [Math.floor(40 / scale), Math.floor(50 / scale)];
          if (scale !== 3) t.diagnostic(`${engine}: scale ${scale} under pointer lock: the dot goes to (${dx},${dy})`);
          const native = scale === 3 ? moved : runNative(art.dir, 3, [`move:1:${dx},${dy}`]);
          assert.equal(base, start.hashes[0], 'the click moved the dot');
          assert.equal(dot, native.hashes[2], `the dot is not at (${dx},${dy})`);
        } else t.diagnostic(`${engine}: without pointer lock only (${page.why.pointerLock})`);
        await openRunning(page, `${server.url}/no-lock.html`);
        await page.click(480, 360, { holdMs: 120 });
        await sleep(300);
        assert.equal(await page.eval('plimkoPage.pointerLocked'), false);
        // Where the picture is on the page: WebKit lays it out lower.
        const box = await page.eval(
          `JSON.parse(JSON.stringify(document.getElementById('picture').getBoundingClientRect()))`,
        );
        const [x, y] = [box.left + ((PX + 0.5) * box.width) / 320, box.top + ((PY + 0.5) * box.height) / 240];
        await page.move(x, y);
        assert.equal(await settled(page), placed.hashes[2], `the dot is not at (${PX},${PY})`);
        await keepScreenshot(page, `engine-${engine}-dot.png`);
        // And here a held click is seen: it ends the demo.
        await page.click(x, y, { holdMs: 120 });
        await page.waitFor(`plimkoPage.state === 'ended'`, 'the demo to end');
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

      // Two fingers, one moving: touch events where the engine can touch;
      // where it cannot, its reason still holds (the page sees a mouse).
      test('touch reaches a bare page as touch', async (t) => {
        await page.goto(`${server.url}/input-probe.html`);
        const fingers = [
          { id: 0, x: 100, y: 100 },
          { id: 1, x: 300, y: 200 },
        ];
        if (!page.can.touch) {
          t.diagnostic(`${engine}: ${page.why.touch}`);
          await assert.rejects(page.touch('start', fingers), { message: `${engine}: ${page.why.touch}` });
        }
        const anyway = { anyway: !page.can.touch };
        await page.touch('start', fingers, anyway);
        await page.touch('move', [{ id: 1, x: 320, y: 230 }], anyway);
        await page.touch('end', [{ id: 0 }], anyway);
        await page.touch('end', [{ id: 1 }], anyway);
        await sleep(200);
        const seen = await page.eval('seen');
        const at = (type) =>
          [...new Set(seen.filter((e) => e.type === type).flatMap((e) => e.touches.map((p) => `${p.x},${p.y}`)))].sort();
        if (!page.can.touch) {
          assert.deepEqual(at('touchstart'), [], `${engine} delivers touch now: can.touch should be true`);
          assert.ok(seen.some((e) => e.type === 'pointerdown' && e.pointerType === 'mouse'), JSON.stringify(seen));
          return;
        }
        assert.deepEqual(at('touchstart'), ['100,100', '300,200'], JSON.stringify(seen));
        assert.deepEqual(at('touchmove'), ['320,230'], JSON.stringify(seen));
        // Each finger lifts where it is, in the order lifted.
        const ends = seen.filter((e) => e.type === 'touchend').map((e) => e.touches.map((p) => `${p.x},${p.y}`).join(' '));
        assert.deepEqual(ends, ['100,100', '320,230'], JSON.stringify(seen));
      });

      // Motion, a held click and a key after the locking click, on a page of
      // our own: all of it reaches the page where the engine can lock; where
      // it cannot, the reason it gives still holds (the click is lost).
      test('under pointer lock, a bare page sees what the automation sends', async () => {
        await page.goto(`${server.url}/input-probe.html?lock`);
        await page.click(480, 360, { holdMs: 120 });
        await page.waitFor('document.pointerLockElement !== null', 'the pointer locked');
        await sleep(200);
        await page.eval('seen.splice(0).length');
        await page.moveBy(4, 5);
        await page.moveBy(4, 5);
        await page.press();
        await sleep(120);
        await page.release();
        await page.key('down', 'KeyQ');
        await page.key('up', 'KeyQ');
        await sleep(200);
        const seen = await page.eval('seen');
        const types = seen.map((e) => e.type);
        const moved = seen.filter((e) => e.type === 'mousemove' && (e.dx || e.dy));
        assert.deepEqual(types.filter((t) => t.startsWith('key')), ['keydown', 'keyup'], 'keys under lock');
        if (page.can.pointerLock) {
          assert.deepEqual(
            moved.map((e) => [e.dx, e.dy]),
            [[4, 5], [4, 5]],
            `motion under lock: ${JSON.stringify(seen)}`,
          );
          for (const type of ['mousedown', 'mouseup', 'click'])
            assert.ok(types.includes(type), `no ${type} under lock: ${types.join(' ')}`);
        } else {
          assert.ok(
            !types.includes('mousedown') && !types.includes('mouseup'),
            `${engine} delivers clicks under pointer lock now: can.pointerLock should be true`,
          );
        }
      });
    });
});
