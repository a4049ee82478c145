// Debian's Firefox ESR over its built-in WebDriver BiDi (a WebSocket; node
// 20's client needs --experimental-websocket), in a real window on a
// private Xvfb with a window manager. Headless, the page never has the
// focus; in a window that the window manager activates it has, as on a
// desktop. A fresh profile each time.
import { existsSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

import { buttonActions, keyActions, moveActions, touchActions } from './webdriver-actions.mjs';
import { endGroup, spawnGroup, startDisplay } from './x-display.mjs';

const FIREFOX = process.env.PLIMKO_FIREFOX || '/usr/bin/firefox-esr';

// Nothing of the first-run pages, updates or services that would reach out
// (the remote agent turns off most of the rest itself), and no notices over
// the page when it goes full screen or locks the pointer.
const PREFS = {
  'browser.shell.checkDefaultBrowser': false,
  'browser.startup.homepage_override.mstone': 'ignore',
  'browser.aboutwelcome.enabled': false,
  'datareporting.policy.dataSubmissionEnabled': false,
  'toolkit.telemetry.reportingpolicy.firstRun': false,
  'app.update.disabledForTesting': true,
  'services.settings.server': 'data:,',
  'network.connectivity-service.enabled': false,
  'network.captive-portal-service.enabled': false,
  'browser.safebrowsing.update.enabled': false,
  'extensions.update.enabled': false,
  'full-screen-api.warning.timeout': 0,
  'full-screen-api.transition-duration.enter': '0 0',
  'full-screen-api.transition-duration.leave': '0 0',
  'pointer-lock-api.warning.timeout': 0,
};
// Started on a page of its own: started on about:blank, the focus would be
// in the address bar and stay there through navigation.
const START_PAGE = 'data:text/html,<title>plimko-firefox</title>';

export async function start({ width, height }) {
  if (typeof WebSocket !== 'function')
    throw new Error('Firefox is driven over a WebSocket: run node with --experimental-websocket');
  if (!existsSync(FIREFOX)) throw new Error(`no ${FIREFOX} (Debian package firefox-esr)`);
  const x = await startDisplay({ windowManager: true });
  const profile = mkdtempSync(join(tmpdir(), 'plimko-firefox-'));
  writeFileSync(
    join(profile, 'user.js'),
    Object.entries(PREFS)
      .map(([k, v]) => `user_pref(${JSON.stringify(k)}, ${JSON.stringify(v)});\n`)
      .join(''),
  );
  const child = spawnGroup(
    FIREFOX,
    ['--remote-debugging-port=0', '--profile', profile, '--no-remote', '--new-instance', START_PAGE],
    { env: x.env, stdio: ['ignore', 'ignore', 'pipe'] },
  );
  let stderr = '';
  const cleanUp = async () => {
    await endGroup(child);
    rmSync(profile, { recursive: true, force: true });
    await x.close();
  };
  try {
    const url = await new Promise((resolve, reject) => {
      const timer = setTimeout(() => reject(new Error(`Firefox gave no WebDriver BiDi address: ${stderr}`)), 30000);
      child.stderr.on('data', (d) => {
        stderr = (stderr + d).slice(-4000);
        const found = stderr.match(/WebDriver BiDi listening on (ws:\/\/\S+)/);
        if (found) {
          clearTimeout(timer);
          resolve(found[1]);
        }
      });
      child.once('exit', (code) => reject(new Error(`Firefox ended (${code}): ${stderr}`)));
    });
    const bidi = await connect(`${url}/session`, () => stderr);
    const { capabilities } = await bidi.send('session.new', { capabilities: {} });
    const { contexts } = await bidi.send('browsingContext.getTree', { maxDepth: 0 });
    const context = contexts[0].context;
    await bidi.send('browsingContext.setViewport', {
      context,
      viewport: { width, height },
      devicePixelRatio: 1,
    });
    // Every context's console from its start, frames' included.
    await bidi.send('session.subscribe', { events: ['log.entryAdded', 'browsingContext.contextDestroyed'] });
    // The only Firefox on its display.
    await x.xdotool('search', '--sync', '--onlyvisible', '--class', 'firefox', 'windowactivate', '--sync');
    return firefox(bidi, context, capabilities, child.pid, cleanUp);
  } catch (error) {
    await cleanUp();
    throw error;
  }
}

function firefox(bidi, context, capabilities, pid, cleanUp) {
  // What each context (the page's, each frame's) logged and threw, by its id.
  const logs = new Map();
  const logsOf = (id) => {
    if (!logs.has(id)) logs.set(id, { errors: [], console: [] });
    return logs.get(id);
  };
  const { errors, console: consoleLines } = logsOf(context);
  // Where the mouse's and the fingers' actions go, and that frame's place
  // on the page (see below).
  let mouse = { context, dx: 0, dy: 0 };
  const buttons = new Set();
  let fingers = { context, dx: 0, dy: 0, down: new Set() };
  bidi.events.add((m) => {
    if (m.method === 'browsingContext.contextDestroyed' && m.params.context !== context) {
      logs.delete(m.params.context);
      // The pointer is the page's again, where it is.
      if (mouse.context === m.params.context) mouse = { context, dx: 0, dy: 0 };
      if (fingers.context === m.params.context) fingers = { context, dx: 0, dy: 0, down: new Set() };
    }
    if (m.method !== 'log.entryAdded' || !m.params.source?.context) return;
    const into = logsOf(m.params.source.context);
    if (m.params.type === 'javascript') into.errors.push(m.params.text);
    else into.console.push(m.params.text);
  });
  // The expression's value in a context, as BiDi hands it back.
  const remote = async (expression, where = context) => {
    const answer = await bidi.send('script.evaluate', {
      expression,
      target: { context: where },
      awaitPromise: true,
      resultOwnership: 'none',
    });
    if (answer.type === 'exception') throw new Error(`${expression}: ${answer.exceptionDetails.text}`);
    return answer.result;
  };
  const evaluate = async (expression, where) => fromRemote(await remote(expression, where));

  // Input sent to the page's context lands in the page's own document: on a
  // frame of another site, the frame's <iframe> element gets it and the
  // frame's document never does (measured, clicks, touches and keys alike).
  // So each action goes to the context a hand's would reach, in that
  // context's own coordinates: the mouse and fingers to the frame under
  // them (and on to it while a button or finger is down, as the page's
  // capture would), keys to the frame with the focus.
  const inFrame = (expression) => `(() => { const f = ${expression};
    if (!f || !['iframe', 'frame'].includes(f.localName) || !f.contentWindow) return null;
    const r = f.getBoundingClientRect(), s = getComputedStyle(f);
    return [f.contentWindow, r.left + f.clientLeft + parseFloat(s.paddingLeft), r.top + f.clientTop + parseFloat(s.paddingTop)];
  })()`;
  const descend = async (choose, x = 0, y = 0) => {
    let at = { context, dx: 0, dy: 0 };
    for (;;) {
      const found = await remote(inFrame(choose(x - at.dx, y - at.dy)), at.context);
      if (found.type !== 'array') return at;
      const [window, left, top] = found.value;
      at = { context: window.value.context, dx: at.dx + left.value, dy: at.dy + top.value };
    }
  };
  const under = (x, y) => descend((fx, fy) => `document.elementFromPoint(${fx}, ${fy})`, x, y);
  const focused = () => descend(() => 'document.activeElement');
  const perform = (actions, where = context) => bidi.send('input.performActions', { context: where, actions });
  let cover = null;
  return {
    engine: 'firefox',
    version: `Firefox ${capabilities.browserVersion}`,
    pid,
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
        "Firefox's WebDriver BiDi Escape leaves a locked pointer locked, and where it leaves full screen under " +
        'the lock (as the demo has it) Firefox ends with an X error (XFIXES CreatePointerBarrier, BadValue)',
      phone:
        "Firefox's WebDriver BiDi sets a viewport's size and ratio but emulates no phone: the page's " +
        'primary pointer stays the mouse (a touch still brings up the controls)',
    },
    errors,
    console: consoleLines,

    async goto(url) {
      await bidi.send('browsingContext.navigate', { context, url, wait: 'complete' });
    },

    evaluate: (expression) => evaluate(expression),

    // The context in the frame's element.
    async frame(selector) {
      const end = Date.now() + 10000;
      for (;;) {
        const found = await remote(`(() => { const f = document.querySelector(${JSON.stringify(selector)});
          return f && (['iframe', 'frame'].includes(f.localName) ? f.contentWindow : f.localName); })()`);
        if (found.type === 'string') throw new Error(`firefox: ${selector} is a <${found.value}>, which holds no frame`);
        if (found.type === 'window') {
          const id = found.value.context;
          return { evaluate: (expression) => evaluate(expression, id), ...logsOf(id) };
        }
        if (Date.now() > end) throw new Error(`firefox: no frame in ${selector} after 10 s`);
        await sleep(50);
      }
    },

    async key(type, code) {
      await perform(keyActions(type, code), (await focused()).context);
    },
    async pointerMove(x, y) {
      if (!buttons.size) mouse = await under(x, y);
      await perform(moveActions([x - mouse.dx, y - mouse.dy]), mouse.context);
    },
    async pointerButton(type, button) {
      if (type === 'down') buttons.add(button);
      else buttons.delete(button);
      await perform(buttonActions(type, button), mouse.context);
    },

    // Under pointer lock Firefox takes each move's motion from the middle of
    // the viewport, where it would have put the real pointer back: out from
    // there and back again is a motion of (dx, dy), then one of none; of a
    // lock in a frame, from the middle of the frame.
    async pointerMoveBy(dx, dy, from) {
      const middle = await evaluate('document.pointerLockElement && [innerWidth >> 1, innerHeight >> 1]', mouse.context);
      if (!middle) {
        await this.pointerMove(from.x + dx, from.y + dy);
        return { x: from.x + dx, y: from.y + dy };
      }
      const [x, y] = middle;
      await perform(moveActions([x + dx, y + dy], [x, y]), mouse.context);
      return { x: x + mouse.dx, y: y + mouse.dy };
    },
    async touch(type, points) {
      if (type === 'start' && !fingers.down.size) fingers = { ...(await under(points[0].x, points[0].y)), down: new Set() };
      const { context: where, dx, dy, down } = fingers;
      for (const { id = 0 } of points) type === 'end' ? down.delete(id) : down.add(id);
      await perform(touchActions(type, points.map((p) => ({ ...p, x: p.x - dx, y: p.y - dy }))), where);
    },

    // The element by its shared id, which script.evaluate hands back for a
    // node.
    async setFiles(selector, paths) {
      const { result } = await bidi.send('script.evaluate', {
        expression: `document.querySelector(${JSON.stringify(selector)})`,
        target: { context },
        awaitPromise: false,
        resultOwnership: 'none',
      });
      if (result?.type !== 'node') throw new Error(`no ${selector}`);
      await bidi.send('input.setFiles', { context, element: { sharedId: result.sharedId }, files: paths });
    },

    // Firefox never answers a setViewport while the window is full screen
    // (a frame's full screen included): the page leaves it first.
    async view({ width, height, ratio }) {
      await evaluate(`!!document.fullscreenElement && new Promise((done) => {
        addEventListener('fullscreenchange', () => done(true), { once: true });
        document.exitFullscreen();
      })`);
      await bidi.send('browsingContext.setViewport', { context, viewport: { width, height }, devicePixelRatio: ratio });
    },

    // BiDi finds nodes by their accessible role and name but hands back no
    // name: each button's name is the one of its own strings (label, text,
    // title) that finds it again; null when none does.
    async buttonNames() {
      const locate = async (value) => {
        const { nodes } = await bidi.send('browsingContext.locateNodes', {
          context,
          locator: { type: 'accessibility', value },
        });
        return nodes.map((node) => node.sharedId);
      };
      const buttons = await locate({ role: 'button' });
      if (!buttons.length) return [];
      const { result } = await bidi.send('script.callFunction', {
        functionDeclaration: `(...buttons) => buttons.map((b) => [
          (b.getAttribute('aria-labelledby') || '').split(/\\s+/).filter(Boolean)
            .map((id) => document.getElementById(id)?.textContent ?? '').join(' '),
          b.getAttribute('aria-label'), b.textContent, b.innerText, b.title, b.value,
        ].filter((s) => typeof s === 'string').map((s) => s.replace(/\\s+/g, ' ').trim()).filter(Boolean))`,
        arguments: buttons.map((sharedId) => ({ sharedId })),
        target: { context },
        awaitPromise: false,
        resultOwnership: 'none',
      });
      const named = new Map();
      for (const name of new Set(fromRemote(result).flat()))
        for (const id of await locate({ role: 'button', name })) if (!named.has(id)) named.set(id, name);
      return buttons.map((id) => named.get(id) ?? null);
    },

    async screenshot() {
      const { data } = await bidi.send('browsingContext.captureScreenshot', { context, origin: 'viewport' });
      return Buffer.from(data, 'base64');
    },

    // Another tab in front hides this one; putting it back in front shows it.
    async hide() {
      ({ context: cover } = await bidi.send('browsingContext.create', { type: 'tab' }));
    },
    async show() {
      await bidi.send('browsingContext.activate', { context });
      if (cover) await bidi.send('browsingContext.close', { context: cover });
      cover = null;
    },

    async close() {
      await bidi.send('browser.close').catch(() => {});
      bidi.close();
      await cleanUp();
    },
  };
}

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

