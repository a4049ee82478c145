// WebKitGTK, the engine of Safari: Debian's WebKitWebDriver (classic
// WebDriver over HTTP on the loopback interface) driving its MiniBrowser in
// a window on a private Xvfb.
import { existsSync } from 'node:fs';
import { createServer } from 'node:net';

import { buttonActions, keyActions, moveActions, touchActions } from './webdriver-actions.mjs';
import { endGroup, spawnGroup, startDisplay, until } from './x-display.mjs';

const DRIVER = process.env.PLIMKO_WEBKIT_DRIVER || '/usr/bin/WebKitWebDriver';
// The key of an element reference in classic WebDriver.
const ELEMENT = 'element-6066-11e4-a52e-4f735466cecf';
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
    const port = await freePort();
    driver = spawnGroup(DRIVER, [`--port=${port}`], { env: x.env, stdio: ['ignore', 'ignore', 'pipe'] });
    driver.stderr.on('data', (d) => (stderr = (stderr + d).slice(-4000)));
    const http = client(`http://127.0.0.1:${port}`, () => stderr);
    await until(() => http('GET', '/status').then((s) => s.ready, () => false), 'WebKitWebDriver');
    const { sessionId, capabilities } = await http('POST', '/session', {
      capabilities: { alwaysMatch: { 'webkitgtk:browserOptions': { binary: BROWSER, args: ['--automation'] } } },
    });
    const session = (method, path, body) => http(method, `/session/${sessionId}${path}`, body);
    // MiniBrowser's toolbar keeps its window from getting narrower than it.
    await session('POST', '/window/rect', { x: 0, y: 0, width: 1, height });
    const [narrowest] = await session('POST', '/execute/sync', { script: 'return [innerWidth]', args: [] });
    const rect = await fitViewport(session, width, height);
    return webkit(session, capabilities, rect, narrowest, driver.pid, cleanUp);
  } catch (error) {
    await cleanUp();
    throw error;
  }
}

// The window sized so that the page inside it is width x height: the
// browser's own bars take what they take. Its rectangle.
async function fitViewport(session, width, height) {
  await session('POST', '/window/rect', { x: 0, y: 0, width, height });
  const inner = await session('POST', '/execute/sync', { script: 'return [innerWidth, innerHeight]', args: [] });
  const rect = { x: 0, y: 0, width: 2 * width - inner[0], height: 2 * height - inner[1] };
  await session('POST', '/window/rect', rect);
  const now = await session('POST', '/execute/sync', { script: 'return [innerWidth, innerHeight]', args: [] });
  if (now[0] !== width || now[1] !== height)
    throw new Error(`MiniBrowser's page is ${now.join('x')}, not ${width}x${height}`);
  return rect;
}

