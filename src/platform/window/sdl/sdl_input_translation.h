// SDL's input in the platform's terms, as pure functions: which SDL button is
// which of ours, window-pixel motion as picture motion, SDL's keyboard state
// as scan codes. No SDL calls: tests drive them with made-up events.
#pragma once

#include <SDL.h>

#include <array>

#include "window/shared/motion.h"
#include "window/window.h"

namespace plimko::window::sdl {

// The platform's number for an SDL mouse button: 1 left, 2 right, 3 middle;
// 0 for any other (side buttons), which the platform does not report.
int button_number(Uint8 sdl_button);

// Adds one SDL mouse event (motion, button down or up; others are ignored)
// to `report`. Motion arrives in the window's units, `density` window pixels
// each (2 on a Wayland output at 200 %), and is added in picture pixels at
// `scale` window pixels per picture pixel, what is left of a picture pixel
// kept per axis in `left_over`.
void add_mouse_event(const SDL_Event& event, int density, int scale, MotionLeftOver* left_over,
                     MouseReport* report);

// Sets down[code] for every key held in SDL's keyboard state (`count`
// entries, indexed by SDL scancode), in PC scan-code numbering; keys a PC
// keyboard does not have are left out.
void add_held_keys(const Uint8* state, int count, std::array<bool, 256>* down);

}  // namespace plimko::window::sdl
