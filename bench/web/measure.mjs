// The web build's figures in each engine PLIMKO_WEB_ENGINES names (default
// all: tests/web/lib/driver.mjs), from scripts/measure-web:
//   - the bytes the demo page downloads (pages, js, wasm, art), once;
//   - the time from navigation to the first picture, over fresh page loads;
//   - CPU per animation frame of the demo standing and walking, beside
//     bare.html, a page that only puts a 320x240 image on a canvas each frame:
//     the page's main thread (DevTools' TaskDuration) and every Chromium
//     process together (/proc), the compositor and GPU work included.
//   Firefox and WebKitGTK, through the driver, the same but for the main
//   thread, which only DevTools gives: first picture over reloads in one
//   window, CPU of the browser's whole process tree (/proc).
//
//   node bench/web/measure.mjs SITE [SECONDS]    SECONDS per round, default 10
import { readdirSync, readFileSync, statSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { launch, requestedEngines, sleep, VIEW_HEIGHT, VIEW_WIDTH } from '../../tests/web/lib/driver.mjs';
import { launchChromium } from '../../tests/web/lib/engine-chromium.mjs';
import { serve } from '../../scripts/lib/serve-site.mjs';

const [site, secondsArg = '10'] = process.argv.slice(2);
if (!site) {
  console.error('usage: node bench/web/measure.mjs SITE [SECONDS]');
  process.exit(2);
}
const seconds = Number(secondsArg);
const here = dirname(fileURLToPath(import.meta.url));
const loads = 7;
const rounds = 3;
const engines = requestedEngines(process.env.PLIMKO_WEB_ENGINES || 'all');

const demoFiles = ['index.html', 'page.js', 'page.css', 'plimko.js', 'plimko.wasm', 'plimko1.png', 'plimko pic.png'];
const sizes = Object.fromEntries(demoFiles.map((f) => [f, statSync(join(site, f)).size]));
const kb = (bytes) => (bytes / 1000).toFixed(1);
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// CPU seconds used so far by each process under root (root included), by
// pid: { name, cpu }.
const ticksPerSecond = 100;  // USER_HZ on Linux
function treeCpu(root) {
  const names = new Map();
  const parents = new Map();
  const used = new Map();
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    let stat;
    try {
      stat = readFileSync(`/proc/${name}/stat`, 'utf8');
    } catch {
      continue;  // gone meanwhile
    }
    const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
    names.set(Number(name), stat.slice(stat.indexOf('(') + 1, stat.lastIndexOf(')')));
    parents.set(Number(name), Number(fields[1]));
    used.set(Number(name), (Number(fields[11]) + Number(fields[12])) / ticksPerSecond);
  }
  const tree = new Map();
  for (const [pid, cpu] of used)
    for (let p = pid; p > 1; p = parents.get(p) ?? 0)
      if (p === root) {
        tree.set(pid, { name: names.get(pid), cpu });
        break;
      }
  return tree;
}

// CPU seconds the tree used from `before` to `after` (treeCpu's), each
// process counted from where it was: one that ended meanwhile (the last
// page's renderer) takes nothing away. With byName, a Map of them by
// process name.
function cpuBetween(before, after, byName = null) {
  let total = 0;
  for (const [pid, { name, cpu }] of after) {
    const used = cpu - (before.get(pid)?.cpu ?? 0);
    total += used;
    byName?.set(name, (byName.get(name) ?? 0) + used);
  }
  return total;
}

const taskSeconds = async (page) => (await page.metrics()).TaskDuration;

const total = Object.values(sizes).reduce((a, b) => a + b, 0);
console.log(`demo page download: ${kb(total)} kB in all`);
for (const [f, size] of Object.entries(sizes)) console.log(`  ${f.padEnd(16)} ${kb(size).padStart(7)} kB`);

const server = await serve(site);
// Beside the site's pages, whose style and script it uses.
server.override('/bare.html', readFileSync(join(here, 'bare.html')));
try {
  for (const engine of engines) await (engine === 'chromium' ? chromium() : viaDriver(engine));
} finally {
  await server.close();
}

function printFirstPicture(firstPicture) {
  console.log(
    `navigation to first picture: median ${median(firstPicture).toFixed(0)} ms of ${loads} loads ` +
      `(${firstPicture.map((t) => t.toFixed(0)).join(', ')})`,
  );
}

