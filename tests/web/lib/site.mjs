// Where the web build's site and the screenshots are, and opening a page of
// it ready to be read.
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before, beforeEach, describe } from 'node:test';
import { launch, requestedEngines } from './driver.mjs';
import { PAGE_HELPERS } from './picture.mjs';
import { artDir, REPO } from './native.mjs';
import { serve } from '../../../scripts/lib/serve-site.mjs';

export const SITE = process.env.PLIMKO_WEB_SITE || join(REPO, 'build-web/site');
export const SCREENSHOTS = process.env.PLIMKO_WEB_SCREENSHOTS || join(REPO, 'build-web/screenshots');

if (!existsSync(join(SITE, 'index.html')))
  throw new Error(`no site in ${SITE}: run scripts/build-web first`);

// The site served for a test file, from before its first test, and with
// `art` a folder of the demo's images for the native runs, there at once;
// taken down after its tests. inEachEngine() brings the browsers.
export function useSite({ art = false } = {}) {
  const site = { art: art ? artDir() : undefined };
  before(async () => {
    site.server = await serve(SITE);
  });
  after(async () => {
    await site.server?.close();
    site.art?.remove();
  });
  return site;
}

// A test file's tests, declared once by `body` for each engine that
// PLIMKO_WEB_ENGINES names (lib/driver.mjs), the engines side by side and
// each engine's tests one after another, unless `pages` asks for a pool:
//
//   inEachEngine('the demo page', (e) => {
//     test('...', async (t) => { await e.page.goto(`${e.site.server.url}/index.html`); ... });
//   }, { art: true });
//
// e.engine is the engine's name, e.site the served site (as useSite), e.page
// its page, there from before the first test, at the default view at the
// start of each. With `pages: N`, e.withPage(fn) runs fn on the first free
// one of N pages (each a browser of its own) and the tests run N at once;
// a page's errors and console are all its tests', so a test reads what
// came after its start. Each engine's tests share `timeout` ms, so an engine
// that stops answering fails its own tests, not the run.
export function inEachEngine(title, body, { art = false, pages = 1, timeout = 180000 } = {}) {
  const site = useSite({ art });
  describe(title, { concurrency: true }, () => {
    for (const engine of requestedEngines())
      describe(engine, { concurrency: pages, timeout }, () => {
        const free = [];
        const waiting = [];
        const e = { engine, site, page: undefined, all: [] };
        e.withPage = async (fn) => {
          const page = free.pop() ?? (await new Promise((resolve) => waiting.push(resolve)));
          try {
            await page.view();
            return await fn(page);
          } finally {
            const next = waiting.shift();
            next ? next(page) : free.push(page);
          }
        };
        before(async () => {
          const launched = await Promise.allSettled(Array.from({ length: pages }, () => launch(engine)));
          e.all = launched.flatMap((r) => (r.status === 'fulfilled' ? [r.value] : []));
          const failed = launched.find((r) => r.status === 'rejected');
          if (failed) throw failed.reason;
          free.push(...e.all);
          e.page = e.all[0];
        });
        beforeEach(async () => {
          if (pages === 1) await e.page?.view();
        });
        after(async () => {
          await Promise.all(e.all.map((page) => page.close()));
        });
        body(e);
      });
  });
  return site;
}

// The address of a page of the site (index.html unless named) served with
// `source` run ahead of the page's own scripts, as a browser's own script
// would be; beside the page, so that what it loads is found.
let withScripts = 0;
export function withScript(site, source, page = 'index.html') {
  const html = readFileSync(join(SITE, page), 'utf8');
  const at = html.indexOf('<script');
  if (at < 0) throw new Error(`${page} has no script to go ahead of`);
  const path = `/with-script-${++withScripts}-${page}`;
  site.server.override(path, Buffer.from(html.slice(0, at) + `<script>${source}</script>\n` + html.slice(at)));
  return site.server.url + path;
}

export async function openRunning(page, url) {
  await page.goto(url);
  await running(page);
}

// Waits until the program has shown a few pictures; puts the test's helpers
// in the page.
export async function running(page) {
  try {
    await page.waitFor(
      `window.plimkoPage && plimkoPage.state === 'running' && plimkoPage.pictures >= 3`,
      'the program running',
    );
  } catch (error) {
    // Where the page stood: which step it never got past.
    const where = await page.eval(STANDING).catch((e) => `unknown (${e.message})`);
    error.message += `; the page: ${JSON.stringify(where)}`;
    throw error;
  }
  await page.eval(PAGE_HELPERS);
}

const STANDING = `({
  url: location.href,
  readyState: document.readyState,
  hidden: document.hidden,
  page: window.plimkoPage && { ...plimkoPage },
  worker: navigator.serviceWorker?.controller?.state ?? null,
  fetched: performance.getEntriesByType('resource').map((r) => r.name.split('/').pop() + ' ' + Math.round(r.duration)),
})`;

// Waits until the canvas has shown the same picture for `quietMs`; its hash.
export async function settled(page, quietMs = 400, timeoutMs = 15000) {
  const end = Date.now() + timeoutMs;
  let last = await page.eval('plimkoTest.hash()');
  let since = Date.now();
  while (Date.now() < end) {
    await new Promise((r) => setTimeout(r, 50));
    const now = await page.eval('plimkoTest.hash()');
    if (now !== last) [last, since] = [now, Date.now()];
    else if (Date.now() - since >= quietMs) return last;
  }
  throw new Error(`the picture kept changing for ${timeoutMs} ms`);
}

export async function keepScreenshot(page, name) {
  mkdirSync(SCREENSHOTS, { recursive: true });
  const bytes = await page.screenshot();
  writeFileSync(join(SCREENSHOTS, name), bytes);
  return bytes;
}

// Where the middle of picture pixel (x, y) is on the page, in CSS pixels:
// engines lay the picture out in places of their own.
export const pictureAt = (page, x, y) =>
  page.eval(`(() => {
    const r = document.getElementById('picture').getBoundingClientRect();
    return [r.left + ((${x} + 0.5) * r.width) / 320, r.top + ((${y} + 0.5) * r.height) / 240];
  })()`);

export const pageState = (page) => page.eval('({ ...plimkoPage })');

// What the page put in the console, its own and the browser's, and what it
// threw; without the warning that the tests' own reading of the canvas
// (plimkoTest.hash) brings.
export const consoleLines = (page) => [
  ...page.errors,
  ...page.console,
  ...page.log.filter((line) => !line.includes('willReadFrequently')),
];
