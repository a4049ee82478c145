// The driver's Chromium back end: Debian's headless Chromium through
// puppeteer-core, over a pipe, one browser, one tab. The measurements
// (bench/web/) launch it here too.
import puppeteer from 'puppeteer-core';

export const CHROMIUM = process.env.PLIMKO_CHROMIUM || '/usr/bin/chromium';

// A browser of its own, its window width x height CSS pixels; the pages'
// views are the caller's to emulate.
export function launchChromium({ width, height }) {
  return puppeteer.launch({
    executablePath: CHROMIUM,
    pipe: true,
    headless: true,
    // Pages that overflow show their scroll bars, as a user's would.
    ignoreDefaultArgs: ['--hide-scrollbars'],
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--force-device-scale-factor=1', `--window-size=${width},${height}`],
    defaultViewport: null,
    handleSIGINT: false,
    handleSIGTERM: false,
    handleSIGHUP: false,
  });
}

export async function start({ width, height }) {
  const browser = await launchChromium({ width, height });
  try {
    const page = await browser.newPage();
    // Several tabs share one headless window: each gets the focus it would
    // have in front.
    await page.emulateFocusedPage(true);
    // A session of our own emulates the view: puppeteer's setViewport
    // reloads the page when it becomes a phone or stops being one.
    const cdp = await page.createCDPSession();
    await cdp.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
    const target = await watch(cdp);
    // Each frame of another site (a target of its own) followed from when
    // it comes, with the touch the page has.
    const frames = new Map();
    const state = { touch: false };
    browser.on('targetcreated', (t) => frames.set(t, follow(t, state)));
    browser.on('targetdestroyed', (t) => frames.delete(t));
    const version = (await browser.version()).replace('/', ' ');
    return chromium(browser, page, version, cdp, target, frames, state);
  } catch (error) {
    await browser.close();
    throw error;
  }
}

// What the target's session reports: the page's console, what it threw, and
// the browser's own lines about it (violations, failed loads). Runtime.enable
// and Log.enable hand over what came before, so nothing is missed.
async function watch(cdp) {
  const seen = { errors: [], console: [], log: [] };
  cdp.on('Log.entryAdded', ({ entry }) => seen.log.push(`${entry.level}: ${entry.text}`));
  cdp.on('Runtime.consoleAPICalled', ({ args }) => seen.console.push(args.map((a) => a.value ?? a.description).join(' ')));
  cdp.on('Runtime.exceptionThrown', ({ exceptionDetails: d }) => seen.errors.push(d.exception?.description ?? d.text));
  await cdp.send('Runtime.enable');
  await cdp.send('Log.enable');
  return seen;
}

// An out-of-process frame's session (the 'other' targets); null for any
// other target, or one gone as it came.
async function follow(target, state) {
  if (target.type() !== 'other') return null;
  try {
    const cdp = await target.createCDPSession();
    const { frameTree } = await cdp.send('Page.getFrameTree');
    const seen = await watch(cdp);
    // On a phone it is touch only too.
    if (state.touch) await cdp.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
    return { id: frameTree.frame.id, cdp, seen };
  } catch {
    return null;
  }
}