async function chromium() {
const view = { width: VIEW_WIDTH, height: VIEW_HEIGHT };
const browser = await launchChromium(view);
console.log(`\n${(await browser.version()).replace('/', ' ')}:`);
// A tab in front at the tests' view, with the focus, as theirs.
const newPage = async () => {
  const page = await browser.newPage();
  await page.setViewport({ ...view, deviceScaleFactor: 1 });
  await page.emulateFocusedPage(true);
  return page;
};
const firstPictureAt = async (page) =>
  (await page.waitForFunction('plimkoPage.firstPictureAt', { polling: 50, timeout: 20000 })).jsonValue();
try {
  const firstPicture = [];
  for (let i = 0; i < loads; i += 1) {
    const page = await newPage();
    await page.goto(`${server.url}/index.html`);
    firstPicture.push(await firstPictureAt(page));
    await page.close();
  }

  // Per frame over `seconds`, after a second to settle.
  async function perFrame(path, during = async () => {}) {
    const page = await newPage();
    await page.goto(`${server.url}/${path}`);
    await firstPictureAt(page);
    await during(page);
    await sleep(1000);
    const pid = browser.process().pid;
    const before = [await page.evaluate('plimkoPage.frames'), await taskSeconds(page), treeCpu(pid)];
    await sleep(seconds * 1000);
    const after = [await page.evaluate('plimkoPage.frames'), await taskSeconds(page), treeCpu(pid)];
    await page.close();
    const frames = after[0] - before[0];
    return {
      frames,
      mainMs: ((after[1] - before[1]) * 1000) / frames,
      allMs: (cpuBetween(before[2], after[2]) * 1000) / frames,
    };
  }
  // Rounds alternate, so that whatever else the machine does falls on all
  // three alike; each figure is the median round.
  const runs = { bare: [], standing: [], walking: [] };
  for (let round = 0; round < rounds; round += 1) {
    runs.bare.push(await perFrame('bare.html'));
    runs.standing.push(await perFrame('index.html'));
    runs.walking.push(await perFrame('index.html', (page) => page.keyboard.down('ArrowRight')));
  }
  const mid = (list, key) => median(list.map((r) => r[key]));
  const bare = { mainMs: mid(runs.bare, 'mainMs'), allMs: mid(runs.bare, 'allMs') };

  printFirstPicture(firstPicture);
  console.log(`CPU per animation frame, median of ${rounds} rounds of ${seconds} s (main thread / all of Chromium):`);
  for (const [name, list] of Object.entries(runs)) {
    const [main, all] = [mid(list, 'mainMs'), mid(list, 'allMs')];
    const spread = (key) => list.map((r) => r[key].toFixed(2)).join(' ');
    console.log(
      `  ${name.padEnd(9)} ${main.toFixed(3)} ms / ${all.toFixed(2)} ms` +
        `  (×${(main / bare.mainMs).toFixed(2)} / ×${(all / bare.allMs).toFixed(2)} bare;` +
        ` rounds ${spread('mainMs')} / ${spread('allMs')})`,
    );
  }
} finally {
  await browser.close();
}
}

// One window of the engine, the pages in turn in it: a fresh load each
// time (a query the cache has not seen), the browser already running, as
// a fresh tab is in Chromium.
async function viaDriver(engine) {
  const page = await launch(engine);
  console.log(`\n${page.version}:`);
  try {
    let n = 0;
    const open = async (path) => {
      await page.goto(`${server.url}/${path}?load=${(n += 1)}`);
      return page.waitFor('plimkoPage.firstPictureAt', 'the first picture');
    };
    const firstPicture = [];
    for (let i = 0; i < loads; i += 1) firstPicture.push(await open('index.html'));

    async function perFrame(path, during = async () => {}) {
      await open(path);
      await during();
      await sleep(1000);
      const before = [await page.eval('plimkoPage.frames'), treeCpu(page.pid)];
      await sleep(seconds * 1000);
      const after = [await page.eval('plimkoPage.frames'), treeCpu(page.pid)];
      await during(true);
      const frames = after[0] - before[0];
      const byName = new Map();
      const allMs = (cpuBetween(before[1], after[1], byName) * 1000) / frames;
      const perProcess = [...byName].map(([name, cpu]) => [name, (cpu * 1000) / frames]);
      return { frames, allMs, perProcess };
    }
    const walk = (done) => page.key(done ? 'up' : 'down', 'ArrowRight');
    const runs = { bare: [], standing: [], walking: [] };
    for (let round = 0; round < rounds; round += 1) {
      runs.bare.push(await perFrame('bare.html'));
      runs.standing.push(await perFrame('index.html'));
      runs.walking.push(await perFrame('index.html', walk));
    }
    const mid = (list) => median(list.map((r) => r.allMs));
    printFirstPicture(firstPicture);
    console.log(`CPU per animation frame, median of ${rounds} rounds of ${seconds} s (the browser's process tree):`);
    for (const [name, list] of Object.entries(runs))
      console.log(
        `  ${name.padEnd(9)} ${mid(list).toFixed(2)} ms  (×${(mid(list) / mid(runs.bare)).toFixed(2)} bare;` +
          ` rounds ${list.map((r) => r.allMs.toFixed(2)).join(' ')}; frames ${list.map((r) => r.frames).join(' ')})`,
      );
    // Where it goes, by process, in the last round: what holds a page back.
    console.log('  by process, last round (ms per frame):');
    for (const [name, list] of Object.entries(runs))
      console.log(
        `    ${name.padEnd(9)} ` +
          list.at(-1).perProcess.filter(([, ms]) => ms >= 0.05).sort((a, b) => b[1] - a[1])
            .map(([p, ms]) => `${p} ${ms.toFixed(2)}`).join(', '),
      );
  } finally {
    await page.close();
  }
}
