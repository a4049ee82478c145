// The site as an installable web app: each page an app of its own that
// Chromium finds installable, with the project's icon; after one visit the
// demo and the viewer open with the server stopped, and art replaced beside
// the page shows while the network is there; an installed app's window
// (iOS's home-screen app, a display of standalone) is not made full screen;
// a demo in a frame on another page keeps no worker.
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import pngjs from 'pngjs';

import { requestedEngines, sleep, VIEW_HEIGHT, VIEW_WIDTH } from './lib/driver.mjs';
import { launchChromium } from './lib/engine-chromium.mjs';
import { REPO } from './lib/native.mjs';
import { inEachEngine, openRunning, pictureAt, running, settled, SITE, useSite, withScript } from './lib/site.mjs';
import { serve } from '../../scripts/lib/serve-site.mjs';

const PAGES = [
  { page: 'index.html', manifest: 'demo.webmanifest', name: 'plimko' },
  { page: 'sheet.html', manifest: 'sheet.webmanifest', name: 'plimko-sheet' },
];

// The project's icon, 16 pixels; the app's are it scaled by whole numbers.
const ICON = pngjs.PNG.sync.read(readFileSync(join(REPO, 'assets/icons/plimko-16.png')));
function iconProblem(bytes, size) {
  const png = pngjs.PNG.sync.read(bytes);
  if (png.width !== size || png.height !== size) return `${png.width}x${png.height}, not ${size}x${size}`;
  const k = size / 16;
  for (let y = 0; y < size; ++y)
    for (let x = 0; x < size; ++x)
      for (let c = 0; c < 4; ++c)
        if (png.data[4 * (y * size + x) + c] !== ICON.data[4 * (Math.floor(y / k) * 16 + Math.floor(x / k)) + c])
          return `pixel (${x},${y}) is not the project's icon's`;
  return '';
}

const WORKER_ACTIVE = `(async () => {
  const r = await navigator.serviceWorker.getRegistration();
  return !!(r && r.active && r.active.state === 'activated');
})()`;

describe('the pages as apps, in Chromium', { skip: !requestedEngines().includes('chromium') && 'Chromium is not asked for' }, () => {
  const site = useSite();
  let browser;
  before(async () => {
    browser = await launchChromium({ width: VIEW_WIDTH, height: VIEW_HEIGHT });
  });
  after(async () => {
    await browser?.close();
  });

  test('each page is installable, as an app of its own that starts it, with the project icon', async () => {
    const found = [];
    for (const { page: name, manifest, name: appName } of PAGES) {
      const page = await browser.newPage();
      const cdp = await page.createCDPSession();
      const url = `${site.server.url}/${name}`;
      await page.goto(url, { waitUntil: 'load' });
      await page.waitForFunction(WORKER_ACTIVE, { timeout: 20000 });
      const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
      assert.deepEqual(installabilityErrors, [], `${name}: installability errors`);
      const got = await cdp.send('Page.getAppManifest');
      assert.equal(got.url, `${site.server.url}/${manifest}`);
      assert.deepEqual(got.errors, [], `${manifest}: errors`);
      const data = JSON.parse(got.data);
      const at = (path) => new URL(path, got.url).href;
      assert.equal(data.name, appName);
      assert.equal(data.background_color, '#000000');
      assert.ok(['standalone', 'fullscreen'].includes(data.display), `${manifest}: display ${data.display}`);
      assert.equal(at(data.start_url), url, `${manifest}: the app does not start ${name}`);
      const { appId } = await cdp.send('Page.getAppId');
      found.push({ name, url, scope: at(data.scope ?? './'), appId });

      // The icons the manifest names, and the Apple touch icon the page links.
      const sizes = data.icons.map((icon) => Number(icon.sizes.split('x')[0]));
      assert.deepEqual(sizes.filter((s) => s === 192 || s === 512).sort(), [192, 512], `${manifest}: icon sizes ${sizes}`);
      const apple = await page.evaluate(() => document.querySelector('link[rel="apple-touch-icon"]')?.href);
      assert.ok(apple, `${name}: no apple-touch-icon`);
      for (const [src, size] of [...data.icons.map((i) => [at(i.src), Number(i.sizes.split('x')[0])]), [apple, 192]]) {
        const response = await fetch(src);
        assert.equal(response.status, 200, src);
        assert.equal(iconProblem(Buffer.from(await response.arrayBuffer()), size), '', src);
      }
      await page.close();
    }
    // Each page's app is its own: the page is in its own app's scope, and
    // no other app's is nearer to it.
    assert.notEqual(found[0].appId, found[1].appId, 'the two pages are one app');
    for (const { name, url, scope } of found) {
      assert.ok(url.startsWith(scope), `${name} is outside its app's scope ${scope}`);
      const nearest = found.filter((f) => url.startsWith(f.scope)).sort((a, b) => b.scope.length - a.scope.length)[0];
      assert.equal(nearest.name, name, `${name} opens in ${nearest.name}'s app`);
    }
  });
});

