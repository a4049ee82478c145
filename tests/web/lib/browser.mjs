// Debian's Chromium, headless, driven over the DevTools protocol through a
// pipe (--remote-debugging-pipe: NUL-terminated JSON on fds 3 and 4), so
// nothing comes from a registry: the tests' Chromium back end
// (engine-chromium.mjs) and the measurements (bench/web/) stand on it.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { keyOf } from './keys.mjs';

const CHROMIUM = process.env.PLIMKO_CHROMIUM || '/usr/bin/chromium';
// 960x720 CSS pixels at one device pixel each: the picture fits 3 times.
export const VIEW_WIDTH = 960;
export const VIEW_HEIGHT = 720;

export class Browser {
  static async launch() {
    const profile = mkdtempSync(join(tmpdir(), 'plimko-chromium-'));
    const child = spawn(
      CHROMIUM,
      [
        '--headless',
        '--no-sandbox',
        '--disable-gpu',
        '--disable-quic',
        '--no-first-run',
        '--disable-background-networking',
        '--disable-component-update',
        '--disable-sync',
        '--disable-extensions',
        '--force-color-profile=srgb',
        '--force-device-scale-factor=1',
        `--window-size=${VIEW_WIDTH},${VIEW_HEIGHT}`,
        `--user-data-dir=${profile}`,
        '--remote-debugging-pipe',
        'about:blank',
      ],
      { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] },
    );
    const browser = new Browser(child, profile);
    await browser.send('Target.setDiscoverTargets', { discover: true });
    return browser;
  }

  constructor(child, profile) {
    this.child = child;
    this.profile = profile;
    this.nextId = 1;
    this.pending = new Map();
    this.listeners = new Set();
    this.stderr = '';
    this.exited = false;
    child.stderr.on('data', (d) => {
      this.stderr = (this.stderr + d).slice(-4000);
    });
    let buffered = Buffer.alloc(0);
    child.stdio[4].on('data', (chunk) => {
      buffered = Buffer.concat([buffered, chunk]);
      for (let end; (end = buffered.indexOf(0)) >= 0; ) {
        const message = JSON.parse(buffered.subarray(0, end).toString('utf8'));
        buffered = buffered.subarray(end + 1);
        this.dispatch(message);
      }
    });
    child.on('exit', () => {
      this.exited = true;
      for (const { reject } of this.pending.values())
        reject(new Error(`chromium ended: ${this.stderr}`));
      this.pending.clear();
    });
  }

  dispatch(message) {
    if (message.id !== undefined) {
      const waiting = this.pending.get(message.id);
      if (!waiting) return;
      this.pending.delete(message.id);
      if (message.error)
        waiting.reject(new Error(`${waiting.method}: ${JSON.stringify(message.error)}`));
      else waiting.resolve(message.result);
      return;
    }
    for (const listener of this.listeners) listener(message);
  }

  send(method, params = {}, sessionId = undefined) {
    if (this.exited) return Promise.reject(new Error(`chromium ended: ${this.stderr}`));
    const id = this.nextId++;
    const message = { id, method, params };
    if (sessionId) message.sessionId = sessionId;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, method });
      this.child.stdio[3].write(JSON.stringify(message) + '\0');
    });
  }

  // A new tab in front, attached, with its page and runtime events on. In
  // a window of its own when several pages must run at once: a window shows
  // only its front tab, and headless Chromium pauses the others' frames.
  async newPage({ window = false } = {}) {
    const { targetId } = await this.send('Target.createTarget', {
      url: 'about:blank',
      newWindow: window,
      background: !window,
    });
    if (!window) await this.send('Target.activateTarget', { targetId });
    const { sessionId } = await this.send('Target.attachToTarget', { targetId, flatten: true });
    const page = new Page(this, targetId, sessionId);
    await page.send('Page.enable');
    await page.send('Runtime.enable');
    await page.send('Log.enable');
    await page.send('Emulation.setDeviceMetricsOverride', {
      width: VIEW_WIDTH,
      height: VIEW_HEIGHT,
      deviceScaleFactor: 1,
      mobile: false,
    });
    // Several tabs share one headless window: each gets the focus it
    // would have in front.
    await page.send('Emulation.setFocusEmulationEnabled', { enabled: true });
    return page;
  }

  async close() {
    if (!this.exited) {
      const ended = new Promise((resolve) => this.child.once('exit', resolve));
      this.send('Browser.close').catch(() => {});
      const timer = setTimeout(() => this.child.kill('SIGKILL'), 5000);
      await ended;
      clearTimeout(timer);
    }
    rmSync(this.profile, { recursive: true, force: true });
  }
}

export class Page {
  constructor(browser, targetId, sessionId) {
    this.browser = browser;
    this.targetId = targetId;
    this.sessionId = sessionId;
    this.console = [];
    this.errors = [];
    this.log = [];  // the browser's own console lines: violations, failed loads
    this.listener = (m) => {
      if (m.sessionId !== sessionId) return;
      if (m.method === 'Log.entryAdded') this.log.push(`${m.params.entry.level}: ${m.params.entry.text}`);
      if (m.method === 'Runtime.consoleAPICalled')
        this.console.push(m.params.args.map((a) => a.value ?? a.description).join(' '));
      if (m.method === 'Runtime.exceptionThrown')
        this.errors.push(m.params.exceptionDetails.exception?.description ?? m.params.exceptionDetails.text);
    };
    browser.listeners.add(this.listener);
  }

