// The browser window layer's state, in one record, and what its files offer
// each other. The "window" is a canvas on the page (web/), found once at
// start; the page scales it and shows what the program's end leaves. One
// file per facility:
//   web_window.cpp   the canvas and its lifetime, focus and visibility,
//                    close requests from the page
//   web_present.cpp  waiting for the browser's animation frames, the
//                    refresh rate they show, putting rows on the canvas
//   web_input.cpp    keys, the mouse, and taking the pointer with a click
//   web_touch.cpp    fingers on the picture, the page's on-screen controls
//   web_page.js      every name the page and the layer share, the layer's
//                    own JavaScript state, Module.startMain
// and the layer's rules as pure records, without emscripten, tested natively:
//   web_pacing.h     the refresh rate, and which frame a picture goes up on
//   web_buttons.h    the mouse's buttons, around the click that takes it
//   web_keys.h       the keys held, and what losing the focus lets go
//   web_settle.h     motion under pointer lock while the layout settles
// JavaScript lives beside the C++ that calls it (EM_JS); the program's
// thread waits with ASYNCIFY, so the browser runs while it does.
#pragma once

#include <chrono>
#include <cstdint>
#include <vector>

#include "window/shared/motion.h"
#include "window/web/web_buttons.h"
#include "window/web/web_keys.h"
#include "window/web/web_pacing.h"
#include "window/web/web_settle.h"
#include "window/window.h"

namespace plimko::window::web {

struct State {
  // The canvas and its lifetime (web_window.cpp).
  bool started = false;  // listeners are up
  bool open = false;
  bool full_screen = true;      // the program asked for it: the first click asks the page
  int width = 0, height = 0;    // the picture's, and the canvas's
  bool focused = false;         // the page has the keyboard
  bool hidden = false;          // document.hidden: another tab, minimised
  bool in_full_screen = false;  // the page is full screen now

  // Presenting (web_present.cpp).
  bool picture_lost = true;    // the canvas is not the last picture handed over
  std::vector<uint32_t> rgba;  // rows converted for ImageData
  Pacing pacing;
  bool measured = false;                    // the refresh rate was measured once, at open
  std::chrono::microseconds period{16667};  // what open() said

  // Input (web_input.cpp).
  bool wants_mouse = false;     // grab_mouse(true) and not given back
  bool reads_mouse = false;     // the program has asked for mouse input since open
  bool pointer_locked = false;  // the canvas has the pointer
  Buttons buttons;
  // No pointer lock in this browser, or it refused one (the second after
  // Escape, a denial): the mouse then goes where the pointer is over the
  // picture, and clicks are the program's.
  bool lock_refused = false;
  bool pointer_asked = false;  // a click has asked for it: the first is never the program's
  // The picture pixel under the pointer (or finger) that the program's mouse
  // is to go to, handed over as a place.
  bool has_target = false;
  int target_x = 0, target_y = 0;
  MouseReport mouse;
  MotionLeftOver motion_left_over;
  Settle settle;             // motion is dropped while the layout settles
  bool tap_release = false;  // a tap's press went out: its release goes with the next report
  HeldKeys keys;
};

extern State g_state;

// web_window.cpp: html5.h's name for the canvas the layer found at start,
// which is no selector: a page's other elements cannot answer to it.
inline constexpr const char* kCanvas = "!plimko-canvas";

// web_present.cpp
// Waits for the next animation frame, at most `timeout_ms` (a hidden page
// has none), and adds it to the pacing. False when none came.
bool wait_for_frame(int timeout_ms);
// Resets the refresh estimate and measures it over a few frames.
void measure_refresh();

// web_input.cpp
// Registers the keyboard and mouse listeners; false when the page has no
// such canvas.
bool listen_for_input();

// web_touch.cpp
// Listens for touches on the page, on the canvas, and for the controls the
// page holds keys with (Module.holdKey); stop_touch stops.
void listen_for_touch(bool full_screen);
void stop_touch();
// Takes the finger on the picture: its place, when it moved, into the
// mouse's target; true when a tap came since the last call.
bool take_finger();
// Takes the keys the page's controls hold into keys, when they changed.
void take_held_keys();

}  // namespace plimko::window::web
