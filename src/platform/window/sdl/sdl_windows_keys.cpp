#include "window/sdl/sdl_windows_keys.h"

namespace plimko::window::sdl {

bool keep_from_system(unsigned virtual_key, bool key_down, bool display_active,
                      WindowsKeys* state) {
  Press* press = virtual_key == kLeftWindowsKey    ? &state->left
                 : virtual_key == kRightWindowsKey ? &state->right
                                                   : nullptr;
  if (!press) return false;
  // A key held down repeats its down: the first one decides.
  if (key_down && *press == Press::kNone) *press = display_active ? Press::kKept : Press::kPassed;
  const bool kept = *press == Press::kKept;
  if (!key_down) *press = Press::kNone;
  return kept;
}

}  // namespace plimko::window::sdl
