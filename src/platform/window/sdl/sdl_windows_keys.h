// Whether a press of the system's Windows keys is kept from the system, so
// that it cannot open the Start menu over the full-screen display. Decided
// here, with no Windows in it, so that the rule is tested on any system; the
// keyboard hook (sdl_win32.cpp) only asks.
#pragma once

namespace plimko::window::sdl {

// Virtual-key codes of the left and right Windows keys.
inline constexpr unsigned kLeftWindowsKey = 0x5B;
inline constexpr unsigned kRightWindowsKey = 0x5C;

// Where the press of each key that is down went.
enum class Press { kNone, kKept, kPassed };
struct WindowsKeys {
  Press left = Press::kNone, right = Press::kNone;
};

// For one key event (virtual-key code, down or up) while the display is
// active or not: true when the system must not see it. Only the two Windows
// keys are ever kept, and a press is kept or passed whole: a release goes
// where its press went, whatever became active meanwhile, so the system
// never sees a key up whose down it missed or keeps one down for ever.
bool keep_from_system(unsigned virtual_key, bool key_down, bool display_active, WindowsKeys* state);

}  // namespace plimko::window::sdl