  send(method, params = {}) {
    return this.browser.send(method, params, this.sessionId);
  }

  // From now on each frame of another site that the page loads (an
  // out-of-process iframe) lands in this.frames as a Page of its own, its
  // console followed from the start, until it goes (its page navigates, or
  // it leaves for the page's own site). Its targetId is the frame's id
  // (DOM.describeNode's frameId of its <iframe>). Frames inside it are not
  // followed.
  async followFrames() {
    this.frames = [];
    const listener = async (m) => {
      if (m.sessionId !== this.sessionId) return;
      if (m.method === 'Target.detachedFromTarget') {
        const gone = this.frames.find((f) => f.sessionId === m.params.sessionId);
        if (gone) this.browser.listeners.delete(gone.listener);
        this.frames = this.frames.filter((f) => f !== gone);
        return;
      }
      if (m.method !== 'Target.attachedToTarget') return;
      const { sessionId, targetInfo } = m.params;
      let frame;
      try {
        // A worker waits for us too; it is let go as it is.
        if (targetInfo.type !== 'iframe') {
          await this.browser.send('Runtime.runIfWaitingForDebugger', {}, sessionId);
          return;
        }
        frame = new Page(this.browser, targetInfo.targetId, sessionId);
        await frame.send('Runtime.enable');
        await frame.send('Log.enable');
        // A frame of another site is a target of its own: it has the focus
        // the page's emulation gives the page (without, its document has
        // none, focused or not, until input reaches it), and on a phone it
        // is touch only too.
        if (this.focusEmulated !== false) await frame.send('Emulation.setFocusEmulationEnabled', { enabled: true });
        if (this.touchOnly) await frame.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 5 });
        await frame.send('Runtime.runIfWaitingForDebugger');
        this.frames.push(frame);
      } catch {
        // Gone as it came (its page navigated on): nothing to follow.
        if (frame) this.browser.listeners.delete(frame.listener);
      }
    };
    this.frameListener = listener;
    this.browser.listeners.add(listener);
    await this.send('Target.setAutoAttach', { autoAttach: true, waitForDebuggerOnStart: true, flatten: true });
  }

  // Puts another tab in front of this one, which hides it (document.hidden)
  // until show(); the only way found to hide a page in headless Chromium
  // (minimising its window or freezing it leaves it visible, and so does
  // focus emulation, which is off meanwhile).
  async hide() {
    await this.emulateFocus(false);
    const { targetId } = await this.browser.send('Target.createTarget', {
      url: 'about:blank',
      background: true,
    });
    this.cover = targetId;
    await this.browser.send('Target.activateTarget', { targetId });
  }

  async show() {
    await this.browser.send('Target.activateTarget', { targetId: this.targetId });
    if (this.cover) await this.browser.send('Target.closeTarget', { targetId: this.cover });
    this.cover = undefined;
    await this.emulateFocus(true);
  }

  async emulateFocus(enabled) {
    this.focusEmulated = enabled;
    for (const target of [this, ...(this.frames ?? [])]) await target.send('Emulation.setFocusEmulationEnabled', { enabled });
  }

  // Resolves at the page's load event.
  async goto(url) {
    const loaded = new Promise((resolve) => {
      const listener = (m) => {
        if (m.sessionId === this.sessionId && m.method === 'Page.loadEventFired') {
          this.browser.listeners.delete(listener);
          resolve();
        }
      };
      this.browser.listeners.add(listener);
    });
    const { errorText } = await this.send('Page.navigate', { url });
    if (errorText) throw new Error(`${url}: ${errorText}`);
    await loaded;
  }

  // The value of a JS expression (awaited when it is a promise).
  async eval(expression) {
    const { result, exceptionDetails } = await this.send('Runtime.evaluate', {
      expression,
      awaitPromise: true,
      returnByValue: true,
    });
    if (exceptionDetails)
      throw new Error(`${expression}: ${exceptionDetails.exception?.description ?? exceptionDetails.text}`);
    return result.value;
  }

  // Polls the expression until it is truthy; its value, or an error naming
  // what was waited for and the last value seen.
  async waitFor(expression, what, timeoutMs = 20000) {
    const end = Date.now() + timeoutMs;
    let value;
    for (;;) {
      value = await this.eval(expression);
      if (value) return value;
      if (Date.now() > end)
        throw new Error(
          `waited ${timeoutMs} ms for ${what}; last ${JSON.stringify(value)}; ` +
            `errors: ${this.errors.join(' | ')}; console: ${this.console.slice(-5).join(' | ')}`,
        );
      await sleep(50);
    }
  }

  async key(type, code) {
    const k = keyOf(code);
    await this.send('Input.dispatchKeyEvent', {
      type: type === 'down' ? 'rawKeyDown' : 'keyUp',
      code,
      key: k.key,
      windowsVirtualKeyCode: k.vk,
      nativeVirtualKeyCode: k.vk,
    });
  }

  // A PNG of the viewport, as bytes.
  async screenshot() {
    const { data } = await this.send('Page.captureScreenshot', { format: 'png' });
    return Buffer.from(data, 'base64');
  }

  async close() {
    this.browser.listeners.delete(this.listener);
    this.browser.listeners.delete(this.frameListener);
    for (const frame of this.frames ?? []) this.browser.listeners.delete(frame.listener);
    await this.browser.send('Target.closeTarget', { targetId: this.targetId }).catch(() => {});
  }
}

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
