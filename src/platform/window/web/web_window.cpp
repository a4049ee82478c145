// The browser "window": the page's canvas, shown at open and hidden at close,
// the page's focus and visibility, and close requests from the page (the
// sheet page closes a viewer before starting the next).
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>

#include "window/web/web_keys.h"
#include "window/web/web_state.h"
#include "window/window.h"

namespace plimko::window {

namespace web {

State g_state;

namespace {

// The longest wait_for_events sleeps: a page shown again is seen within it
// even were its events missed.
constexpr long long kLongestWaitMs = 1000;

// clang-format off
// Finds the canvas, once, at start: the page's Module.canvas, else its
// #picture. The EM_JS bodies take it from webLayer (web_page.js), html5.h
// by `target` (kCanvas) among its special targets, which the listeners'
// registrations link in. 0 when there is no canvas.
EM_JS(int, web_find_canvas, (const char* target), {
  const canvas = Module.canvas || document.getElementById("picture");
  if (!canvas || typeof canvas.getContext !== "function") return 0;
  webLayer.canvas = canvas;
  specialHTMLTargets[UTF8ToString(target)] = canvas;
  return 1;
});

EM_JS(int, web_page_has_focus, (), {
  return document.hasFocus() ? 1 : 0;
});

EM_JS(int, web_page_hidden, (), {
  return document.hidden ? 1 : 0;
});

EM_JS(int, web_page_full_screen, (), {
  return document.fullscreenElement ? 1 : 0;
});

// A canvas of the picture's size, black; the page scales it (onPictureSize).
EM_JS(void, web_show_canvas, (int width, int height, const char* title), {
  const canvas = webLayer.canvas;
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext("2d");
  context.fillStyle = "black";
  context.fillRect(0, 0, width, height);
  canvas.hidden = false;
  const name = UTF8ToString(title);
  if (name) document.title = name;
  if (Module.onPictureSize) Module.onPictureSize(width, height);
});

// Hides the canvas and gives back what the program took.
EM_JS(void, web_hide_canvas, (), {
  const canvas = webLayer.canvas;
  if (canvas) canvas.hidden = true;
  if (document.pointerLockElement === canvas) document.exitPointerLock();
  if (document.fullscreenElement && document.exitFullscreen) {
    const left = document.exitFullscreen();
    if (left) left.catch(() => {});
  }
});

// The page asks a program to close by setting Module.plimkoCloseRequested.
EM_JS(int, web_take_close_request, (), {
  const asked = Module.plimkoCloseRequested ? 1 : 0;
  Module.plimkoCloseRequested = false;
  return asked;
});

// Sleeps up to `ms`, or until the page gains the focus or changes
// visibility; the browser runs meanwhile.
EM_ASYNC_JS(void, web_sleep_until_news, (int ms), {
  await new Promise((resolve) => {
    let timer = 0;
    const done = () => {
      clearTimeout(timer);
      window.removeEventListener("focus", done);
      document.removeEventListener("visibilitychange", done);
      resolve();
    };
    timer = setTimeout(done, ms);
    window.addEventListener("focus", done);
    document.addEventListener("visibilitychange", done);
  });
});
// clang-format on

EM_BOOL on_focus(int event_type, const EmscriptenFocusEvent*, void*) {
  g_state.focused = event_type == EMSCRIPTEN_EVENT_FOCUS;
  if (!g_state.focused) lose_focus(&g_state.keys);
  return EM_FALSE;
}

EM_BOOL on_full_screen(int, const EmscriptenFullscreenChangeEvent* e, void*) {
  g_state.in_full_screen = e->isFullscreen;
  unsettle(&g_state.settle, emscripten_get_now());  // the layout changed (web_settle.h)
  return EM_FALSE;
}

EM_BOOL on_visibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
  g_state.hidden = e->hidden;
  if (g_state.hidden) lose_focus(&g_state.keys);
  return EM_FALSE;
}

}  // namespace
}  // namespace web

using web::g_state;

bool start(std::string* error, EndForLostDisplay) {  // a page's canvas cannot go
  if (g_state.started) return true;
  if (!web::web_find_canvas(web::kCanvas)) {
    *error = "no display (the page has no <canvas id=\"picture\">)";
    return false;
  }
  g_state.focused = web::web_page_has_focus();
  g_state.hidden = web::web_page_hidden();
  g_state.in_full_screen = web::web_page_full_screen();
  const auto window_target = EMSCRIPTEN_EVENT_TARGET_WINDOW;
  emscripten_set_focus_callback(window_target, nullptr, EM_FALSE, web::on_focus);
  emscripten_set_blur_callback(window_target, nullptr, EM_FALSE, web::on_focus);
  emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, web::on_visibility);
  emscripten_set_fullscreenchange_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_FALSE,
                                           web::on_full_screen);
  if (!web::listen_for_input()) {
    emscripten_html5_remove_all_event_listeners();
    *error = "no display (cannot listen to the page's canvas)";
    return false;
  }
  g_state.started = true;
  return true;
}

std::optional<Opened> open(const OpenRequest& request, std::string* error) {
  if (!g_state.started) {
    *error = "the window system has not been started";
    return std::nullopt;
  }
  g_state.width = request.width;
  g_state.height = request.height;
  g_state.full_screen = request.full_screen;
  web::web_show_canvas(request.width, request.height, request.title);
  web::listen_for_touch(request.full_screen);
  g_state.open = true;
  g_state.picture_lost = true;
  if (!g_state.measured) web::measure_refresh();
  return Opened{g_state.period, true};  // show() waits for the browser's animation frame
}

void close() {
  // Listeners go first: none may call into a program that has ended.
  if (g_state.started) emscripten_html5_remove_all_event_listeners();
  if (g_state.started) web::stop_touch();
  if (g_state.started || g_state.open) web::web_hide_canvas();
  g_state = web::State{};
}

Events handle_events() {
  // The browser's events were handled as they came, while the program
  // waited; only the page's close request is left to take.
  Events found;
  found.close_requested = g_state.open && web::web_take_close_request();
  return found;
}

bool active() {
  return g_state.open && g_state.focused && !g_state.hidden;
}

// Out of full screen the page is an ordinary window: seen while visible,
// focused or not (behind another window, in a frame on another page). In
// full screen it is seen only with the focus, as a full-screen window is.
bool showing() {
  return g_state.open && !g_state.hidden && (g_state.focused || !g_state.in_full_screen);
}

void wait_for_events(std::chrono::microseconds at_most) {
  if (!g_state.started) return;
  // At least a millisecond: the browser must get its turn, or the loop
  // would spin without it ever delivering the news.
  const long long ms = std::chrono::duration_cast<std::chrono::milliseconds>(at_most).count();
  web::web_sleep_until_news(static_cast<int>(std::clamp(ms, 1LL, web::kLongestWaitMs)));
}

}  // namespace plimko::window
