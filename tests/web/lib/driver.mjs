// One page in one browser engine, the same to a test whichever engine it is:
//
//   const page = await launch('firefox');     // 'chromium', 'firefox', 'webkit'
//   page.engine, page.version                  // 'firefox', 'Firefox 153.9.0'
//   await page.goto(url)                       // resolves at the load event
//   await page.eval(expression)                // its value, awaited if a promise
//   await page.waitFor(expression, what, ms)   // polls until truthy
//   await page.key('down' | 'up', code)        // by KeyboardEvent.code
//   await page.move(x, y); await page.moveBy(dx, dy)
//   await page.press(button); await page.release(button)   // 'left', 'middle', 'right'
//   await page.click(x, y, { holdMs, button })
//   await page.touch('start' | 'move' | 'end', [{ id, x, y }])   // fingers by id
//   await page.tap(x, y)                       // a short touch that hardly moves
//   await page.hide(); await page.show()       // document.hidden, and back
//   await page.setFiles(selector, paths)       // an <input type=file> chosen
//   await page.view({ width, height, ratio, phone })   // the viewport; see below
//   page.cannotView({ width, height, ratio, phone })   // why not, or ''
//   await page.screenshot()                    // PNG bytes of the viewport
//   await page.buttonNames()                   // accessible names of the shown buttons
//   const frame = await page.frame(selector)   // the document in an <iframe>; see below
//   page.errors, page.console                  // what the page threw, logged
//   page.log                                   // the browser's own lines (Chromium)
//   page.pid                                   // the browser's process, root of all it runs
//   await page.close()
//
// The viewport is VIEW_WIDTH x VIEW_HEIGHT CSS pixels at one device pixel
// each, in every engine. Positions are in CSS pixels from the viewport's
// top left. Relative motion moves the pointer from where it is, as a hand
// would: under pointer lock the page reads it as movementX/Y.
//
// view() sets the viewport to width x height CSS pixels (default the one
// above) at `ratio` device pixels each (default 1), as a phone when `phone`
// (touch only, its primary pointer coarse); a view the engine cannot give
// (another ratio, a phone, narrower than WebKit's window gets) throws with
// its reason, which page.cannotView(view) gives beforehand ('' for one it
// can). The fixture (site.mjs) puts the default back before each test. In
// Firefox (a real window) a page in full screen has the whole X screen, not
// the view; view() takes it out of full screen first. Headless Chromium
// keeps the view in full screen.
//
// buttonNames() are the page's buttons in its accessibility tree, as the
// engine's automation reads them: Chromium's tree, Firefox's accessible
// role and name locator (null for a name it cannot confirm), WebKit's
// computed role and label. A hidden button is in none of them.
//
// frame(selector) waits (up to 10 s) until it reaches the document of the
// <iframe> the selector finds on the current page: frame.eval and
// frame.waitFor as the page's, frame.errors, frame.console and frame.log
// as the page's, followed from the frame's start. A frame that navigates
// to another site is reached again by a new page.frame. The page's input
// goes where a hand's would: the mouse and fingers to the frame under them
// (and on to it while a button or finger is down), keys to the frame with
// the focus.
//
// What an engine's automation cannot do is said, not faked: page.can.X is
// false and page.why.X says why, for X in pointerLock (a click under the
// lock reaches the page), escape (the Escape key gives a locked pointer
// back), buttons (a middle or right button's release reaches the page as
// that button's), touch, hide, ratio (a view at another ratio than 1),
// phone, console (page.console and page.errors filled; empty where not),
// frame (reaching a frame without disturbing the page) (and
// page.require(X) throws with that reason), so a test can print why and
// check what it can instead. frame(selector, { anyway: true }) reaches it
// all the same, once what it disturbs no longer matters.
// 960x720 CSS pixels at one device pixel each: the picture fits 3 times.
export const VIEW_WIDTH = 960;
export const VIEW_HEIGHT = 720;
export const ENGINES = ['chromium', 'firefox', 'webkit'];

// The engines PLIMKO_WEB_ENGINES names (comma-separated), default Chromium
// alone; 'all' for every one.
export function requestedEngines(value = process.env.PLIMKO_WEB_ENGINES) {
  if (!value) return ['chromium'];
  const names = value === 'all' ? ENGINES : value.split(',').map((s) => s.trim()).filter(Boolean);
  const unknown = names.filter((n) => !ENGINES.includes(n));
  if (unknown.length)
    throw new Error(`PLIMKO_WEB_ENGINES: no engine ${unknown.join(', ')} (known: ${ENGINES.join(', ')})`);
  return [...new Set(names)];
}

const BACK_ENDS = {
  chromium: () => import('./engine-chromium.mjs'),
  firefox: () => import('./engine-firefox.mjs'),
  webkit: () => import('./engine-webkit.mjs'),
};

export async function launch(engine) {
  if (!BACK_ENDS[engine]) throw new Error(`no engine ${JSON.stringify(engine)} (known: ${ENGINES.join(', ')})`);
  const backEnd = await (await BACK_ENDS[engine]()).start({ width: VIEW_WIDTH, height: VIEW_HEIGHT });
  return page(backEnd);
}