// One WebSocket of WebDriver BiDi: commands by id, events to listeners.
async function connect(url, stderr) {
  const socket = new WebSocket(url);
  await new Promise((resolve, reject) => {
    socket.onopen = resolve;
    socket.onerror = () => reject(new Error(`cannot reach ${url}: ${stderr()}`));
  });
  const pending = new Map();
  const events = new Set();
  let nextId = 1;
  socket.onmessage = ({ data }) => {
    const message = JSON.parse(data);
    const waiting = message.id !== undefined && pending.get(message.id);
    if (!waiting) {
      for (const listener of events) listener(message);
      return;
    }
    pending.delete(message.id);
    if (message.type === 'error')
      waiting.reject(new Error(`${waiting.method}: ${message.error}: ${message.message}`));
    else waiting.resolve(message.result);
  };
  socket.onclose = () => {
    for (const { reject, method } of pending.values())
      reject(new Error(`${method}: Firefox closed the connection: ${stderr()}`));
    pending.clear();
  };
  return {
    events,
    send(method, params = {}) {
      if (socket.readyState !== WebSocket.OPEN)
        return Promise.reject(new Error(`${method}: no connection to Firefox: ${stderr()}`));
      const id = nextId++;
      return new Promise((resolve, reject) => {
        pending.set(id, { resolve, reject, method });
        socket.send(JSON.stringify({ id, method, params }));
      });
    },
    close: () => socket.close(),
  };
}

// A BiDi remote value as plain data, as JSON would carry it.
function fromRemote(v) {
  switch (v.type) {
    case 'undefined':
      return undefined;
    case 'null':
      return null;
    case 'string':
    case 'boolean':
      return v.value;
    case 'number':
      return typeof v.value === 'number' ? v.value : Number(v.value);
    case 'bigint':
      return BigInt(v.value);
    case 'array':
      return v.value.map(fromRemote);
    case 'object':
      return Object.fromEntries(v.value.map(([k, item]) => [typeof k === 'string' ? k : fromRemote(k), fromRemote(item)]));
    default:
      throw new Error(`a ${v.type} cannot be handed back from the page`);
  }
}
