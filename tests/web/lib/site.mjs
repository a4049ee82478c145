// Where the web build's site and the screenshots are, and opening a page of
// it ready to be read.
import { existsSync, mkdirSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { after, before } from 'node:test';
import { Browser } from './browser.mjs';
import { PAGE_HELPERS } from './picture.mjs';
import { artDir, REPO } from './native.mjs';
import { serve } from '../../../scripts/lib/serve-site.mjs';

export const SITE = process.env.PLIMKO_WEB_SITE || join(REPO, 'build-web/site');
export const SCREENSHOTS = process.env.PLIMKO_WEB_SCREENSHOTS || join(REPO, 'build-web/screenshots');

if (!existsSync(join(SITE, 'index.html')))
  throw new Error(`no site in ${SITE}: run scripts/build-web first`);

// A test file's fixture, taken down after its tests: with `art`, a folder of
// the demo's images for the native runs, there at once; the site served and
// a browser, there from before the first test.
export function useSite({ art = false } = {}) {
  const site = { art: art ? artDir() : undefined };
  before(async () => {
    site.server = await serve(SITE);
    site.browser = await Browser.launch();
  });
  after(async () => {
    await site.browser?.close();
    await site.server?.close();
    site.art?.remove();
  });
  return site;
}

// Loads the page and waits until the program has shown a few pictures.
export async function openRunning(page, url) {
  await page.goto(url);
  await running(page);
}

// Waits until the program has shown a few pictures; puts the test's helpers
// in the page.
export async function running(page) {
  await page.waitFor(
    `window.plimkoPage && plimkoPage.state === 'running' && plimkoPage.pictures >= 3`,
    'the program running',
  );
  await page.eval(PAGE_HELPERS);
}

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

export const pageState = (page) => page.eval('({ ...plimkoPage })');

// What the page put in the console, its own and the browser's, and what it
// threw; without the warning that the tests' own reading of the canvas
// (plimkoTest.hash) brings.
export const consoleLines = (page) => [
  ...page.errors,
  ...page.console,
  ...page.log.filter((line) => !line.includes('willReadFrequently')),
];
