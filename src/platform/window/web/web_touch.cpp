// Touch in the browser: a finger on the picture is the mouse (the program's
// mouse goes to the picture pixel under it and follows it; a tap is a left
// click), and the page's on-screen controls hold keys (Module.holdKey,
// web_page.js). The page's first touch is the page's, as the first click
// is: it asks for the whole screen where the program opened a full-screen
// display, and is not the program's, on the picture or on a control.
// The listeners are JavaScript's own (webLayer.touch, web_page.js): this
// file takes what they gathered when the program asks.
#include <emscripten/emscripten.h>

#include <array>

#include "window/web/web_keys.h"
#include "window/web/web_state.h"

namespace plimko::window::web {
namespace {

// clang-format off
EM_JS(void, web_listen_for_touch, (int full_screen), {
  webLayer.touch.listen(full_screen !== 0);
});

EM_JS(void, web_stop_touch, (), {
  webLayer.touch.stop();
});

// Where the finger on the picture is, when it moved since the last call
// (returns bit 0, and the picture pixel in *x, *y), and whether a tap came
// (bit 1).
EM_JS(int, web_take_finger, (int* x, int* y), {
  return webLayer.touch.take(x, y);
});

// The keys the page's controls hold, as KeyboardEvent.code names with a
// space after each, into `out` (`size` bytes); -1 when unchanged since the
// last call.
EM_JS(int, web_take_held_keys, (char* out, int size), {
  if (!webLayer.heldChanged) return -1;
  webLayer.heldChanged = false;
  let names = "";
  for (const name of webLayer.held) names += name + " ";
  stringToUTF8(names, out, size);
  return 1;
});
// clang-format on

}  // namespace

void listen_for_touch(bool full_screen) {
  web_listen_for_touch(full_screen);
}

void stop_touch() {
  web_stop_touch();
}

bool take_finger() {
  int x = 0, y = 0;
  const int found = web_take_finger(&x, &y);
  if (found & 1) {
    g_state.has_target = true;
    g_state.target_x = x;
    g_state.target_y = y;
  }
  return (found & 2) != 0;
}

void take_held_keys() {
  // Room for every control a page could sensibly show; a longer list is cut
  // at a name, and the rest are not held.
  std::array<char, 512> names{};
  if (web_take_held_keys(names.data(), static_cast<int>(names.size())) < 0) return;
  set_control_keys(&g_state.keys, names.data());
}

}  // namespace plimko::window::web
