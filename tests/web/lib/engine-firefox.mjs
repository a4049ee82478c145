// Debian's Firefox ESR through puppeteer-core over its WebDriver BiDi, in a
// real window on a private Xvfb with a window manager. Headless, the page
// never has the focus; in a window that the window manager activates it has,
// as on a desktop. A fresh profile each time.
import { existsSync } from 'node:fs';
import puppeteer from 'puppeteer-core';

import { startDisplay } from './x-display.mjs';

const FIREFOX = process.env.PLIMKO_FIREFOX || '/usr/bin/firefox-esr';

// No notices over the page when it goes full screen or locks the pointer
// (puppeteer's profile turns off the first-run pages, updates and services).
const PREFS = {
  'full-screen-api.warning.timeout': 0,
  'full-screen-api.transition-duration.enter': '0 0',
  'full-screen-api.transition-duration.leave': '0 0',
  'pointer-lock-api.warning.timeout': 0,
};
// Started on a page of its own: started on about:blank, the focus would be
// in the address bar and stay there through navigation.
const START_PAGE = 'data:text/html,<title>plimko-firefox</title>';

export async function start({ width, height }) {
  if (!existsSync(FIREFOX)) throw new Error(`no ${FIREFOX} (Debian package firefox-esr)`);
  const x = await startDisplay({ windowManager: true });
  let browser;
  try {
    browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: FIREFOX,
      headless: false,
      env: x.env,
      extraPrefsFirefox: PREFS,
      args: [START_PAGE],
      defaultViewport: null,
      handleSIGINT: false,
      handleSIGTERM: false,
      handleSIGHUP: false,
    });
    const [page] = await browser.pages();
    await page.setViewport({ width, height, deviceScaleFactor: 1 });
    // The only Firefox on its display.
    await x.xdotool('search', '--sync', '--onlyvisible', '--class', 'firefox', 'windowactivate', '--sync');
    const version = (await browser.version()).split('/').pop();
    return firefox(browser, page, `Firefox ${version}`, x);
  } catch (error) {
    await browser?.close().catch(() => {});
    await x.close();
    throw error;
  }
}

