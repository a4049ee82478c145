// Linked into each web program (--post-js, cmake/web.cmake): the layer's
// JavaScript that is no EM_JS body.

// The layer's own state, in this program's instance and out of the page's
// sight: the canvas found at start (web_window.cpp), and the ImageData over
// the picture's memory, kept from one picture to the next (web_present.cpp).
var webLayer = { canvas: null, image: null };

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
