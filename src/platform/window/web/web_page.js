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
// The pages use nothing else of the module. Emscripten's callMain is not
// exported: startMain stands in for it.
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
  // The picture pixel under the point (clientX, clientY) of the page, in the
  // ints at px and py (the picture's own size, whatever the page's scale);
  // 0 when the point is off the picture.
  pictureAt(x, y, px, py) {
    const canvas = this.canvas;
    const box = canvas.getBoundingClientRect();
    if (!canvas.width || !box.width || x < box.left || y < box.top || x >= box.right || y >= box.bottom)
      return 0;
    const column = Math.floor(((x - box.left) * canvas.width) / box.width);
    const row = Math.floor(((y - box.top) * canvas.height) / box.height);
    HEAP32[px >> 2] = Math.min(column, canvas.width - 1);
    HEAP32[py >> 2] = Math.min(row, canvas.height - 1);
    return 1;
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