function firefox(browser, page, version, x) {
  // What each context (the page's, each frame's) logged and threw, by its
  // id, from its start.
  const logs = new Map();
  const logsOf = (id) => {
    if (!logs.has(id)) logs.set(id, { errors: [], console: [] });
    return logs.get(id);
  };
  const follow = (frame) => {
    const { id } = frame.browsingContext;
    const into = logsOf(id);
    frame.browsingContext.on('log', ({ entry }) => {
      if (entry.source.context !== id) return;
      if (entry.type === 'javascript') into.errors.push(entry.text);
      else into.console.push(entry.text);
    });
  };
  follow(page.mainFrame());
  page.on('frameattached', follow);
  page.on('framedetached', (frame) => logs.delete(frame.browsingContext.id));
  const { errors, console: consoleLines } = logsOf(page.mainFrame().browsingContext.id);

  const evaluate = async (where, expression) => {
    try {
      return await where.evaluate(expression);
    } catch (error) {
      throw new Error(`${expression}: ${error.message}`);
    }
  };
  let cover = null;
  return {
    engine: 'firefox',
    version,
    pid: browser.process().pid,
    can: {
      pointerLock: true,
      escape: false,
      buttons: true,
      touch: true,
      hide: true,
      ratio: true,
      phone: false,
      console: true,
      frame: true,
    },
    why: {
      escape:
        "Firefox's WebDriver BiDi Escape leaves a locked pointer locked, and leaving full screen under the " +
        'lock (Escape, or exitFullscreen, as the demo has it) ends Firefox on Xvfb with an X error (XFIXES ' +
        'CreatePointerBarrier, BadValue)',
      phone:
        "Firefox's WebDriver BiDi sets a viewport's size and ratio but emulates no phone: the page's " +
        'primary pointer stays the mouse; a desktop page of the phone\'s size and ratio stands in, whose ' +
        'first touch brings up the controls (and full screen, which fills the whole display)',
    },
    errors,
    console: consoleLines,

    goto: (url) => page.goto(url, { waitUntil: 'load', timeout: 0 }),
    evaluate: (expression) => evaluate(page, expression),

    // The frame in the element.
    async frame(selector) {
      const end = Date.now() + 10000;
      for (;;) {
        const element = await page.$(selector);
        if (element) {
          const inside = await element.contentFrame();
          const name = await element.evaluate((e) => e.localName);
          await element.dispose();
          if (!inside) throw new Error(`firefox: ${selector} is a <${name}>, which holds no frame`);
          return { evaluate: (expression) => evaluate(inside, expression), ...logsOf(inside.browsingContext.id) };
        }
        if (Date.now() > end) throw new Error(`firefox: no frame in ${selector} after 10 s`);
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
    },

    key: (type, code) => (type === 'down' ? page.keyboard.down(code) : page.keyboard.up(code)),
    pointerMove: (x, y) => page.mouse.move(x, y),
    pointerButton: (type, button) => (type === 'down' ? page.mouse.down({ button }) : page.mouse.up({ button })),

    // Under pointer lock Firefox takes each move's motion from the middle of
    // the viewport, where it would have put the real pointer back: out from
    // there and back again is a motion of (dx, dy), then one of none.
    async pointerMoveBy(dx, dy, from) {
      const middle = await evaluate(page, 'document.pointerLockElement && [innerWidth >> 1, innerHeight >> 1]');
      if (!middle) {
        await page.mouse.move(from.x + dx, from.y + dy);
        return { x: from.x + dx, y: from.y + dy };
      }
      const [x, y] = middle;
      await page.mouse.move(x + dx, y + dy);
      await page.mouse.move(x, y);
      return { x, y };
    },

    // Firefox rounds pointer positions to whole CSS pixels, a finger's too.
    // All the points of one call in one tick, one finger source each:
    // puppeteer's fingers go down one call each, and Firefox moves the
    // fingers already down as the next one comes.
    touch: (type, points) =>
      page.mainFrame().browsingContext.performActions(
        points.map(({ id = 0, x, y }) => {
          const to = { type: 'pointerMove', x: Math.round(x), y: Math.round(y), origin: 'viewport' };
          return {
            type: 'pointer',
            id: `finger${id}`,
            parameters: { pointerType: 'touch' },
            actions:
              type === 'end'
                ? [{ type: 'pointerUp', button: 0 }]
                : type === 'start'
                  ? [to, { type: 'pointerDown', button: 0 }]
                  : [to],
          };
        }),
      ),

    async setFiles(selector, paths) {
      const input = await page.$(selector);
      if (!input) throw new Error(`no ${selector}`);
      await input.uploadFile(...paths);
      await input.dispose();
    },

    // Firefox never answers a setViewport while the window is full screen
    // (a frame's full screen included): the page leaves it first. Its full
    // screen is the whole X screen (1280x1024, x-display.mjs), so the
    // demo's picture takes scale 4 there, not 3: tests read the scale once
    // the pointer is locked. Going full screen, Firefox also moves the
    // locked pointer and reports that as motion, a different amount each
    // time, with real X input too: the layer's to drop (web_settle.h).
    async view({ width, height, ratio }) {
      await evaluate(page, `!!document.fullscreenElement && new Promise((done) => {
        addEventListener('fullscreenchange', () => done(true), { once: true });
        document.exitFullscreen();
      })`);
      await page.setViewport({ width, height, deviceScaleFactor: ratio });
    },

    // BiDi finds nodes by their accessible role and name but hands back no
    // name: each button's name is the one of its own strings (label, text,
    // title) that finds it again; null when none does.
    async buttonNames() {
      const buttons = await page.$$('::-p-aria([role="button"])');
      if (!buttons.length) return [];
      const candidates = await page.evaluate(
        (...all) =>
          all.map((b) =>
            [
              (b.getAttribute('aria-labelledby') || '')
                .split(/\s+/)
                .filter(Boolean)
                .map((id) => document.getElementById(id)?.textContent ?? '')
                .join(' '),
              b.getAttribute('aria-label'),
              b.textContent,
              b.innerText,
              b.title,
              b.value,
            ]
              .filter((s) => typeof s === 'string')
              .map((s) => s.replace(/\s+/g, ' ').trim())
              .filter(Boolean),
          ),
        ...buttons,
      );
      const names = buttons.map(() => null);
      for (const name of new Set(candidates.flat())) {
        const found = await page.$$(`::-p-aria([name=${JSON.stringify(name)}][role="button"])`);
        const which = await page.evaluate((count, ...all) => {
          const [mine, theirs] = [all.slice(0, count), all.slice(count)];
          return mine.map((b) => theirs.includes(b));
        }, buttons.length, ...buttons, ...found);
        which.forEach((is, i) => names[i] === null && is && (names[i] = name));
      }
      return names;
    },

    // Firefox lays canvas pixels on whole device pixels, so a picture placed
    // between device pixels cannot show in its screenshots: tests check the
    // picture's corner from the page's layout too.
    screenshot: async () => Buffer.from(await page.screenshot({ type: 'png', captureBeyondViewport: false })),

    // Another tab in front hides this one; putting it back in front shows it.
    async hide() {
      cover = await browser.newPage();
    },
    async show() {
      await page.bringToFront();
      await cover?.close();
      cover = null;
    },

    async close() {
      await browser.close().catch(() => {});
      await x.close();
    },
  };
}
