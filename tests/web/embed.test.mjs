// The demo in a frame on a page of text from another site, embedded with
// the snippet docs/web.md gives: the picture shows before any click, the
// page says "Click to play" beside it, and the first click takes the mouse
// without ending the demo; the console stays clean.
import { before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { sleep } from './lib/browser.mjs';
import { REPO, runNative } from './lib/native.mjs';
import { decodePng } from './lib/png.mjs';
import { differences, readScaled } from './lib/picture.mjs';
import { keepScreenshot, useSite } from './lib/site.mjs';

const site = useSite({ art: true });
let start;
before(() => {
  start = runNative(site.art.dir, 2, ['ppm:0:first']);
});

// docs/web.md's snippet, pointed at the site under another name for the
// same server, so that the frame is of another site.
function snippet() {
  const docs = readFileSync(join(REPO, 'docs/web.md'), 'utf8');
  const found = docs.match(/```html\n(<iframe[\s\S]*?)```/);
  assert.ok(found, 'no <iframe> snippet in docs/web.md');
  const other = site.server.url.replace('127.0.0.1', 'localhost');
  return found[1].replace(/src="[^"]*"/, `src="${other}/index.html"`);
}

// A page of text with the demo in it, served beside the site.
function host(frame) {
  return `<!doctype html><html lang="en"><head><meta charset="utf-8"><title>A page</title>
<link rel="icon" href="data:,"></head>
<body style="margin: 8px; font: 16px sans-serif">
<p>Some text about the demo, and the demo itself:</p>
${frame}
<p>More text after it.</p></body></html>`;
}

const FACTS = `(() => {
  const box = (e) => { const r = e.getBoundingClientRect(); return { left: r.left, top: r.top, right: r.right, bottom: r.bottom }; };
  const hint = document.getElementById('hint');
  return { ...plimkoPage, focused: document.hasFocus(), fullScreen: !!document.fullscreenElement,
           picture: box(document.getElementById('picture')),
           hint: hint.hidden ? null : { text: hint.textContent, ...box(hint) } };
})()`;

// The host page in a new tab (a tablet's screen, touch only, when asked),
// and the demo's frame in it, running.
async function embedded(tablet = false) {
  site.server.override('/embedding.html', Buffer.from(host(snippet())));
  const page = await site.browser.newPage();
  if (tablet) await page.phone({ width: 1024, height: 768, ratio: 2 });
  await page.followFrames();
  await page.goto(`${site.server.url}/embedding.html`);
  const end = Date.now() + 10000;
  while (!page.frames.length && Date.now() < end) await sleep(50);
  const [frame] = page.frames;
  assert.ok(frame, 'no frame of another site');
  await frame.waitFor(
    `window.plimkoPage && plimkoPage.state === 'running' && plimkoPage.pictures >= 3`,
    'pictures in the frame before any click',
  );
  // Where the frame's content starts on the host page.
  const at = await page.eval(`(() => { const f = document.querySelector('iframe'), r = f.getBoundingClientRect();
    return { left: r.left + f.clientLeft, top: r.top + f.clientTop }; })()`);
  return { page, frame, at };
}

describe('the demo in a frame on another page', () => {
  test('shows before any click, says to click, and the first click takes the mouse', async () => {
    const { page, frame, at } = await embedded();
    const before = await frame.eval(FACTS);
    assert.equal(before.focused, false, 'the frame has the focus before any click');
    assert.ok(before.hint, 'nothing says to click');
    assert.equal(before.hint.text, 'Click to play');
    assert.ok(before.hint.top >= before.picture.bottom, 'the hint is over the picture');

    // The picture, pixel for pixel, where the frame puts it (scale 2, the
    // frame's edges right beside it).
    const shot = decodePng(await keepScreenshot(page, 'embedded.png'));
    const read = readScaled(shot, { left: Math.round(at.left + before.picture.left), top: Math.round(at.top + before.picture.top), scale: 2 });
    assert.deepEqual(read.problems.filter((p) => !p.includes('around the picture')), []);
    assert.equal(differences(read.picture, start.ppms.first), '');

    await page.click(at.left + (before.picture.left + before.picture.right) / 2, at.top + (before.picture.top + before.picture.bottom) / 2);
    await frame.waitFor('plimkoPage.pointerLocked', 'the pointer locked by the first click');
    await sleep(300);
    const taken = await frame.eval(FACTS);
    assert.equal(taken.state, 'running', 'the first click ended the demo');
    assert.equal(taken.focused, true);
    // Chromium gives a frame's pointer lock up as the frame goes full
    // screen: the click takes the mouse alone.
    assert.equal(taken.fullScreen, false, 'the frame went full screen and lost the mouse');
    assert.equal(taken.hint, null, '"Click to play" with the focus');
    assert.deepEqual([page.errors, frame.errors, page.console, frame.console, page.log, frame.log], [[], [], [], [], [], []]);
    await page.close();
  });

  test('on a tablet: "Tap to play", the first tap takes the whole screen, the next ends it', async () => {
    const { page, frame, at } = await embedded(true);
    const before = await frame.eval(FACTS);
    assert.equal(before.hint?.text, 'Tap to play');
    assert.ok(before.hint.top >= before.picture.bottom, 'the hint is over the picture');
    const x = at.left + (before.picture.left + before.picture.right) / 2;
    const y = at.top + (before.picture.top + before.picture.bottom) / 2;
    await page.tap(x, y);
    await frame.waitFor('document.fullscreenElement', 'the first tap to take the whole screen', 5000);
    await sleep(300);
    const taken = await frame.eval(FACTS);
    assert.equal(taken.state, 'running', 'the first tap ended the demo');
    assert.equal(taken.focused, true);
    await page.tap(x, y);
    await frame.waitFor(`plimkoPage.state === 'ended'`, 'the next tap to end the demo');
    assert.deepEqual([page.errors, frame.errors, page.console, frame.console, page.log, frame.log], [[], [], [], [], [], []]);
    await page.close();
  });
});
