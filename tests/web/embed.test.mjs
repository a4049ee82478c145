// The demo in a frame on a page of text from another site, embedded with
// the snippet docs/web.md gives, in each engine: the picture shows before
// any click, the page says "Click to play" beside it, the first click takes
// the mouse without ending the demo and the keys then go to the demo; the
// console stays clean. On a tablet the first tap takes the whole screen.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { sleep } from './lib/driver.mjs';
import { REPO, runNative } from './lib/native.mjs';
import { differences, HEIGHT, PAGE_HELPERS, readScaled, readScreenshot } from './lib/picture.mjs';
import { consoleLines, inEachEngine, keepScreenshot, settled } from './lib/site.mjs';

// docs/web.md's snippet, pointed at the site under another name for the
// same server, so that the frame is of another site.
function snippet(site) {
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
  return { ...plimkoPage, focused: document.hasFocus(), fullScreen: !!document.fullscreenElement, height: innerHeight,
           picture: box(document.getElementById('picture')),
           hint: hint.hidden ? null : { text: hint.textContent, ...box(hint) } };
})()`;

// What the host page knows of its frame: where the frame's content starts
// and how big it is, and whether it has the focus (a frame can have it
// only while the host page has it).
const OUTSIDE = `(() => { const f = document.querySelector('iframe'), r = f.getBoundingClientRect();
  return { left: r.left + f.clientLeft, top: r.top + f.clientTop, width: f.clientWidth, height: f.clientHeight,
           focused: document.hasFocus() && document.activeElement === f }; })()`;

let native;
const first = (site) => (native ??= runNative(site.art.dir, 2, ['ppm:0:first'])).ppms.first;

inEachEngine(
  'the demo in a frame on another page',
  (e) => {
    // The host page, and where the frame's content is on it; the frame
    // running, where it can be reached before any click.
    async function embedded() {
      e.site.server.override('/embedding.html', Buffer.from(host(snippet(e.site))));
      await e.page.goto(`${e.site.server.url}/embedding.html`);
      const at = await e.page.eval(OUTSIDE);
      if (!e.page.can.frame) return { at };
      const frame = await e.page.frame('iframe');
      await frame.waitFor(
        `window.plimkoPage && plimkoPage.state === 'running' && plimkoPage.pictures >= 3`,
        'pictures in the frame before any click',
      );
      return { frame, at };
    }

    // The picture in a screenshot of the page at scale 2, pixel for pixel,
    // at `top` in the frame (the frame's edges right beside it): the
    // differences, '' when none.
    const pictureAt = (shot, at, top) => {
      const read = readScaled(shot, { left: Math.round(at.left), top: Math.round(at.top + top), scale: 2 });
      const problems = read.problems.filter((p) => !p.includes('around the picture'));
      return problems.length ? problems.join('; ') : differences(read.picture, first(e.site));
    };

    test('shows before any click, says to click, the first click takes the mouse and the keys', async (t) => {
      const { page } = e;
      const { frame, at } = await embedded();
      assert.equal(at.width, 640, 'the frame is not 640 wide: the picture is not at scale 2');
      let picture;
      if (frame) {
        const before = await frame.eval(FACTS);
        assert.equal(before.focused, false, 'the frame has the focus before any click');
        assert.ok(before.hint, 'nothing says to click');
        assert.equal(before.hint.text, 'Click to play');
        assert.ok(before.hint.top >= before.picture.bottom, 'the hint is over the picture');
        assert.ok(before.hint.bottom <= before.height, `the hint hangs below the frame: ${before.hint.bottom}`);
        picture = before.picture;
        // Where the frame puts it.
        const shot = readScreenshot(await keepScreenshot(page, `embedded-${e.engine}.png`));
        assert.equal(pictureAt(shot, at, before.picture.top), '');
      } else {
        // Reaching the frame would give it the focus: the picture is looked
        // for in the frame's place on the page, as it shows once the demo
        // runs, at scale 2 across the frame's whole width, and something is
        // written on the line under it.
        t.diagnostic(`${e.engine}: the frame read from the host page and its screenshot: ${page.why.frame}`);
        assert.equal((await page.eval(OUTSIDE)).focused, false, 'the frame has the focus before any click');
        let found;
        const end = Date.now() + 20000;
        while (!found) {
          const shot = readScreenshot(await keepScreenshot(page, `embedded-${e.engine}.png`));
          const top = [...Array(at.height - 2 * HEIGHT + 1).keys()].find((y) => pictureAt(shot, at, y) === '');
          if (top !== undefined) found = { shot, top };
          else if (Date.now() > end)
            assert.fail(`no picture at scale 2 in the frame; in its middle: ${pictureAt(shot, at, (at.height - 2 * HEIGHT) >> 1)}`);
          else await sleep(200);
        }
        const { shot, top } = found;
        const below = [];
        for (let y = Math.round(at.top + top + 2 * HEIGHT); y < Math.round(at.top + at.height); ++y)
          for (let x = Math.round(at.left); x < Math.round(at.left + at.width); ++x) below.push(shot.pixels[y * shot.width + x]);
        assert.ok(below.some((p) => p !== 0), 'nothing written under the picture');
        picture = { left: 0, top, right: at.width, bottom: top + 2 * HEIGHT };
      }

      const [x, y] = [at.left + (picture.left + picture.right) / 2, at.top + (picture.top + picture.bottom) / 2];
      await page.click(x, y);
      const taken = await (async () => {
        if (frame) {
          await frame.waitFor('plimkoPage.pointerLocked', 'the pointer locked by the first click');
          await sleep(300);
          return frame.eval(FACTS);
        }
        // Once the click has given the frame the focus, reaching it changes
        // nothing the test reads.
        await page.waitFor(`(${OUTSIDE}).focused`, 'the frame to have the focus after the click', 5000);
        const late = await page.frame('iframe', { anyway: true });
        await late.waitFor('plimkoPage.pointerLocked', 'the pointer locked by the first click');
        await sleep(300);
        return { ...(await late.eval(FACTS)), late };
      })();
      assert.equal(taken.state, 'running', 'the first click ended the demo');
      assert.equal(taken.focused, true);
      // Chromium gives a frame's pointer lock up as the frame goes full
      // screen: the click takes the mouse alone.
      assert.equal(taken.fullScreen, false, 'the frame went full screen and lost the mouse');
      assert.equal(taken.hint, null, '"Click to play" with the focus');

      // The keys go to the demo now: ArrowRight walks.
      const demo = frame ?? taken.late;
      await demo.eval(PAGE_HELPERS);
      const still = await settled(demo);
      await page.key('down', 'ArrowRight');
      await sleep(300);
      await page.key('up', 'ArrowRight');
      assert.notEqual(await settled(demo), still, 'ArrowRight did not walk');
      assert.equal(await demo.eval('plimkoPage.state'), 'running');

      // The tests' own reading of the canvas aside (consoleLines).
      if (page.can.console) assert.deepEqual([consoleLines(page), consoleLines(frame)], [[], []]);
      else t.diagnostic(`${e.engine}: the consoles are not read: ${page.why.console}`);
    });

    test('on a tablet: "Tap to play", the first tap takes the whole screen, the next ends it', async (t) => {
      const { page } = e;
      for (const what of ['touch', 'frame'])
        if (!page.can[what]) return t.skip(`${e.engine}: ${page.why[what]}`);
      // Where the engine emulates no phone, a desktop page of a tablet's size
      // with touch: the page's primary pointer is the mouse, so until a
      // touch comes it says "Click to play".
      if (!page.can.phone) t.diagnostic(`${e.engine}: a desktop page of a tablet's size with touch: ${page.why.phone}`);
      await page.view({ width: 1024, height: 768, ratio: 2, phone: page.can.phone });
      const { frame, at } = await embedded();
      const before = await frame.eval(FACTS);
      assert.equal(before.hint?.text, page.can.phone ? 'Tap to play' : 'Click to play');
      assert.ok(before.hint.top >= before.picture.bottom, 'the hint is over the picture');
      // At ratio 2 the 640x512 frame has 32 CSS pixels under a centred
      // picture of scale 4, half of them below it: the line must still fit.
      assert.ok(before.hint.bottom <= before.height, `the hint hangs below the frame: ${before.hint.bottom}`);
      const x = at.left + (before.picture.left + before.picture.right) / 2;
      const y = at.top + (before.picture.top + before.picture.bottom) / 2;
      const tap = async () => {
        await page.touch('start', [{ x, y }]);
        await sleep(60);
        await page.touch('end', [{}]);
      };
      await tap();
      await frame.waitFor('!!document.fullscreenElement', 'the first tap to take the whole screen', 5000);
      await sleep(300);
      const taken = await frame.eval(FACTS);
      assert.equal(taken.state, 'running', 'the first tap ended the demo');
      assert.equal(taken.focused, true);
      await tap();
      await frame.waitFor(`plimkoPage.state === 'ended'`, 'the next tap to end the demo');
      // The tests' own reading of the canvas aside (consoleLines): the page's
      // log keeps what its earlier tests brought.
      if (page.can.console) assert.deepEqual([consoleLines(page), consoleLines(frame)], [[], []]);
      else t.diagnostic(`${e.engine}: the consoles are not read: ${page.why.console}`);
    });
  },
  { art: true },
);