function chromium(browser, page, version, cdp, seen, frames, state) {
  const touches = new Map();
  const followed = async () => (await Promise.all(frames.values())).filter(Boolean);
  const evaluate = async (where, expression) => {
    try {
      return await where.evaluate(expression);
    } catch (error) {
      throw new Error(`${expression}: ${error.message}`);
    }
  };
  let cover = null;
  return {
    engine: 'chromium',
    version,
    pid: browser.process().pid,
    can: {
      pointerLock: true,
      escape: true,
      buttons: true,
      touch: true,
      hide: true,
      ratio: true,
      phone: true,
      console: true,
      frame: true,
    },
    why: {},
    ...seen,

    goto: (url) => page.goto(url, { waitUntil: 'load', timeout: 0 }),
    evaluate: (expression) => evaluate(page, expression),

    // Escape gives a locked pointer back only with its native key code,
    // which puppeteer's keyboard does not send.
    key: (type, code) =>
      code === 'Escape'
        ? cdp.send('Input.dispatchKeyEvent', {
            type: type === 'down' ? 'rawKeyDown' : 'keyUp',
            code,
            key: code,
            windowsVirtualKeyCode: 27,
            nativeVirtualKeyCode: 27,
          })
        : type === 'down'
          ? page.keyboard.down(code)
          : page.keyboard.up(code),

    // The frame in the element, a target of its own. A frame of the page's
    // own site runs in the page's own target, with no console of its own:
    // not reached.
    async frame(selector) {
      const end = Date.now() + 10000;
      for (;;) {
        const node = await describe(cdp, selector);
        if (node && !node.frameId) throw new Error(`chromium: ${selector} is a <${node.localName}>, which holds no frame`);
        if (node?.contentDocument)
          throw new Error(`chromium: the frame in ${selector} is of the page's own site: only frames of another site are reached`);
        const own = node && (await followed()).find((f) => f.id === node.frameId);
        const element = own && (await page.$(selector));
        const inside = await element?.contentFrame();
        await element?.dispose();
        if (inside && !inside.detached) return { evaluate: (expression) => evaluate(inside, expression), ...own.seen };
        if (Date.now() > end) throw new Error(`chromium: no frame of another site in ${selector} after 10 s`);
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
    },

    pointerMove: (x, y) => page.mouse.move(x, y),
    pointerButton: (type, button) => (type === 'down' ? page.mouse.down({ button }) : page.mouse.up({ button })),

    async touch(type, points) {
      for (const { id = 0, x, y } of points)
        if (type === 'start') touches.set(id, await page.touchscreen.touchStart(x, y));
        else if (type === 'move') await touches.get(id).move(x, y);
        else await touches.get(id).end(), touches.delete(id);
    },

    async setFiles(selector, paths) {
      const input = await page.$(selector);
      if (!input) throw new Error(`no ${selector}`);
      await input.uploadFile(...paths);
      await input.dispose();
    },

    // A phone as Chromium emulates one: its screen turned as it is wide,
    // touch only.
    async view({ width, height, ratio, phone }) {
      await cdp.send('Emulation.setDeviceMetricsOverride', {
        width,
        height,
        deviceScaleFactor: ratio,
        mobile: phone,
        ...(phone && {
          screenOrientation: width > height ? { type: 'landscapePrimary', angle: 90 } : { type: 'portraitPrimary', angle: 0 },
        }),
      });
      const touch = { enabled: phone, ...(phone && { maxTouchPoints: 5 }) };
      state.touch = phone;
      for (const session of [cdp, ...(await followed()).map((f) => f.cdp)])
        await session.send('Emulation.setTouchEmulationEnabled', touch);
    },

    // The accessibility tree's buttons, what it leaves out (hidden) left out.
    async buttonNames() {
      const { nodes } = await cdp.send('Accessibility.getFullAXTree');
      return nodes.filter((n) => n.role?.value === 'button' && !n.ignored).map((n) => n.name?.value ?? '');
    },

    // From the session that emulates the view: puppeteer's own takes the
    // picture at its view's ratio, 1, scaled down and smoothed.
    screenshot: async () => Buffer.from((await cdp.send('Page.captureScreenshot', { format: 'png' })).data, 'base64'),

    // Another tab in front hides this one (document.hidden) until show(); the
    // only way found to hide a page in headless Chromium (minimising its
    // window or freezing it leaves it visible, and so does focus emulation,
    // which is off meanwhile).
    async hide() {
      await page.emulateFocusedPage(false);
      cover = await browser.newPage();
      await cover.bringToFront();
    },
    async show() {
      await page.bringToFront();
      await cover?.close();
      cover = null;
      await page.emulateFocusedPage(true);
    },

    async close() {
      await browser.close();
    },
  };

}

// The DOM node of the element the selector finds (its frameId, a frame of
// the page's own site's contentDocument), or null while there is none.
async function describe(cdp, selector) {
  const { result } = await cdp.send('Runtime.evaluate', { expression: `document.querySelector(${JSON.stringify(selector)})` });
  if (!result.objectId) return null;
  try {
    return (await cdp.send('DOM.describeNode', { objectId: result.objectId })).node;
  } finally {
    await cdp.send('Runtime.releaseObject', { objectId: result.objectId });
  }
}
