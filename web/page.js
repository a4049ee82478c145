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

// The program running now, for the on-screen controls.
let runningModule = null;

// While a program runs the page is its screen: no scrolling, zooming, pull
// to refresh, text selection or long-press menu (page.css, html.running).
document.addEventListener("contextmenu", (e) => {
  if (plimkoPage.state === "running") e.preventDefault();
});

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
  const scale = scaleFor(canvas, room);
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

// The scale placePicture gives the canvas in `room`.
function scaleFor(canvas, room) {
  const ratio = window.devicePixelRatio || 1;
  const fits = Math.min((room.width * ratio) / canvas.width, (room.height * ratio) / canvas.height);
  return Math.max(1, Math.floor(fits));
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

// Lays out the picture, the hint under it (placeWithHint) and the shown
// groups of on-screen controls, `pads` (elements the page's CSS sizes), in
// `room`: the controls beside the picture (the first pad on the left, the
// last on the right) or under it (in the corners), whichever leaves the
// picture the larger scale; beside, on a tie, when the room is wider than
// tall.
function layOut({ canvas, room, hint, pads }) {
  if (!pads.length) return placeWithHint(canvas, room, hint);
  const sizes = pads.map((pad) => ({ width: pad.offsetWidth, height: pad.offsetHeight }));
  const left = pads.length > 1 ? sizes[0].width : 0;
  const right = sizes[sizes.length - 1].width;
  const tall = Math.max(...sizes.map((size) => size.height));
  const beside = { ...room, left: room.left + left, width: Math.max(1, room.width - left - right) };
  const under = { ...room, height: Math.max(1, room.height - tall) };
  const [a, b] = [scaleFor(canvas, beside), scaleFor(canvas, under)];
  const side = a > b || (a === b && room.width > room.height);
  pads.forEach((pad, i) => {
    const last = i === pads.length - 1;
    const { width, height } = sizes[i];
    pad.style.left = (last ? room.left + room.width - width : room.left) + "px";
    pad.style.top = (side ? room.top + (room.height - height) / 2 : room.top + room.height - height) + "px";
  });
  return placeWithHint(canvas, side ? beside : under, hint);
}

// Whether the page is used by touch: its primary pointer is coarse, or a
// touch has come. `changed` is called when it becomes so later.
function watchForTouch(changed) {
  const coarse = matchMedia("(pointer: coarse)");
  let touch = coarse.matches;
  // A convertible folded into a tablet.
  coarse.addEventListener("change", () => {
    if (!coarse.matches || touch) return;
    touch = true;
    changed();
  });
  // Capturing, on window, added before any program starts: a program's
  // layer takes the page's first touch for itself (web_page.js).
  addEventListener(
    "pointerdown",
    (e) => {
      if (e.pointerType !== "touch" || touch) return;
      touch = true;
      changed();
    },
    { capture: true },
  );
  return () => touch;
}

// The on-screen controls in `container`: each element with data-key (a
// KeyboardEvent.code) holds that key of the running program while a finger
// or the mouse presses it (Module.holdKey). Several at once; a finger that
// slides onto another control moves its press there, and off them all lets
// go.
function setUpControls(container) {
  const pressing = new Map();  // pointerId: the control under it, or null
  let held = new Set();
  const update = () => {
    const now = new Set();
    for (const control of pressing.values()) if (control) now.add(control.dataset.key);
    for (const control of container.querySelectorAll("[data-key]"))
      control.classList.toggle("held", now.has(control.dataset.key));
    const module = runningModule;
    if (module && module.holdKey) {
      for (const key of held) if (!now.has(key)) module.holdKey(key, false);
      for (const key of now) if (!held.has(key)) module.holdKey(key, true);
    }
    held = now;
  };
  const under = (e) => {
    const found = document.elementFromPoint(e.clientX, e.clientY);
    return found && container.contains(found) ? found.closest("[data-key]") : null;
  };
  container.addEventListener("pointerdown", (e) => {
    e.preventDefault();  // no mouse events made up from a touch, no focus
    pressing.set(e.pointerId, under(e));
    update();
  });
  addEventListener("pointermove", (e) => {
    if (!pressing.has(e.pointerId)) return;
    const control = under(e);
    if (control === pressing.get(e.pointerId)) return;
    pressing.set(e.pointerId, control);
    update();
  });
  const end = (e) => {
    if (pressing.delete(e.pointerId)) update();
  };
  addEventListener("pointerup", end);
  addEventListener("pointercancel", end);
  container.addEventListener("contextmenu", (e) => e.preventDefault());
  // A new program holds nothing yet.
  return () => {
    held = new Set();
    update();
  };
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

// Registers the site's service worker (sw.js, made by cmake/web.cmake), so
// that the next visit opens with no network: once the page has loaded and
// a program that is starting has shown its first picture, since the
// worker's install fetches the whole site. Not in a frame on another page:
// the host page asked for the demo, not for a worker kept by its visitors'
// browsers. Where there are no service workers (an insecure origin) or none
// can be registered, the page runs as it would without.
function keepForOffline() {
  if (!("serviceWorker" in navigator) || window.top !== window.self) return;
  const register = () => {
    const starting = plimkoPage.state === "loading" || (plimkoPage.state === "running" && plimkoPage.firstPictureAt === null);
    if (starting) setTimeout(register, 100);
    else {
      try {
        navigator.serviceWorker.register("sw.js").catch(() => {});
      } catch (refused) {
        // A document of no origin of its own (a sandbox) may not even ask.
      }
    }
  };
  if (document.readyState === "complete") register();
  else addEventListener("load", register, { once: true });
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
    if (runningModule === module) runningModule = null;
    document.documentElement.classList.remove("running");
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
  runningModule = module;
  document.documentElement.classList.add("running");
  plimkoPage.state = "running";
  try {
    module.startMain(args);  // src/platform/window/web/web_page.js
  } catch (error) {
    // exit() before the first wait throws ExitStatus, after onExit.
    if (!(error && error.name === "ExitStatus")) end(-1, String(error));
  }
  return module;
}
