// What the SDL window layer does on Windows alone; elsewhere these do
// nothing, so that the shared files call them without conditions.
#pragma once

namespace plimko::window::sdl {

#ifdef _WIN32
// Before SDL's video starts: the process asks for per-monitor DPI awareness,
// so that Windows does not stretch the window's pixels on a scaled screen
// and the whole-number scaling stays exact.
void prepare_windows();
// After each event handling: the system's Windows keys are kept from it
// while the display is active (a low-level keyboard hook, there only then).
void hold_windows_keys(bool display_active);
// At close: the hook goes.
void release_windows_keys();
// In open, before the window first shows: full screen at once (elsewhere it
// is asked for after the first picture, sdl_present.cpp).
void full_screen_before_showing();
#else
inline void prepare_windows() {}
inline void hold_windows_keys(bool) {}
inline void release_windows_keys() {}
inline void full_screen_before_showing() {}
#endif

}  // namespace plimko::window::sdl
