// The demo page (index.html) in headless Chromium against the demo on the
// null window layer (native_frames): the picture pixel for pixel, the
// character's moves, the mouse under pointer lock, the end and the run
// again, one picture per frame, and nothing drawn while hidden.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';

import { sleep } from './lib/browser.mjs';
import { positions, runNative, SCAN } from './lib/native.mjs';
import { decodePng } from './lib/png.mjs';
import { differences, extractPicture } from './lib/picture.mjs';
import { keepScreenshot, openRunning, pageState, settled, useSite } from './lib/site.mjs';

const site = useSite({ art: true });
let start;

before(() => {
  start = runNative(site.art.dir, 2, ['ppm:0:first']);
});

async function demoPage() {
  const page = await site.browser.newPage();
  await openRunning(page, `${site.server.url}/index.html`);
  return page;
}

describe('the demo page', () => {
  test('its first picture is the native first picture, each pixel a 3x3 block', async () => {
    const page = await demoPage();
    const shot = await keepScreenshot(page, 'demo.png');
    const { picture, scale, problems } = extractPicture(decodePng(shot));
    assert.equal(scale, 3);
    assert.deepEqual(problems, []);
    assert.equal(differences(picture, start.ppms.first), '');
    assert.equal(await page.eval('plimkoTest.hash()'), start.hashes[0]);
    const facts = await pageState(page);
    assert.equal(typeof facts.firstPictureAt, 'number');
    assert.equal(facts.pointerLocked, false);
    await page.close();
  });

  // Each action's pictures, sampled at every animation frame, must come from
  // one native run of the same action, in its order, and end where it ends.
  // The browser's key presses land on frames the test cannot choose, so an
  // action may have several native runs (a jump after 0 to 3 steps of walk).
  const actions = [
    {
      name: 'walking right (ArrowRight held)',
      runs: [['key:205:0-400']],
      pictures: 401,
      async act(page) {
        await page.key('down', 'ArrowRight');
        await sleep(1000);
        await page.key('up', 'ArrowRight');
      },
      // Released at any time: the end is a walking picture, well under way.
      end: (index) => index >= 20,
    },
    {
      name: 'the in-place animation (ArrowUp tapped)',
      runs: [[`key:${SCAN.ArrowUp}:0-5`]],
      pictures: 150,
      async act(page) {
        await page.key('down', 'ArrowUp');
        await sleep(100);
        await page.key('up', 'ArrowUp');
      },
      end: (index, run) => run.hashes[index] === run.hashes[run.hashes.length - 1],
      seesEvery: true,
    },
    {
      name: 'the jump (ArrowRight + ArrowUp)',
      runs: [0, 1, 2, 3].map((lead) => [`key:205:0-${lead + 8}`, `key:200:${lead}-${lead + 8}`]),
      pictures: 150,
      async act(page) {
        await page.key('down', 'ArrowRight');
        await page.key('down', 'ArrowUp');
        await sleep(120);
        await page.key('up', 'ArrowUp');
        await page.key('up', 'ArrowRight');
      },
      end: (index, run) => run.hashes[index] === run.hashes[run.hashes.length - 1],
      seesEvery: true,
    },
  ];

  for (const action of actions)
    test(action.name, async () => {
      const runs = action.runs.map((items) => runNative(site.art.dir, action.pictures, items));
      const page = await demoPage();
      assert.equal(await settled(page), start.hashes[0], 'the start picture');
      await page.eval('plimkoTest.sample()');
      await action.act(page);
      const last = await settled(page, 600);
      const samples = await page.eval('plimkoTest.stop()');
      assert.ok(samples.some((h) => h !== start.hashes[0]), 'the picture never changed');

      const run = runs.find((r) => samples.every((h) => r.hashes.includes(h)));
      assert.ok(
        run,
        `pictures no native run shows: ${samples.filter((h) => !runs.some((r) => r.hashes.includes(h)))}` +
          ` of ${samples.length}; in runs: ${runs.map((r) => positions(samples, r.hashes).join(' ')).join(' | ')}`,
      );
      const order = positions(samples, run.hashes);
      assert.ok(!order.includes(-1), `pictures out of the native order: ${order.join(' ')}`);
      assert.equal(samples[samples.length - 1], last);
      const end = order[order.length - 1];
      assert.ok(action.end(end, run), `ended at native picture ${end}: ${order.join(' ')}`);
      if (action.seesEvery) {
        // Each of these pictures stays up for 4 frames: sampling each frame
        // sees every one, unless the page skips some.
        const native = [...new Set(run.hashes.slice(order[0], end + 1))];
        const missed = native.filter((h) => !samples.includes(h) && h !== start.hashes[0]);
        assert.deepEqual(missed, [], `native pictures the page never showed (${order.join(' ')})`);
      }
      await page.close();
    });

  test('the mouse: the first click takes it, motion moves the dot, the next click ends it', async () => {
    const page = await demoPage();
    await page.click(480, 360);
    await page.waitFor('plimkoPage.pointerLocked', 'the pointer locked');
    const { pictures } = await pageState(page);
    await sleep(300);
    const facts = await pageState(page);
    assert.equal(facts.state, 'running', 'the first click ended the demo');
    assert.ok(facts.pictures > pictures + 5, 'pictures stopped after the first click');
    assert.equal(await settled(page), start.hashes[0], 'the click moved the dot');

    // 40 and 50 device pixels at 3 device pixels a picture pixel: 13 and 16,
    // only when the remainders carry from one event to the next.
    for (let i = 1; i <= 10; ++i) await page.mouse('mouseMoved', 480 + 4 * i, 360 + 5 * i);
    const moved = runNative(site.art.dir, 3, ['move:1:13,16']);
    assert.equal(await settled(page), moved.hashes[2], 'the dot is not at (13,16)');
    await keepScreenshot(page, 'demo-dot.png');

    // The browser's Escape gives the pointer back; the next click takes it
    // again without ending the demo.
    await page.key('down', 'Escape');
    await page.key('up', 'Escape');
    await page.waitFor('!plimkoPage.pointerLocked', 'the pointer given back');
    await page.click(500, 400);
    await page.waitFor('plimkoPage.pointerLocked', 'the pointer locked again');
    await sleep(300);
    assert.equal((await pageState(page)).state, 'running', 'the click after Escape ended it');

    await page.click(500, 400);
    await page.waitFor(`plimkoPage.state === 'ended'`, 'the demo to end');
    const text = await page.eval('document.body.innerText');
    assert.match(text, /The demo has ended\./);
    const ended = await pageState(page);
    assert.equal(ended.pointerLocked, false, 'the pointer kept after the end');
    await sleep(300);
    assert.equal((await pageState(page)).pictures, ended.pictures, 'drawing after the end');
    await keepScreenshot(page, 'demo-ended.png');

    const box = await page.eval(`(() => {
      const b = document.getElementById('again');
      const r = b && b.getBoundingClientRect();
      return r && r.width > 0 ? { x: r.x + r.width / 2, y: r.y + r.height / 2 } : null;
    })()`);
    assert.ok(box, 'no visible button#again');
    await page.click(box.x, box.y);
    await page.waitFor(
      `plimkoPage.state === 'running' && plimkoPage.pictures > ${ended.pictures}`,
      'the demo running again',
    );
    assert.equal(await settled(page), start.hashes[0], 'run again does not start afresh');
    assert.doesNotMatch(await page.eval('document.body.innerText'), /The demo has ended\./);
    await page.close();
  });

  test('at most one picture per frame, and one each frame while walking', async () => {
    const page = await demoPage();
    const count = async (ms) => {
      const a = await pageState(page);
      await sleep(ms);
      const b = await pageState(page);
      return { frames: b.frames - a.frames, pictures: b.pictures - a.pictures };
    };
    const idle = await count(1000);
    assert.ok(idle.frames >= 30, `only ${idle.frames} frames in a second`);
    assert.ok(idle.pictures <= idle.frames + 1, `idle: ${JSON.stringify(idle)}`);

    await page.key('down', 'ArrowRight');
    await sleep(200);
    const walking = await count(1000);
    await page.key('up', 'ArrowRight');
    assert.ok(walking.pictures <= walking.frames + 1, `walking: ${JSON.stringify(walking)}`);
    assert.ok(walking.pictures >= walking.frames * 0.9, `walking: ${JSON.stringify(walking)}`);
    await page.close();
  });

  test('a browser without WebAssembly gets one line saying so', async () => {
    const page = await site.browser.newPage();
    await page.send('Page.addScriptToEvaluateOnNewDocument', { source: 'delete window.WebAssembly;' });
    await page.goto(`${site.server.url}/index.html`);
    const shown = await page.eval(`(() => {
      const line = document.getElementById('no-wasm');
      return { line: line && !line.hidden ? line.textContent : null,
               canvas: !document.getElementById('picture').hidden, state: plimkoPage.state };
    })()`);
    assert.deepEqual(shown, { line: 'This demo needs a browser with WebAssembly.', canvas: false, state: 'failed' });
    await page.close();
  });

  test('a hidden page draws nothing, and draws again when shown', async () => {
    const page = await demoPage();
    await page.hide();
    await page.waitFor('document.hidden', 'the page hidden', 5000);
    // A picture that was waiting for a frame as the page hid is still put
    // once the wait gives up (250 ms, web_present.cpp), and a hidden page's
    // timers may run up to a second late.
    await sleep(1200);
    const hidden = await pageState(page);
    await sleep(1000);
    assert.equal((await pageState(page)).pictures, hidden.pictures, 'pictures while hidden');
    await page.show();
    await page.waitFor('!document.hidden', 'the page shown', 5000);
    await page.waitFor(`plimkoPage.pictures > ${hidden.pictures + 10}`, 'pictures once shown');
    await page.close();
  });
});
