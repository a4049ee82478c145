// WebKitGTK, the engine of Safari: Debian's WebKitWebDriver (classic
// WebDriver) driving its MiniBrowser in a window on a private Xvfb, through
// WebdriverIO.
import { existsSync } from 'node:fs';
import { connect } from 'node:net';
import { setTimeout as sleep } from 'node:timers/promises';
import getPort from 'get-port';
import { ELEMENT_KEY } from 'webdriver';
import { Key, remote } from 'webdriverio';

import { endGroup, spawnGroup, startDisplay, until } from './x-display.mjs';

const DRIVER = process.env.PLIMKO_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
const BROWSER = process.env.PLIMKO_MINIBROWSER || '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.1/MiniBrowser';

export async function start({ width, height }) {
  for (const [file, debian] of [[DRIVER, 'webkit2gtk-driver'], [BROWSER, 'libwebkit2gtk-4.1-0']])
    if (!existsSync(file)) throw new Error(`no ${file} (Debian package ${debian})`);
  const x = await startDisplay();
  let driver;
  let stderr = '';
  const cleanUp = async () => {
    if (driver) await endGroup(driver);
    await x.close();
  };
  try {
    const port = await getPort({ host: '127.0.0.1' });
    driver = spawnGroup(DRIVER, [`--port=${port}`], { env: x.env, stdio: ['ignore', 'ignore', 'pipe'] });
    driver.stderr.on('data', (d) => (stderr = (stderr + d).slice(-4000)));
    await until(() => listening(port), 'WebKitWebDriver to listen');
    // No retries: a command's failure is an answer, and WebKitWebDriver's
    // errors come as HTTP 500, which WebdriverIO would retry for minutes.
    const browser = await remote({
      hostname: '127.0.0.1',
      port,
      path: '/',
      logLevel: 'silent',
      connectionRetryCount: 0,
      capabilities: {
        'wdio:enforceWebDriverClassic': true,
        'webkitgtk:browserOptions': { binary: BROWSER, args: ['--automation'] },
      },
    }).catch((error) => {
      throw new Error(`WebKitWebDriver: ${error.message}: ${stderr}`);
    });
    // MiniBrowser's toolbar keeps its window from getting narrower than it.
    const before = await pageSize(browser);
    await browser.setWindowRect(0, 0, 1, height);
    const [narrowest] = await pageSize(browser, before);
    const rect = await fitViewport(browser, width, height);
    return webkit(browser, rect, narrowest, driver.pid, cleanUp);
  } catch (error) {
    await cleanUp();
    throw error;
  }
}

// Whether something takes connections on the port.
function listening(port) {
  return new Promise((resolve) => {
    const socket = connect(port, '127.0.0.1');
    socket.once('connect', () => {
      socket.destroy();
      resolve(true);
    });
    socket.once('error', () => resolve(false));
  });
}

// The window sized so that the page inside it is width x height: the
// browser's own bars take what they take. Its rectangle. WebKitGTK lays the
// demo's picture out 19 CSS pixels lower in that page than the other
// engines do (at 0): tests put the pointer by the canvas's box.
async function fitViewport(browser, width, height) {
  const { x, y, width: outerWidth, height: outerHeight } = await browser.getWindowRect();
  let rect = { x, y, width: outerWidth, height: outerHeight };
  let now = await pageSize(browser);
  for (let tries = 0; tries < 6; ++tries) {
    if (now[0] === width && now[1] === height) return rect;
    // What the bars took, as the page last showed it: a page size read before
    // the window's last change reached the page makes the next try the one
    // that is right.
    rect = { x: 0, y: 0, width: rect.width + width - now[0], height: rect.height + height - now[1] };
    await browser.setWindowRect(rect.x, rect.y, rect.width, rect.height);
    now = await pageSize(browser, now);
  }
  throw new Error(`MiniBrowser's page is ${now.join('x')}, not ${width}x${height}`);
}

