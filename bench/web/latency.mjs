// From a press to the picture in each browser engine PLIMKO_WEB_ENGINES
// names (default all), for scripts/measure-latency: the demo page and
// latency-bare.html (the least a page can do: note the input, move a
// rectangle at the next animation frame) take turns, round after round.
//
// Each page is served with a script ahead of its own (as the browser tests'
// withScript does), the same in every engine, which takes pointer lock away
// (WebKitGTK's automation cannot move a locked pointer; the dot then goes
// under the pointer after the first click) and notes, on the page's clock
// read as the wall clock (performance.timeOrigin + performance.now()):
//   - the input's arrival (its event's timeStamp, in a capture listener);
//   - the first putImageData, after the input, that changes a pixel of the
//     picture: the put's rows compared with the canvas as it was before the
//     input;
//   - the animation frame after that put: by then the engine has composited
//     the frame the put was in (when exactly in between, no page can see).
// The input's injection is taken in node just before the automation's
// command is sent (DevTools, WebDriver BiDi or classic WebDriver), on the
// same wall clock, which the page's may be off by a millisecond or two
// (Firefox's timeOrigin once was 1.4 ms behind): after
// each load 20 round trips give the page's offset from node's (the
// shortest trip's middle, within half of it), taken off. So the figures run
// from the injection, the automation's own transport included, to the put;
// the compositor's work after it and any scan-out are not in them.
//
// Each input comes once the picture has stood still for 100 ms, after a
// further wait drawn at random over a refresh period; Right is let go once
// the change showed; the mouse moves 8 CSS pixels over the picture, right
// and left in turn.
//
//   node bench/web/latency.mjs SITE OUT_DIR [ROUNDS [INPUTS_PER_ROUND]]
//
// With PLIMKO_LATENCY_DESYNCHRONIZED=1 the demo page is measured a third
// time with the canvas's 2D context asked for as { desynchronized: true }
// (page plimko-desync), the engine's answer (getContextAttributes) printed.
//
// Writes OUT_DIR/ENGINE-PAGE-WHAT.rN (WHAT: put, frame, event) with
// "key_ms V" and "mouse_ms V" lines and key_missed / mouse_missed counts,
// and prints the clock check and a summary per engine.
import { mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { performance } from 'node:perf_hooks';

import { launch, requestedEngines, sleep } from '../../tests/web/lib/driver.mjs';
import { serve } from '../../scripts/lib/serve-site.mjs';

const [site, out, roundsArg = '3', perRoundArg = '20'] = process.argv.slice(2);
if (!site || !out) {
  console.error('usage: node bench/web/latency.mjs SITE OUT_DIR [ROUNDS [INPUTS_PER_ROUND]]');
  process.exit(2);
}
const rounds = Number(roundsArg);
const perRound = Number(perRoundArg);
if (!(Number.isInteger(rounds) && rounds > 0 && Number.isInteger(perRound) && perRound > 0)) {
  console.error('bench/web/latency.mjs: ROUNDS and INPUTS_PER_ROUND are counts');
  process.exit(2);
}
const here = dirname(fileURLToPath(import.meta.url));
const engines = requestedEngines(process.env.PLIMKO_WEB_ENGINES || 'all');
const period = 1000 / 60;
const giveUpMs = 1000;
const now = () => performance.timeOrigin + performance.now();
mkdirSync(out, { recursive: true });

// The page's side; its value is true once installed.
const INSTRUMENT = `delete Element.prototype.requestPointerLock;
(() => {
  if (window.latency) return true;
  const canvas = document.getElementById("picture");
  const clock = () => performance.timeOrigin + performance.now();
  const L = (window.latency = { armed: false, event: 0, put: 0, frame: 0, before: null });
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function (image, dx, dy, ...dirty) {
    put.call(this, image, dx, dy, ...dirty);
    if (!L.armed || L.put || this.canvas !== canvas) return;
    const t = clock();
    const [sx = 0, sy = 0, sw = image.width, sh = image.height] = dirty;
    const data = new Uint32Array(image.data.buffer, image.data.byteOffset, image.width * image.height);
    const width = canvas.width;
    for (let y = Math.max(0, sy); y < Math.min(image.height, sy + sh); ++y)
      for (let x = Math.max(0, sx); x < Math.min(image.width, sx + sw); ++x)
        if (data[y * image.width + x] !== L.before[(y + dy) * width + x + dx]) {
          L.put = t;
          requestAnimationFrame(() => (L.frame = clock()));
          return;
        }
  };
  const arrived = (e) => {
    if (L.armed && !L.event) L.event = performance.timeOrigin + e.timeStamp;
  };
  addEventListener("keydown", arrived, true);
  addEventListener("mousemove", arrived, true);
  L.arm = () => {
    const pixels = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
    L.before = new Uint32Array(pixels.data.buffer);
    L.event = L.put = L.frame = 0;
    L.armed = true;
    return true;
  };
  L.take = () => {
    L.armed = L.put === 0;
    return [L.event, L.put, L.frame];
  };
  return true;
})()`;

const DESYNCHRONIZED = `(() => {
  const get = HTMLCanvasElement.prototype.getContext;
  HTMLCanvasElement.prototype.getContext = function (type, options) {
    return get.call(this, type, type === "2d" ? { ...options, desynchronized: true } : options);
  };
})();`;

const server = await serve(site);
// The page's HTML with a script ahead of its own, served at `path`.
function ahead(path, html, source) {
  const at = html.indexOf('<script');
  if (at < 0) throw new Error(`${path}: no script to go ahead of`);
  server.override(`/${path}`, Buffer.from(html.slice(0, at) + `<script>${source}</script>\n` + html.slice(at)));
  return path;
}
const demo = readFileSync(join(site, 'index.html'), 'utf8');
const pages = {
  plimko: ahead('latency-demo.html', demo, INSTRUMENT),
  bare: ahead('latency-bare.html', readFileSync(join(here, 'latency-bare.html'), 'utf8'), INSTRUMENT),
};
if (process.env.PLIMKO_LATENCY_DESYNCHRONIZED === '1')
  pages['plimko-desync'] = ahead('latency-desync.html', demo, DESYNCHRONIZED + INSTRUMENT);
try {
  for (const engine of engines) await measureEngine(engine);
} finally {
  await server.close();
}

function quantile(values, q) {
  const s = [...values].sort((a, b) => a - b);
  if (!s.length) return NaN;
  const p = q * (s.length - 1);
  const lo = Math.floor(p);
  const hi = Math.min(lo + 1, s.length - 1);
  return s[lo] + (s[hi] - s[lo]) * (p - lo);
}

async function measureEngine(engine) {
  const page = await launch(engine);
  console.log(`${page.version}:`);
  let loads = 0;
  const all = {};
  try {
    for (let round = 1; round <= rounds; round += 1)
      for (const [name, path] of Object.entries(pages)) {
        await page.goto(`${server.url}/${path}?load=${(loads += 1)}`);
        await page.waitFor('plimkoPage.firstPictureAt', 'the first picture');
        const offset = await clockOffset(page, round === 1 && name === 'plimko');
        if (round === 1 && name === 'plimko-desync')
          console.log(`  desynchronized: ${await page.eval(
            'document.getElementById("picture").getContext("2d").getContextAttributes().desynchronized')}`);
        // The first click takes the mouse (and, in Firefox, full screen).
        await page.click(480, 360, { holdMs: 120 });
        await sleep(500);
        const box = await page.eval(
          '(() => { const b = document.getElementById("picture").getBoundingClientRect();' +
            ' return [b.left + b.width / 2, b.top + b.height / 2]; })()',
        );
        await page.move(Math.round(box[0]), Math.round(box[1]));
        const samples = { key: { put: [], frame: [], event: [] }, mouse: { put: [], frame: [], event: [] } };
        const missed = { key: 0, mouse: 0 };
        let side = 1;
        for (let i = 0; i < perRound; i += 1)
          for (const what of ['key', 'mouse']) {
            const inject =
              what === 'key'
                ? () => page.key('down', 'ArrowRight')
                : () => page.move(Math.round(box[0] + (side > 0 ? 8 : 0)), Math.round(box[1]));
            const got = await once(page, inject, offset);
            if (what === 'key') await page.key('up', 'ArrowRight');
            else side = -side;
            if (!got) {
              missed[what] += 1;
              continue;
            }
            for (const k of ['put', 'frame', 'event']) samples[what][k].push(got[k]);
          }
        for (const k of ['put', 'frame', 'event']) {
          const lines = [
            ...samples.key[k].map((v) => `key_ms ${v.toFixed(2)}`),
            ...samples.mouse[k].map((v) => `mouse_ms ${v.toFixed(2)}`),
            `key_missed ${missed.key}`,
            `mouse_missed ${missed.mouse}`,
          ];
          writeFileSync(join(out, `${engine}-${name}-${k}.r${round}`), lines.join('\n') + '\n');
          for (const what of ['key', 'mouse']) ((all[`${name} ${what} ${k}`] ??= []).push(...samples[what][k]));
        }
        const frames = await page.eval('plimkoPage.pictures');
        console.log(`  round ${round} ${name}: missed ${missed.key} / ${missed.mouse}, ${frames} pictures`);
      }
  } finally {
    await page.close();
  }
  for (const [key, values] of Object.entries(all))
    console.log(
      `  ${key.padEnd(20)} median ${quantile(values, 0.5).toFixed(1)} 95th ${quantile(values, 0.95).toFixed(1)} ms` +
        ` (${values.length})`,
    );
}

// One input, once the picture stood still: { event, put, frame } in ms
// from the injection, or null when no change showed in time.
async function once(page, inject, offset) {
  for (;;) {
    await page.eval('latency.arm()');
    await sleep(100 + Math.random() * period);
    const [, put] = await page.eval('latency.take()');
    if (!put) break;  // still; take() left it armed
  }
  const sent = now() + offset;  // on the page's clock
  await inject();
  const end = sent + giveUpMs;
  for (;;) {
    const [event, put, frame] = await page.eval('latency.take()');
    if (put && frame) return { event: event - sent, put: put - sent, frame: frame - sent };
    if (now() + offset > end) {
      await page.eval('latency.armed = false');
      return null;
    }
    await sleep(10);
  }
}

// The page's clock minus node's, from the shortest of 20 round trips: the
// page's reading is taken to be at the trip's middle, so the offset is good
// to half that trip. Printed with the spread of all trips' when `say`.
async function clockOffset(page, say) {
  const trips = [];
  for (let i = 0; i < 20; i += 1) {
    const before = now();
    const there = await page.eval('performance.timeOrigin + performance.now()');
    const after = now();
    trips.push({ offset: there - (before + after) / 2, trip: after - before });
  }
  const best = trips.reduce((a, b) => (b.trip < a.trip ? b : a));
  if (say)
    console.log(
      `  clock: the page's minus node's ${best.offset.toFixed(2)} ms, ±${(best.trip / 2).toFixed(2)} ` +
        `(the shortest of 20 round trips; all of them ${quantile(trips.map((t) => t.offset), 0).toFixed(2)} ` +
        `to ${quantile(trips.map((t) => t.offset), 1).toFixed(2)})`,
    );
  return best.offset;
}
