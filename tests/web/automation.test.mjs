// What each engine's automation delivers to a page with no plimko code
// (pages/input-probe.html logs every event it sees), in each engine
// PLIMKO_WEB_ENGINES names: where the driver says an engine cannot
// (page.can, lib/driver.mjs), the reason it gives still holds, and these
// fail once the engine can do what its page.can denies.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';

import { sleep } from './lib/driver.mjs';
import { REPO } from './lib/native.mjs';
import { inEachEngine } from './lib/site.mjs';

const PROBE = readFileSync(join(REPO, 'tests/web/pages/input-probe.html'));

// The probe page's address on the site, with `query`.
function probe(site, query = '') {
  site.server.override('/input-probe.html', PROBE);
  return `${site.server.url}/input-probe.html${query}`;
}

inEachEngine('what the automation delivers', (e) => {
  // Two fingers, one moving: touch events where the engine can touch;
  // where it cannot, its reason still holds (the page sees a mouse).
  test('touch reaches a bare page as touch', async (t) => {
    const { page, engine } = e;
    await page.goto(probe(e.site));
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
    const { page, engine } = e;
    await page.goto(probe(e.site, '?lock'));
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

  // Out of full screen: leaving full screen under the lock would end
  // Firefox (its page.why.escape).
  test('Escape gives a locked pointer back', async (t) => {
    const { page, engine } = e;
    await page.goto(probe(e.site, '?lock'));
    await page.click(480, 360, { holdMs: 120 });
    await page.waitFor('document.pointerLockElement !== null', 'the pointer locked');
    await sleep(200);
    await page.key('down', 'Escape');
    await page.key('up', 'Escape');
    if (page.can.escape) {
      await page.waitFor('document.pointerLockElement === null', 'the pointer given back', 5000);
      return;
    }
    t.diagnostic(`${engine}: ${page.why.escape}`);
    await sleep(1000);
    assert.equal(
      await page.eval('document.pointerLockElement !== null'),
      true,
      `${engine} gives the pointer back on Escape now: can.escape should be true`,
    );
    // It was sent, and reached the page as a key the page could read.
    const seen = await page.eval('seen');
    assert.ok(seen.some((e) => e.type === 'keyup' && e.code === 'Escape'), `no Escape: ${JSON.stringify(seen)}`);
  });

  test('a middle click reaches a bare page as button 1', async (t) => {
    const { page, engine } = e;
    await page.goto(probe(e.site));
    await page.move(300, 200);
    await page.press('middle');
    await sleep(100);
    await page.release('middle');
    await sleep(200);
    const seen = await page.eval('seen');
    const buttons = seen
      .filter((e) => e.type === 'mousedown' || e.type === 'mouseup')
      .map((e) => `${e.type} ${e.button}`);
    if (page.can.buttons) {
      assert.deepEqual(buttons, ['mousedown 1', 'mouseup 1'], JSON.stringify(seen));
      return;
    }
    t.diagnostic(`${engine}: ${page.why.buttons}`);
    assert.deepEqual(
      buttons,
      ['mousedown 1', 'mouseup 0'],
      `${engine} releases the middle button as itself now: can.buttons should be true: ${JSON.stringify(seen)}`,
    );
    // The middle button stays down after its release.
    assert.equal(seen.findLast((e) => e.type === 'mouseup').buttons & 4, 4, JSON.stringify(seen));
  });
});