// The page's CSS size, [width, height]: the same in two reads in a row,
// and, given the size before a change to the window, another one unless
// that takes over 5 s. The driver answers a change before the web process
// has laid the page out anew, and under load long before.
async function pageSize(browser, before) {
  const read = async () => (await browser.executeScript('return [innerWidth, innerHeight]', [])).join('x');
  const end = Date.now() + 5000;
  let last = await read();
  for (;;) {
    await sleep(50);
    const now = await read();
    if ((now === last && now !== before?.join('x')) || Date.now() > end) return now.split('x').map(Number);
    last = now;
  }
}

// What a test names by KeyboardEvent.code, as WebDriver's key values.
// WebKitGTK's first Escape under pointer lock in full screen leaves full
// screen only; its second gives the pointer back.
const KEYS = { Space: Key.Space, KeyQ: 'q', ArrowUp: Key.ArrowUp, ArrowDown: Key.ArrowDown, ArrowLeft: Key.ArrowLeft,
  ArrowRight: Key.ArrowRight, Escape: Key.Escape, Enter: Key.Enter, F11: Key.F11, F12: Key.F12 };

// The driver starts the MiniBrowser, which starts its web and network
// processes: the driver's pid is the root of them all.
function webkit(browser, rect, narrowest, pid, cleanUp) {
  // One command at a time: while a frame's command runs, the session is
  // switched to the frame, and anything else sent meanwhile would go there.
  let last = Promise.resolve();
  const serially = (fn) => {
    const run = last.then(fn, fn);
    last = run.catch(() => {});
    return run;
  };
  // A pointer or key source keeps its state from one call to the next (no
  // release after each), so a key can be pressed in one call and released
  // in a later one.
  const perform = (...sources) => serially(() => browser.performActions(sources.map((s) => s.toJSON())));
  const mouse = () => browser.action('pointer', { id: 'mouse', parameters: { pointerType: 'mouse' } });
  const finger = (id) => browser.action('pointer', { id: `finger${id}`, parameters: { pointerType: 'touch' } });
  const to = (x, y) => ({ x: Math.round(x), y: Math.round(y), origin: 'viewport', duration: 0 });
  // WebDriver's script is a function body, so the expression (or script,
  // as the other engines take it: its last statement's value) goes through
  // a global eval. WebDriver awaits a promise it returns, and hands
  // undefined back as null (inside objects too).
  const evaluate = async (expression) => {
    const answer = await browser
      .executeScript('return Promise.resolve((0, eval)(arguments[0])).then((v) => [v === undefined, v]);', [expression])
      .catch((error) => {
        throw new Error(`${expression}: ${error.message}`);
      });
    return answer[0] ? undefined : answer[1];
  };
  return {
    engine: 'webkit',
    version: `WebKitGTK ${browser.capabilities.browserVersion}`,
    pid,
    can: {
      pointerLock: false,
      escape: true,
      buttons: false,
      touch: false,
      hide: true,
      ratio: false,
      phone: false,
      console: false,
      frame: false,
    },
    why: {
      ratio: "WebKitWebDriver has no device pixel ratio to set: MiniBrowser's page has the display's, 1",
      phone:
        'WebKitWebDriver emulates no device: a window of the size asked for, at ratio 1, with a mouse, and no ' +
        "narrower than MiniBrowser's toolbar (measured at start, cannotView), so portrait phones are left out",
      console: "WebKitGTK's classic WebDriver hands back neither the page's console nor what it threw",
      pointerLock:
        "WebKitGTK's automation turns every mouse event it makes into motion while the pointer is " +
        'locked (webkitWebViewBaseSynthesizeMouseEvent): presses and releases never reach the page, ' +
        "and motion comes off by the view's place on the screen. Real X input (xdotool) under the same lock " +
        'does reach it (tests/web/pages/input-probe.html shows both). So the click that takes the lock is ' +
        'checked, not the one that would end the demo: the page without pointer lock ends it',
      buttons:
        "WebKitGTK's automation releases every button as the left one: the middle or right button's mouseup " +
        'comes with button 0, and the button stays down in MouseEvent.buttons; a middle click is checked by ' +
        'its press',
      touch:
        "WebKitGTK's WebDriver takes touch actions but makes a mouse of them (pointerType 'mouse', no touch " +
        'events; tests/web/pages/input-probe.html shows it): what a touch test checks besides (the layout, ' +
        'the keys) is kept',
      frame:
        "WebKitGTK's WebDriver reaches a frame's document only by switching to the frame (POST /frame), which " +
        "gives the frame the focus as no click would (the page's activeElement becomes the <iframe>): an " +
        "embedded demo is read from the host page and its screenshot until the first click, from inside the " +
        'frame after',
    },
    errors: [],
    console: [],

    goto: (url) => serially(() => browser.navigateTo(url)),
    evaluate: (expression) => serially(() => evaluate(expression)),

    // Each command in the frame switches to it and back, so that the page's
    // own commands, its input and its screenshots among them, go to the
    // page. The page's actions reach the frame as they are: the mouse the
    // frame under it, keys the frame with the focus.
    async frame(selector) {
      const inFrame = (fn) =>
        serially(async () => {
          try {
            await browser.switchToFrame(await browser.findElement('css selector', selector));
            return await fn();
          } finally {
            await browser.switchToFrame(null);
          }
        });
      const end = Date.now() + 10000;
      for (;;) {
        const found = await inFrame(() => true).catch((error) => error);
        if (found === true) break;
        if (Date.now() > end) throw new Error(`webkit: no frame in ${selector} after 10 s: ${found.message}`);
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      return { evaluate: (expression) => inFrame(() => evaluate(expression)), errors: [], console: [] };
    },

    key(type, code) {
      if (!(code in KEYS)) throw new Error(`no key ${JSON.stringify(code)} (known: ${Object.keys(KEYS).join(', ')})`);
      const keys = browser.action('key', { id: 'keyboard' });
      return perform(type === 'down' ? keys.down(KEYS[code]) : keys.up(KEYS[code]));
    },
    pointerMove: (x, y) => perform(mouse().move(to(x, y))),
    pointerButton: (type, button) => perform(type === 'down' ? mouse().down({ button }) : mouse().up({ button })),
    // One finger source per point, by id.
    touch: (type, points) =>
      perform(
        ...points.map(({ id = 0, x, y }) =>
          type === 'end' ? finger(id).up() : type === 'start' ? finger(id).move(to(x, y)).down() : finger(id).move(to(x, y)),
        ),
      ),

    // A minimised window's page is hidden; setting the window's rectangle
    // restores it.
    hide: () => serially(() => browser.minimizeWindow()),
    show: () => serially(() => browser.setWindowRect(rect.x, rect.y, rect.width, rect.height)),

    // The window refitted around a page of the size asked for.
    cannotView: ({ width }) =>
      width < narrowest ? `MiniBrowser's window holds a page no narrower than ${narrowest} CSS pixels (its toolbar)` : '',
    async view({ width, height }) {
      rect = await serially(() => fitViewport(browser, width, height));
    },

    // Classic WebDriver's way: the paths typed into the input, one a line.
    setFiles: (selector, paths) =>
      serially(async () => {
        const element = await browser.findElement('css selector', selector);
        await browser.elementSendKeys(element[ELEMENT_KEY], paths.join('\n'));
      }),

    // Each element's computed role and label; one out of the accessibility
    // tree (hidden) has no role, which WebKitWebDriver answers with an
    // unknown error of no message.
    buttonNames: () =>
      serially(async () => {
        const names = [];
        for (const element of await browser.findElements('css selector', 'body *')) {
          const id = element[ELEMENT_KEY];
          const role = await browser.getElementComputedRole(id).catch((error) => {
            if (error.name === 'unknown error' && error.message.startsWith('WebDriverError: unknown error when running'))
              return null;
            throw error;
          });
          if (role === 'button') names.push(await browser.getElementComputedLabel(id));
        }
        return names;
      }),

    screenshot: () => serially(async () => Buffer.from(await browser.takeScreenshot(), 'base64')),

    async close() {
      await serially(() => browser.deleteSession()).catch(() => {});
      await cleanUp();
    },
  };
}
