// Input in the browser: keys by KeyboardEvent.code (window/shared/key_table.h),
// and the mouse, which is the program's only while the canvas holds the
// pointer (pointer lock). A browser locks the pointer only on a click, so the
// first click on the canvas while the program wants the mouse takes it, and
// is not the program's: neither its press nor its release.
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>

#include "window/shared/motion.h"
#include "window/shared/reports.h"
#include "window/web/web_buttons.h"
#include "window/web/web_keys.h"
#include "window/web/web_settle.h"
#include "window/web/web_state.h"
#include "window/window.h"

namespace plimko::window {

namespace web {
namespace {

// clang-format off
// Asks for the pointer, then for the whole screen where the program opened a
// full-screen display (asking for that uses up the click, so it comes
// second); either may be refused, and nothing changes. Not for the whole
// screen in a frame on another page: Chromium takes a frame's pointer lock
// back as the frame goes full screen. Nor in an installed app's window,
// which has the whole screen already (webLayer.standalone, web_page.js).
// Bit 0: this browser has pointer lock to ask for (not iOS); bit 1: the
// whole screen was asked for.
EM_JS(int, web_take_pointer, (int full_screen), {
  const canvas = webLayer.canvas;
  const page = document.documentElement;
  const lockable = !!(canvas && canvas.requestPointerLock);
  if (lockable) {
    try {
      const asked = canvas.requestPointerLock();
      if (asked && asked.catch) asked.catch(() => {});  // pointerlockerror tells
    } catch (refused) {
      return 0;
    }
  }
  let askedScreen = 0;
  // fullscreenEnabled is false where the page may not (a frame without
  // allow="fullscreen"): asking there only puts a violation in the console.
  if (full_screen && window.top === window.self && document.fullscreenEnabled &&
      !document.fullscreenElement && page.requestFullscreen && !webLayer.standalone()) {
    const asked = page.requestFullscreen();
    if (asked) asked.catch(() => {});
    askedScreen = 2;
  }
  return (lockable ? 1 : 0) | askedScreen;
});

// The picture pixel under the point (clientX, clientY) of the page, in
// *x, *y; 0 when the point is off the picture.
EM_JS(int, web_picture_pixel, (double x, double y, int* px, int* py), {
  const place = webLayer.pictureAt(x, y);
  if (!place) return 0;
  HEAP32[px >> 2] = place[0];
  HEAP32[py >> 2] = place[1];
  return 1;
});

// Device pixels per picture pixel, as the page scaled the canvas.
EM_JS(int, web_canvas_scale, (), {
  const canvas = webLayer.canvas;
  if (!canvas || !canvas.width) return 1;
  const shown = canvas.getBoundingClientRect().width * (window.devicePixelRatio || 1);
  return Math.max(1, Math.round(shown / canvas.width));
});
// clang-format on

// The program's mouse goes to the picture pixel under (clientX, clientY),
// when the point is on the picture.
void place_mouse(double x, double y) {
  int px = 0, py = 0;
  if (!web_picture_pixel(x, y, &px, &py)) return;
  g_state.has_target = true;
  g_state.target_x = px;
  g_state.target_y = py;
}

EM_BOOL on_mouse_down(int, const EmscriptenMouseEvent* e, void*) {
  if (!g_state.open) return EM_FALSE;
  const bool unlocked_ours = g_state.lock_refused && g_state.pointer_asked && g_state.wants_mouse;
  if (g_state.pointer_locked || unlocked_ours) {
    if (unlocked_ours) place_mouse(e->clientX, e->clientY);
    press(&g_state.buttons, e->button, true, &g_state.mouse);
    return EM_TRUE;
  }
  // A program that reads the mouse takes it with a click even while the page
  // lacks the focus: that click is what gives the page the focus (a frame
  // on another page), and the program wants the mouse as soon as it has.
  if (!g_state.wants_mouse && !g_state.reads_mouse) return EM_FALSE;
  const int took = web_take_pointer(g_state.full_screen);
  if (!(took & 1)) g_state.lock_refused = true;
  if (took & 2) unsettle(&g_state.settle, emscripten_get_now());
  g_state.pointer_asked = true;
  press(&g_state.buttons, e->button, false, &g_state.mouse);
  return g_state.focused ? EM_TRUE : EM_FALSE;  // the browser's own part gives the focus
}

EM_BOOL on_mouse_up(int, const EmscriptenMouseEvent* e, void*) {
  return release(&g_state.buttons, e->button, &g_state.mouse) ? EM_TRUE : EM_FALSE;
}

EM_BOOL on_mouse_move(int, const EmscriptenMouseEvent* e, void*) {
  if (!g_state.pointer_locked) {
    if (g_state.lock_refused) place_mouse(e->clientX, e->clientY);
    return EM_FALSE;  // the pointer is the page's too
  }
  // Firefox's own, as the page goes full screen (web_settle.h).
  if (!motion_counts(&g_state.settle, emscripten_get_now())) return EM_TRUE;
  // movementX/Y are CSS pixels; the canvas is scaled in device pixels.
  const double ratio = emscripten_get_device_pixel_ratio();
  const auto device = [ratio](long css) { return static_cast<int>(std::lround(css * ratio)); };
  const PictureMotion moved = picture_motion(device(e->movementX), device(e->movementY),
                                             web_canvas_scale(), &g_state.motion_left_over);
  add_motion(&g_state.mouse, moved.dx, moved.dy);
  return EM_TRUE;
}

EM_BOOL on_pointer_lock(int, const EmscriptenPointerlockChangeEvent* e, void*) {
  const bool locked = e->isActive;
  if (locked == g_state.pointer_locked) return EM_FALSE;
  g_state.pointer_locked = locked;
  g_state.motion_left_over = MotionLeftOver{};
  if (!locked) let_go(&g_state.buttons, &g_state.mouse);  // Escape, or the browser took it back
  return EM_FALSE;
}

// The page's layout changed: a locked pointer may be moved with it.
EM_BOOL on_resize(int, const EmscriptenUiEvent*, void*) {
  unsettle(&g_state.settle, emscripten_get_now());
  return EM_FALSE;
}

// The browser would not lock the pointer: from now on the mouse goes by
// where the pointer is.
EM_BOOL on_pointer_lock_error(int, const void*, void*) {
  g_state.lock_refused = true;
  return EM_FALSE;
}

// F1..F12 (scan codes 0x3B..0x44, 0x57, 0x58) stay the browser's too: reload,
// full screen, its tools.
bool browser_key(int scan) {
  return (scan >= 0x3B && scan <= 0x44) || scan == 0x57 || scan == 0x58;
}

EM_BOOL on_key(int event_type, const EmscriptenKeyboardEvent* e, void*) {
  const int scan = key_changed(&g_state.keys, e->code, event_type == EMSCRIPTEN_EVENT_KEYDOWN);
  if (scan == 0) return EM_FALSE;
  return browser_key(scan) ? EM_FALSE : EM_TRUE;  // true: no scrolling by the arrows
}

// A browser without pointer lock (iOS) will not listen for its news: the
// mouse then goes by where the pointer is from the start.
bool listen_for_pointer_lock() {
  const auto document = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
  const bool listening =
      emscripten_set_pointerlockchange_callback(document, nullptr, EM_TRUE, on_pointer_lock) ==
          EMSCRIPTEN_RESULT_SUCCESS &&
      emscripten_set_pointerlockerror_callback(document, nullptr, EM_TRUE, on_pointer_lock_error) ==
          EMSCRIPTEN_RESULT_SUCCESS;
  g_state.lock_refused = !listening;
  return true;
}

}  // namespace

bool listen_for_input() {
  g_state.buttons = Buttons{};
  const auto page = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  const auto document = EMSCRIPTEN_EVENT_TARGET_DOCUMENT;
  return emscripten_set_keydown_callback(page, nullptr, EM_TRUE, on_key) ==
             EMSCRIPTEN_RESULT_SUCCESS &&
         emscripten_set_keyup_callback(page, nullptr, EM_TRUE, on_key) ==
             EMSCRIPTEN_RESULT_SUCCESS &&
         emscripten_set_mousedown_callback(kCanvas, nullptr, EM_TRUE, on_mouse_down) ==
             EMSCRIPTEN_RESULT_SUCCESS &&
         emscripten_set_mouseup_callback(document, nullptr, EM_TRUE, on_mouse_up) ==
             EMSCRIPTEN_RESULT_SUCCESS &&
         emscripten_set_mousemove_callback(document, nullptr, EM_TRUE, on_mouse_move) ==
             EMSCRIPTEN_RESULT_SUCCESS &&
         emscripten_set_resize_callback(page, nullptr, EM_TRUE, on_resize) ==
             EMSCRIPTEN_RESULT_SUCCESS &&
         listen_for_pointer_lock();
}

}  // namespace web

using web::g_state;

MouseReport take_mouse_input() {
  g_state.reads_mouse = g_state.open;
  // A tap is a press and a release in different reports, as a click is.
  const bool tapped = g_state.open && web::take_finger();
  if (tapped) add_button(&g_state.mouse, 1, true);
  MouseReport report = take(&g_state.mouse);
  if (g_state.tap_release) add_button(&g_state.mouse, 1, false);
  g_state.tap_release = tapped;
  // A place is handed over once the core holds the mouse (grab_mouse(true));
  // before, it would be dropped with the rest.
  if (g_state.wants_mouse && g_state.has_target) {
    place(&report, g_state.target_x, g_state.target_y);
    g_state.has_target = false;
  }
  return report;
}

void grab_mouse(bool take) {
  g_state.wants_mouse = take;
  if (take) return;
  g_state.buttons.taking = 0;
  if (g_state.pointer_locked) emscripten_exit_pointerlock();
}

bool read_keys(std::array<bool, 256>* down) {
  web::take_held_keys();
  web::read_held(g_state.keys, down);
  return true;
}

}  // namespace plimko::window
