// What both pages share: the facts the browser tests read, the picture's
// placing, and running one of the programs (a fresh module instance each
// time; each program is built with MODULARIZE, cmake/web.cmake). The names
// a page and the programs' window layer share are listed in
// src/platform/window/web/web_page.js.
//
// window.plimkoPage, read by the tests (tests/web/):
//   state           "loading" until main is called, "running", then "ended"
//                   (exit status 0) or "failed" (another status, an abort,
//                   no WebAssembly, a program that would not load)
//   frames          animation frames since the page loaded, counted by the
//                   page's own requestAnimationFrame loop
//   pictures        pictures the program put on the canvas since the page
//                   loaded, counted as the window layer tells of each
//                   (Module.onPicture)
//   firstPictureAt  performance.now() of the first of them, or null
//   pointerLocked   whether the canvas holds the pointer
"use strict";

window.plimkoPage = {
  state: "loading",
  frames: 0,
  pictures: 0,
  firstPictureAt: null,
  pointerLocked: false,
};

requestAnimationFrame(function countFrame() {
  plimkoPage.frames += 1;
  requestAnimationFrame(countFrame);
});

// Module.onPicture: the window layer has put a picture on the canvas.
function countPicture() {
  plimkoPage.pictures += 1;
  if (plimkoPage.firstPictureAt === null) plimkoPage.firstPictureAt = performance.now();
}

document.addEventListener("pointerlockchange", () => {
  plimkoPage.pointerLocked = document.pointerLockElement != null;
});

// Puts the canvas in `room` (CSS pixels: left, top, width, height, from the
// viewport's corner): scaled by the largest whole number of device pixels per
// picture pixel that fits, at least one, centred, its corner on a device
// pixel. The scale is a transform, not a width: layout rounds lengths to
// 1/64 of a CSS pixel, so at ratios such as 3 or 2.625 a width of 1280
// device pixels came out a pixel or two short, and the picture's pixels 3
// and 4 device pixels wide by turns. Returns where the picture landed (CSS
// pixels) and its scale.
function placePicture(canvas, room) {
  const ratio = window.devicePixelRatio || 1;
  const { width, height } = canvas;
  const fits = Math.min((room.width * ratio) / width, (room.height * ratio) / height);
  const scale = Math.max(1, Math.floor(fits));
  const x = Math.round(room.left * ratio) + Math.floor((room.width * ratio - width * scale) / 2);
  const y = Math.round(room.top * ratio) + Math.floor((room.height * ratio - height * scale) / 2);
  canvas.style.width = width + "px";
  canvas.style.height = height + "px";
  canvas.style.transform = `translate(${x / ratio}px, ${y / ratio}px) scale(${scale / ratio})`;
  return {
    scale,
    left: x / ratio,
    top: y / ratio,
    width: (width * scale) / ratio,
    height: (height * scale) / ratio,
  };
}

// Places the picture in `room` as placePicture does, with the line `hint`
// (an element, or null while none is shown) just under it, beside the
// picture and never over it: in the room left below the picture, or, when
// there is not a line's worth, in room taken from the picture.
function placeWithHint(canvas, room, hint) {
  let placed = placePicture(canvas, room);
  if (!hint) return placed;
  const line = hint.offsetHeight;
  if (room.top + room.height - (placed.top + placed.height) < line)
    placed = placePicture(canvas, { ...room, height: Math.max(1, room.height - line) });
  hint.style.left = room.left + "px";
  hint.style.width = room.width + "px";
  hint.style.top = placed.top + placed.height + "px";
  return placed;
}

// Calls `fit` whenever the room for the picture may have changed: a new
// size or orientation, or another device pixel ratio (the window moved to
// another screen, the browser's zoom).
function refitWhenViewChanges(fit) {
  addEventListener("resize", fit);
  let ratio = null;
  const watch = () => {
    if (ratio) ratio.removeEventListener("change", watch);
    ratio = matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`);
    ratio.addEventListener("change", watch);
    fit();
  };
  watch();
}

// Whether this browser can run the programs at all.
function haveWebAssembly() {
  return typeof WebAssembly === "object" && typeof WebAssembly.instantiate === "function";
}

// Starts a program: `factory` (createPlimko, createPlimkoSheet) makes the
// module, `files` ({name, bytes}) go into its file system, then main runs
// with `args`. Resolves with the module once main has started;
// `onEnd(status, why)` is called once when the program has ended (status 0
// for an ordinary end); `onPictureSize(width, height)` whenever the window
// layer gives the canvas a size. plimkoPage follows the program meanwhile.
async function runProgram({ factory, canvas, files, args, onEnd, onPictureSize, printErr }) {
  let ended = false;
  const end = (status, why) => {
    if (ended) return;
    ended = true;
    canvas.hidden = true;
    plimkoPage.state = status === 0 ? "ended" : "failed";
    onEnd(status, why);
  };
  plimkoPage.state = "loading";
  let module;
  try {
    module = await factory({
      canvas,
      onPictureSize,
      onPicture: countPicture,
      onExit: (status) => end(status, ""),
      onAbort: (what) => end(-1, String(what)),
      printErr: printErr || ((line) => console.error(line)),
    });
  } catch (error) {
    end(-1, String(error));
    return null;
  }
  for (const { name, bytes } of files) module.FS.writeFile(name, bytes);
  plimkoPage.state = "running";
  try {
    module.startMain(args);  // src/platform/window/web/web_page.js
  } catch (error) {
    // exit() before the first wait throws ExitStatus, after onExit.
    if (!(error && error.name === "ExitStatus")) end(-1, String(error));
  }
  return module;
}