// A background of one colour, the art a host might put beside the page: as
// tall as the demo's own, which is drawn from its row 200.
function background(rgb) {
  const png = new pngjs.PNG({ width: 320, height: 440 });
  for (let i = 0; i < 320 * 440; ++i) png.data.set([...rgb, 255], 4 * i);
  return pngjs.PNG.sync.write(png);
}
const RED = [200, 0, 0];
// The share of the canvas in that colour.
const SHARE = `(() => {
  const c = document.getElementById('picture');
  const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
  let n = 0;
  for (let i = 0; i < d.length; i += 4) if (d[i] === ${RED[0]} && d[i + 1] === ${RED[1]} && d[i + 2] === ${RED[2]}) ++n;
  return n / (d.length / 4);
})()`;

// An installed app's window, as each browser tells the page so.
const STANDALONE = [
  { name: "iOS's home-screen app", source: `Object.defineProperty(Navigator.prototype, 'standalone', { get: () => true });` },
  {
    name: 'a display of standalone',
    source: `{ const real = window.matchMedia.bind(window);
      window.matchMedia = (q) => /display-mode: *standalone/.test(q)
        ? { matches: true, media: q, addEventListener() {}, removeEventListener() {} } : real(q); }`,
  },
];

inEachEngine('the site as a web app', (e) => {
  test('after one visit the demo and the viewer open with the server stopped; art as last seen online', async () => {
    const { page } = e;
    // A server of its own, stopped and started again on the same port (the
    // same origin): another origin than the other tests'.
    let server = await serve(SITE);
    const { port } = new URL(server.url);
    try {
      const demo = `${server.url}/index.html`;
      await openRunning(page, demo);
      await page.waitFor(WORKER_ACTIVE, 'the service worker active');
      const online = await settled(page);

      await server.close();
      server = null;
      await openRunning(page, demo);
      assert.equal(await settled(page), online, 'offline, the demo does not show what it did online');
      await page.goto(demo.replace('index.html', 'sheet.html'));
      await page.setFiles('#sheet-file', [join(REPO, 'assets/plimko1.png')]);
      await running(page);

      // The host replaces the background: the next visit shows it, through
      // the worker, and offline after that the last one seen.
      server = await serve(SITE, Number(port));
      server.override('/plimko pic.png', background(RED));
      await openRunning(page, demo);
      assert.equal(await page.eval('!!navigator.serviceWorker.controller'), true, 'the worker does not serve the page');
      assert.ok((await page.eval(SHARE)) > 0.5, 'the replaced background is not shown online');
      await server.close();
      server = null;
      await openRunning(page, demo);
      assert.ok((await page.eval(SHARE)) > 0.5, 'offline, the last background seen is not shown');

      // The host takes the background away: gone online, and offline too.
      server = await serve(SITE, Number(port));
      server.override('/plimko pic.png', null);
      await openRunning(page, demo);
      assert.equal(await page.eval(SHARE), 0, 'a background shown online that the host took away');
      await server.close();
      server = null;
      await openRunning(page, demo);
      assert.equal(await page.eval(SHARE), 0, 'offline, a background shown that the host took away');
    } finally {
      await server?.close();
    }
  });

  test('an update comes whole, once no page of the old version is open, and the old cache goes', async () => {
    const { page } = e;
    const server = await serve(SITE);
    try {
      const demo = `${server.url}/index.html`;
      await openRunning(page, demo);
      await page.waitFor(WORKER_ACTIVE, 'the service worker active');
      // The next build on the server: its page and script marked, and its
      // worker of another version.
      const read = (name) => readFileSync(join(SITE, name), 'utf8');
      server.override('/index.html', Buffer.from(read('index.html').replace('<head>', '<head><meta name="plimko-build" content="next">')));
      server.override('/page.js', Buffer.from(read('page.js') + '\nwindow.plimkoBuild = "next";\n'));
      const worker = read('sw.js');
      assert.match(worker, /const kVersion = "[0-9a-f]{16}";/);
      server.override('/sw.js', Buffer.from(worker.replace(/const kVersion = "[0-9a-f]{16}";/, 'const kVersion = "next";')));
      const BUILD = `({ html: document.querySelector('meta[name=plimko-build]')?.content ?? 'first', js: window.plimkoBuild ?? 'first' })`;

      // A page opened meanwhile is the first build's, all of it, while the
      // next one's worker installs and waits.
      await openRunning(page, demo);
      assert.deepEqual(await page.eval(BUILD), { html: 'first', js: 'first' });
      await page.waitFor(
        `navigator.serviceWorker.getRegistration().then((r) => !!(r && r.waiting))`,
        "the next build's worker waiting",
      );
      // No page of the site open: the next build takes over. A page kept in
      // Firefox's back/forward cache is still open to it; one with an unload
      // listener is not kept, as a closed tab is not. (The browser lets the
      // waiting worker take over once it sees the page gone, which can be
      // after the next navigation has started.)
      const elsewhere = `${server.url.replace('127.0.0.1', 'localhost')}/elsewhere.txt`;
      for (let tries = 0; ; ++tries) {
        await page.eval(`addEventListener('unload', () => {}), true`);
        await page.goto(elsewhere);
        await sleep(1000);
        await openRunning(page, demo);
        if ((await page.eval(BUILD)).js === 'next') break;
        if (tries === 3) assert.fail(`the next build not in charge after ${tries + 1} visits away`);
      }
      assert.deepEqual(await page.eval(BUILD), { html: 'next', js: 'next' });
      const caches = await page.eval('caches.keys()');
      assert.equal(caches.length, 1, `caches ${caches}`);
      assert.ok(caches[0].endsWith(' next'), `caches ${caches}`);
    } finally {
      await server.close();
    }
  });

  test('in an installed app the first click takes the mouse and not the screen', async () => {
    const { page } = e;
    for (const { name, source } of STANDALONE) {
      await openRunning(page, withScript(e.site, source));
      const [x, y] = await pictureAt(page, 160, 120);
      await page.click(x, y);
      await page.waitFor('plimkoPage.pointerLocked', `${name}: the pointer locked by the first click`, 5000);
      await sleep(500);
      const facts = await page.eval(`({ state: plimkoPage.state, fullScreen: !!document.fullscreenElement })`);
      assert.deepEqual(facts, { state: 'running', fullScreen: false }, name);
    }
  });

  test('a demo in a frame on another page registers no worker', async () => {
    const { page } = e;
    const other = e.site.server.url.replace('127.0.0.1', 'localhost');
    e.site.server.override(
      '/framing.html',
      Buffer.from(`<!doctype html><title>A page</title><link rel="icon" href="data:,">
<iframe src="${other}/index.html" width="640" height="512" title="plimko demo"></iframe>`),
    );
    await page.goto(`${e.site.server.url}/framing.html`);
    // The focus that reaching the frame may give it changes nothing here.
    const frame = await page.frame('iframe', { anyway: true });
    await frame.waitFor(`window.plimkoPage && plimkoPage.state === 'running' && plimkoPage.pictures >= 3`, 'the framed demo running');
    await sleep(1000);
    assert.equal(await frame.eval(`navigator.serviceWorker.getRegistrations().then((r) => r.length)`), 0);
  });
});