// What every engine shares, over each back end's few primitives.
function page(b) {
  let at = { x: 0, y: 0 };
  const fingers = new Set();
  const DEFAULT_VIEW = { width: VIEW_WIDTH, height: VIEW_HEIGHT, ratio: 1, phone: false };
  let view = DEFAULT_VIEW;
  const unable = (what) => () => Promise.reject(new Error(`${b.engine}: ${b.why[what]}`));
  // Polls the expression in `where` (the page, or a frame) until it is
  // truthy; its value, or an error naming what was waited for and the last
  // value seen.
  const waitFor = async (where, expression, what, timeoutMs = 20000) => {
    const end = Date.now() + timeoutMs;
    for (;;) {
      const value = await where.evaluate(expression);
      if (value) return value;
      if (Date.now() > end)
        throw new Error(
          `${b.engine}: waited ${timeoutMs} ms for ${what}; last ${JSON.stringify(value)}; ` +
            `errors: ${where.errors.join(' | ')}; console: ${where.console.slice(-5).join(' | ')}`,
        );
      await sleep(50);
    }
  };
  const self = {
    engine: b.engine,
    version: b.version,
    pid: b.pid,
    can: Object.freeze({ ...b.can }),
    why: Object.freeze({ ...b.why }),
    errors: b.errors,
    console: b.console,
    log: b.log ?? [],
    goto: (url) => b.goto(url),
    eval: (expression) => b.evaluate(expression),
    key: (type, code) => b.key(type, code),
    screenshot: () => b.screenshot(),
    buttonNames: () => b.buttonNames(),
    // As a hand choosing files in the input's dialog: the page gets its
    // change event. Paths are on this machine, absolute.
    setFiles: (selector, paths) => b.setFiles(selector, paths),
    close: () => b.close(),

    async view(asked = {}) {
      const next = { ...DEFAULT_VIEW, ...asked };
      const cannot = self.cannotView(next);
      if (cannot) throw new Error(cannot);
      if (JSON.stringify(next) === JSON.stringify(view)) return;
      await b.view(next);
      view = next;
    },

    // Why view(asked) would throw, or '' when the engine can give it.
    cannotView(asked = {}) {
      const next = { ...DEFAULT_VIEW, ...asked };
      if (next.ratio !== 1 && !b.can.ratio) return `${b.engine}: ${b.why.ratio}`;
      if (next.phone && !b.can.phone) return `${b.engine}: ${b.why.phone}`;
      const cannot = b.cannotView?.(next);
      return cannot ? `${b.engine}: ${cannot}` : '';
    },

    require(what) {
      if (!(what in b.can)) throw new Error(`no capability ${what}`);
      if (!b.can[what]) throw new Error(`${b.engine}: ${b.why[what]}`);
    },

    waitFor: (expression, what, timeoutMs) => waitFor(b, expression, what, timeoutMs),

    async frame(selector, { anyway = false } = {}) {
      if (!anyway) self.require('frame');
      const f = await b.frame(selector);
      return {
        errors: f.errors,
        console: f.console,
        log: f.log ?? [],
        eval: (expression) => f.evaluate(expression),
        waitFor: (expression, what, timeoutMs) => waitFor(f, expression, what, timeoutMs),
      };
    },

    async move(x, y) {
      await b.pointerMove(x, y);
      at = { x, y };
    },
    async moveBy(dx, dy) {
      if (b.pointerMoveBy) at = await b.pointerMoveBy(dx, dy, at);
      else await self.move(at.x + dx, at.y + dy);
    },
    press: (button = 'left') => b.pointerButton('down', button),
    release: (button = 'left') => b.pointerButton('up', button),

    // Held for a few frames, as a hand would: a press and release between
    // two of the program's polls are no click to it.
    async click(x, y, { holdMs = 100, button = 'left' } = {}) {
      await self.move(x, y);
      await self.press(button);
      await sleep(holdMs);
      await self.release(button);
    },

    // A finger goes down at 'start', moves while down, lifts at 'end'.
    // { anyway: true } sends it where the engine cannot touch, to see what
    // the page gets instead.
    async touch(type, points, { anyway = false } = {}) {
      if (!anyway) self.require('touch');
      for (const { id = 0, x, y } of points) {
        const wrong =
          !['start', 'move', 'end'].includes(type) ? `no touch ${JSON.stringify(type)}` :
          type === 'start' && fingers.has(id) ? `finger ${id} is down already` :
          type !== 'start' && !fingers.has(id) ? `finger ${id} is not down` :
          type !== 'end' && !(Number.isFinite(x) && Number.isFinite(y)) ? `finger ${id} has no position` : '';
        if (wrong) throw new Error(`touch ${type}: ${wrong}`);
      }
      await b.touch(type, points);
      for (const { id = 0 } of points) type === 'end' ? fingers.delete(id) : fingers.add(id);
    },
    // Down and up again within a tap's time, on a finger of its own.
    async tap(x, y) {
      let id = 0;
      while (fingers.has(id)) ++id;
      await self.touch('start', [{ id, x, y }]);
      await sleep(60);
      await self.touch('end', [{ id }]);
    },
    hide: b.can.hide ? () => b.hide() : unable('hide'),
    show: b.can.hide ? () => b.show() : unable('hide'),
  };
  return self;
}

export function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}
