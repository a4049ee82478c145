// The driver's Chromium back end: Debian's headless Chromium over the
// DevTools pipe (browser.mjs), one browser, one tab.
import { Browser, sleep } from './browser.mjs';
import { buttonOf } from './keys.mjs';

const CDP_BUTTONS = ['left', 'middle', 'right'];

export async function start({ width, height }) {
  const browser = await Browser.launch();
  try {
    const { product } = await browser.send('Browser.getVersion');
    const page = await browser.newPage();
    await page.send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: 1, mobile: false });
    // Before any page loads, so that each frame's console is there from
    // its start.
    await page.followFrames();
    return chromium(browser, page, product);
  } catch (error) {
    await browser.close();
    throw error;
  }
}

function chromium(browser, page, product) {
  let at = { x: 0, y: 0 };
  let buttons = 0;
  const touches = new Map();
  const mouse = (type, button = 'none') =>
    page.send('Input.dispatchMouseEvent', {
      type,
      ...at,
      button,
      buttons,
      clickCount: type === 'mouseMoved' ? 0 : 1,
    });
  return {
    engine: 'chromium',
    version: product.replace('/', ' '),
    pid: browser.child.pid,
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
    errors: page.errors,
    console: page.console,
    log: page.log,

    goto: (url) => page.goto(url),
    evaluate: (expression) => page.eval(expression),

    key: (type, code) => page.key(type, code),

    // A frame of another site is a target of its own (page.frames), named
    // by the frame's id, and DevTools' input to the page reaches it, once
    // it has drawn: a press just after the load event has gone to the host
    // page and its release to the frame. A frame of the page's own site
    // runs in the page's own target, with no console of its own: not
    // reached.
    async frame(selector) {
      const end = Date.now() + 10000;
      for (;;) {
        const id = await frameIdOf(page, selector);
        const frame = id && page.frames.find((f) => f.targetId === id);
        if (frame)
          return { evaluate: (e) => frame.eval(e), errors: frame.errors, console: frame.console, log: frame.log };
        if (Date.now() > end) throw new Error(`chromium: no frame of another site in ${selector} after 10 s`);
        await sleep(50);
      }
    },

    async pointerMove(x, y) {
      at = { x, y };
      await mouse('mouseMoved');
    },
    async pointerButton(type, button) {
      const bit = 1 << [0, 2, 1][buttonOf(button)]; // MouseEvent.buttons' order
      buttons = type === 'down' ? buttons | bit : buttons & ~bit;
      await mouse(type === 'down' ? 'mousePressed' : 'mouseReleased', CDP_BUTTONS[buttonOf(button)]);
    },

    // DevTools makes the events of what changed: it takes every point down
    // at a start or move, and the points that lift at an end.
    async touch(type, points) {
      let sent = [];
      for (const { id = 0, x, y } of points)
        if (type !== 'end') touches.set(id, { id, x, y });
        else if (touches.has(id)) sent.push(touches.get(id)), touches.delete(id);
      if (type !== 'end') sent = [...touches.values()];
      await page.send('Input.dispatchTouchEvent', {
        type: { start: 'touchStart', move: 'touchMove', end: 'touchEnd' }[type],
        touchPoints: sent,
      });
    },

    async setFiles(selector, paths) {
      const { result } = await page.send('Runtime.evaluate', { expression: `document.querySelector(${JSON.stringify(selector)})` });
      if (!result.objectId) throw new Error(`no ${selector}`);
      await page.send('DOM.setFileInputFiles', { files: paths, objectId: result.objectId });
    },

    // A phone as Chromium emulates one: its screen turned as it is wide,
    // touch only.
    async view({ width, height, ratio, phone }) {
      await page.send('Emulation.setDeviceMetricsOverride', {
        width,
        height,
        deviceScaleFactor: ratio,
        mobile: phone,
        ...(phone && {
          screenOrientation: width > height ? { type: 'landscapePrimary', angle: 90 } : { type: 'portraitPrimary', angle: 0 },
        }),
      });
      const touch = { enabled: phone, ...(phone && { maxTouchPoints: 5 }) };
      await page.send('Emulation.setTouchEmulationEnabled', touch);
      for (const frame of page.frames) await frame.send('Emulation.setTouchEmulationEnabled', touch);
      page.touchOnly = phone;
    },

    // The accessibility tree's buttons, what it leaves out (hidden) left out.
    async buttonNames() {
      const { nodes } = await page.send('Accessibility.getFullAXTree');
      return nodes.filter((n) => n.role?.value === 'button' && !n.ignored).map((n) => n.name?.value ?? '');
    },

    screenshot: () => page.screenshot(),
    hide: () => page.hide(),
    show: () => page.show(),

    async close() {
      await page.close();
      await browser.close();
    },
  };
}

// The id of the frame in the element the selector finds, or null while
// there is none; an element that holds no frame of another site throws.
async function frameIdOf(page, selector) {
  const { result } = await page.send('Runtime.evaluate', { expression: `document.querySelector(${JSON.stringify(selector)})` });
  if (!result.objectId) return null;
  try {
    const { node } = await page.send('DOM.describeNode', { objectId: result.objectId });
    if (!node.frameId) throw new Error(`chromium: ${selector} is a <${node.localName}>, which holds no frame`);
    if (node.contentDocument)
      throw new Error(`chromium: the frame in ${selector} is of the page's own site: only frames of another site are reached`);
    return node.frameId;
  } finally {
    await page.send('Runtime.releaseObject', { objectId: result.objectId });
  }
}
