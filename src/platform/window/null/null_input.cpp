// Input on the null layer: whatever the record holds, the mouse handed over
// once; taking the mouse is only recorded.
#include "window/null/null_window.h"
#include "window/shared/reports.h"
#include "window/window.h"

namespace plimko::window {

using null::null_window;

MouseReport take_mouse_input() {
  return take(&null_window().mouse);
}

void grab_mouse(bool take) {
  null_window().mouse_grabbed = take;
}

bool read_keys(std::array<bool, 256>* down) {
  if (!null_window().keys_readable) return false;
  *down = null_window().keys;
  return true;
}

}  // namespace plimko::window
