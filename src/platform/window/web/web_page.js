// Linked into each web program (--post-js, cmake/web.cmake): the one list of
// the names the pages (web/) and the web window layer share, and the
// layer's JavaScript that is no EM_JS body.
//
// The page sets, on the object it hands the program's factory
// (createPlimko, createPlimkoSheet; runProgram in web/page.js), which
// becomes the module:
//   canvas                the <canvas> to draw on, else the page's #picture.
//                         The layer finds it once, at start, and keeps to
//                         that element until the program ends; with none
//                         the program does not start ("no display").
//   onPictureSize(w, h)   called when the layer gives the canvas a size: at
//                         open, and when the picture changes size. The page
//                         scales the canvas then.
//   onPicture()           called each time the layer has put a picture on
//                         the canvas; the page counts them.
//   holdKey(code, held)   set by the layer (below), called by the page: its
//                         on-screen control for the key of that
//                         KeyboardEvent.code ("ArrowLeft") is held or let
//                         go. Held keys count as the keyboard's do, beside
//                         them.
//   plimkoCloseRequested  true asks the program to close, as a window's
//                         close button would. The layer reads it and sets it
//                         back to false as it handles events.
//   onExit(status), onAbort(what), printErr(line)
//                         emscripten's own: the program has ended, aborted,
//                         or written a line to stderr.
//
// The layer and emscripten set, on the module:
//   startMain(args)       runs main; see below.
//   FS                    emscripten's file system, where the page writes the
//                         art or the sheet before it calls startMain.
//   holdKey(code, held)   see above.
// The pages use nothing else of the module. Emscripten's callMain is not
// exported: startMain stands in for it.
//
// While the program runs, the page's first touch (pointerdown of a touch,
// anywhere) is the layer's: it goes no further, not to the canvas and not to
// the page's controls, and asks for full screen where the program opened a
// full-screen display. The page's own listeners for it must come first (they
// see it: a capture listener on window added before the program starts).
//
// Of the page itself the layer changes only the canvas's width, height and
// hidden (shown at open, hidden at close), document.title (the window's
// title), the pointer lock (the canvas's) and full screen (the whole
// page's). window.plimkoPage is the page's, for its tests (page.js).

// The layer's own state, in this program's instance and out of the page's
// sight: the canvas found at start (web_window.cpp), the ImageData over
// the picture's memory, kept from one picture to the next (web_present.cpp),
// and where a point of the page is on the picture (web_input.cpp).
var webLayer = {
  canvas: null,
  image: null,
  // The KeyboardEvent.code names the page's controls hold, and whether that
  // changed since the layer last looked (web_touch.cpp).
  held: new Set(),
  heldChanged: false,
  // The picture pixel [column, row] under the point (clientX, clientY) of the
  // page (in the picture's own size, whatever the page's scale), or null
  // when the point is off the picture.
  pictureAt(x, y) {
    const canvas = this.canvas;
    const box = canvas.getBoundingClientRect();
    if (!canvas.width || !box.width || x < box.left || y < box.top || x >= box.right || y >= box.bottom)
      return null;
    const column = Math.floor(((x - box.left) * canvas.width) / box.width);
    const row = Math.floor(((y - box.top) * canvas.height) / box.height);
    return [Math.min(column, canvas.width - 1), Math.min(row, canvas.height - 1)];
  },
  // Whether the page is an installed app's whole window already (a display
  // of standalone or fullscreen; iOS's home-screen app, navigator.standalone),
  // where the page fills the screen without asking for full screen: iOS
  // has no full screen to ask for.
  standalone() {
    if (navigator.standalone === true) return true;
    return !!(window.matchMedia && matchMedia("(display-mode: standalone), (display-mode: fullscreen)").matches);
  },
};

Module["holdKey"] = function (code, held) {
  const name = String(code);
  if (held === webLayer.held.has(name)) return;
  if (held) webLayer.held.add(name);
  else webLayer.held.delete(name);
  webLayer.heldChanged = true;
};