// The driver starts the MiniBrowser, which starts its web and network
// processes: the driver's pid is the root of them all.
function webkit(direct, capabilities, rect, narrowest, pid, cleanUp) {
  // One command at a time: while a frame's command runs, the session is
  // switched to the frame, and anything else sent meanwhile would go there.
  let last = Promise.resolve();
  const serially = (fn) => {
    const run = last.then(fn, fn);
    last = run.catch(() => {});
    return run;
  };
  const session = (method, path, body) => serially(() => direct(method, path, body));
  const perform = (actions) => session('POST', '/actions', { actions });
  const evaluate = async (expression) => {
    const answer = await direct('POST', '/execute/sync', {
      script: 'return Promise.resolve((0, eval)(arguments[0])).then((v) => [v === undefined, v]);',
      args: [expression],
    }).catch((error) => {
      throw new Error(`${expression}: ${error.message.replace(/^\S+ \S+: /, '')}`);
    });
    return answer[0] ? undefined : answer[1];
  };
  return {
    engine: 'webkit',
    version: `WebKitGTK ${capabilities.browserVersion}`,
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
      phone: 'WebKitWebDriver emulates no device: a window of the size asked for, with a mouse',
      console: "WebKitGTK's classic WebDriver hands back neither the page's console nor what it threw",
      pointerLock:
        "WebKitGTK's automation turns every mouse event it makes into motion while the pointer is " +
        'locked (webkitWebViewBaseSynthesizeMouseEvent): presses and releases never reach the page, ' +
        "and motion comes off by the view's place on the screen",
      buttons:
        "WebKitGTK's automation releases every button as the left one: the middle or right button's mouseup " +
        'comes with button 0, and the button stays down in MouseEvent.buttons',
      touch: "WebKitGTK's WebDriver takes touch actions but makes a mouse of them (pointerType 'mouse', no touch events)",
      frame:
        "WebKitGTK's WebDriver reaches a frame's document only by switching to the frame (POST /frame), which " +
        "gives the frame the focus as no click would (the page's activeElement becomes the <iframe>)",
    },
    errors: [],
    console: [],

    goto: (url) => session('POST', '/url', { url }),

    // WebDriver's script is a function body, so the expression (or script,
    // as the other engines take it: its last statement's value) goes
    // through a global eval. WebDriver awaits a promise it returns, and
    // hands undefined back as null (inside objects too).
    evaluate: (expression) => serially(() => evaluate(expression)),

    // Each command in the frame switches to it and back, so that the page's
    // own commands, its input and its screenshots among them, go to the
    // page. The page's actions reach the frame as they are: the mouse the
    // frame under it, keys the frame with the focus.
    async frame(selector) {
      const inFrame = (fn) =>
        serially(async () => {
          try {
            const element = await direct('POST', '/element', { using: 'css selector', value: selector });
            await direct('POST', '/frame', { id: element });
            return await fn();
          } finally {
            await direct('POST', '/frame', { id: null });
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

    key: (type, code) => perform(keyActions(type, code)),
    pointerMove: (x, y) => perform(moveActions([x, y])),
    pointerButton: (type, button) => perform(buttonActions(type, button)),
    touch: (type, points) => perform(touchActions(type, points)),

    // A minimised window's page is hidden; setting the window's rectangle
    // restores it.
    hide: () => session('POST', '/window/minimize', {}),
    show: () => session('POST', '/window/rect', rect),

    // The window refitted around a page of the size asked for.
    cannotView: ({ width }) =>
      width < narrowest ? `MiniBrowser's window holds a page no narrower than ${narrowest} CSS pixels (its toolbar)` : '',
    async view({ width, height }) {
      rect = await fitViewport(session, width, height);
    },

    // Classic WebDriver's way: the paths typed into the input, one a line.
    async setFiles(selector, paths) {
      const element = await session('POST', '/element', { using: 'css selector', value: selector });
      const id = element[ELEMENT];
      await session('POST', `/element/${id}/value`, { text: paths.join('\n') });
    },

    // Each element's computed role and label; one out of the accessibility
    // tree (hidden) has no role, which WebKitWebDriver answers with an
    // unknown error of no message.
    async buttonNames() {
      const names = [];
      for (const element of await session('POST', '/elements', { using: 'css selector', value: 'body *' })) {
        const id = element[ELEMENT];
        const role = await session('GET', `/element/${id}/computedrole`).catch((error) => {
          if (/: unknown error: $/.test(error.message)) return null;
          throw error;
        });
        if (role === 'button') names.push(await session('GET', `/element/${id}/computedlabel`));
      }
      return names;
    },

    async screenshot() {
      return Buffer.from(await session('GET', '/screenshot'), 'base64');
    },

    async close() {
      await session('DELETE', '').catch(() => {});
      await cleanUp();
    },
  };
}

// Classic WebDriver: JSON over HTTP, each answer's value, or its error.
function client(base, stderr) {
  return async (method, path, body) => {
    let response;
    try {
      response = await fetch(base + path, {
        method,
        headers: body ? { 'Content-Type': 'application/json' } : {},
        body: body && JSON.stringify(body),
      });
    } catch (error) {
      throw new Error(`${method} ${path}: ${error.cause?.message ?? error.message}: ${stderr()}`);
    }
    const answer = await response.json().catch(() => ({}));
    if (!response.ok)
      throw new Error(`${method} ${path}: ${answer.value?.error}: ${answer.value?.message}`);
    return answer.value;
  };
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}