// Touches (web_touch.cpp): the page's first, taken for the page; and the
// finger on the picture, which is the mouse: its picture pixel while it
// moves, and a tap (short, hardly moving) as a click.
webLayer.touch = {
  kTapMs: 300,       // longer is a hold, not a tap
  kTapSlopCss: 10,   // further is a drag, not a tap
  listening: null,   // the listeners, while the layer listens
  fullScreen: false, // the open display's: whether the first touch asks for it
  taken: false,      // the page's first touch came
  finger: null,      // the finger on the picture: { id, x, y, at, far }
  moved: false,      // its place changed since take()
  place: [0, 0],
  taps: 0,

  listen(fullScreen) {
    // A program that opens again keeps the listeners, with the new open's mode.
    this.fullScreen = fullScreen;
    if (this.listening) return;
    const canvas = webLayer.canvas;
    // The first touch goes no further, its release included; the release
    // asks for the whole screen, since a touch's press is no user gesture
    // to a browser, and its release is.
    let first = null;
    const firstDown = (e) => {
      if (e.pointerType !== "touch" || this.taken) return;
      this.taken = true;
      first = e.pointerId;
      e.stopImmediatePropagation();
      e.preventDefault();  // and no mouse events made up from it
      window.focus();
    };
    const firstUp = (e) => {
      if (first === null || e.pointerId !== first) return;
      first = null;
      e.stopImmediatePropagation();
      const page = document.documentElement;
      if (e.type === "pointerup" && this.fullScreen && document.fullscreenEnabled && !document.fullscreenElement &&
          page.requestFullscreen && !webLayer.standalone()) {
        const asked = page.requestFullscreen();
        if (asked) asked.catch(() => {});
      }
    };
    const at = (e) => {
      const place = webLayer.pictureAt(e.clientX, e.clientY);
      if (!place) return;
      this.place = place;
      this.moved = true;
    };
    const down = (e) => {
      if (e.pointerType !== "touch" || this.finger) return;
      e.preventDefault();
      this.finger = { id: e.pointerId, x: e.clientX, y: e.clientY, at: e.timeStamp, far: false };
      at(e);
    };
    const move = (e) => {
      const finger = this.finger;
      if (!finger || e.pointerId !== finger.id) return;
      if (Math.hypot(e.clientX - finger.x, e.clientY - finger.y) > this.kTapSlopCss) finger.far = true;
      at(e);
    };
    const up = (e) => {
      const finger = this.finger;
      if (!finger || e.pointerId !== finger.id) return;
      this.finger = null;
      if (e.type === "pointerup" && !finger.far && e.timeStamp - finger.at < this.kTapMs) this.taps += 1;
    };
    this.listening = [
      [window, "pointerdown", firstDown, { capture: true }],
      [window, "pointerup", firstUp, { capture: true }],
      [window, "pointercancel", firstUp, { capture: true }],
      [canvas, "pointerdown", down, {}],
      [canvas, "pointermove", move, {}],
      [canvas, "pointerup", up, {}],
      [canvas, "pointercancel", up, {}],
    ];
    // No destructuring here: emscripten 3.1.6's minifier breaks it in a for-of.
    for (const l of this.listening) l[0].addEventListener(l[1], l[2], l[3]);
  },

  stop() {
    for (const l of this.listening || []) l[0].removeEventListener(l[1], l[2], l[3]);
    this.listening = null;
  },

  // Bit 0: the finger moved, to the picture pixel now in the ints at x and
  // y; bit 1: a tap came.
  take(x, y) {
    let found = 0;
    if (this.moved) {
      HEAP32[x >> 2] = this.place[0];
      HEAP32[y >> 2] = this.place[1];
      found |= 1;
    }
    if (this.taps) found |= 2;
    this.moved = false;
    this.taps = 0;
    return found;
  },
};

// The pages start main with Module.startMain(args), not callMain:
// emscripten 3.1.6's callMain ends the runtime only when main returns
// without ever having waited, and here main waits for every frame
// (ASYNCIFY). This ends it, with main's status, whenever main returns;
// Module.onExit then tells the page.
Module["startMain"] = function (args) {
  callMain(args);
  if (!Asyncify.currData) return;  // ended already, or never waited
  Asyncify.whenDone().then(
    (status) => {
      try {
        exit(status);
      } catch (ended) {
        // exit() throws ExitStatus to unwind whoever called it: nobody here.
      }
    },
    () => {},  // exit() from within main: onExit has been called already
  );
};
