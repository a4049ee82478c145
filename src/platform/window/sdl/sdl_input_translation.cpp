/*
 * Turns SDL mouse events and SDL's keyboard snapshot into the platform's mouse report and key
 * array, holding no state itself: report, motion remainder and array belong to the caller, who
 * passes the same remainder each time so that slow motion adds up.
 */
#include "window/sdl/sdl_input_translation.h"

#include "window/shared/key_table.h"
#include "window/shared/reports.h"

namespace plimko::window::sdl {

int button_number(Uint8 sdl_button) {
  switch (sdl_button) {
    case SDL_BUTTON_LEFT:
      return 1;
    case SDL_BUTTON_RIGHT:
      return 2;
    case SDL_BUTTON_MIDDLE:
      return 3;
    default:
      return 0;
  }
}

void add_mouse_event(const SDL_Event& event, int density, int scale, MotionLeftOver* left_over,
                     MouseReport* report) {
  if (event.type == SDL_MOUSEMOTION) {
    const PictureMotion m =
        picture_motion(event.motion.xrel * density, event.motion.yrel * density, scale, left_over);
    add_motion(report, m.dx, m.dy);
  } else if (event.type == SDL_MOUSEBUTTONDOWN || event.type == SDL_MOUSEBUTTONUP) {
    add_button(report, button_number(event.button.button), event.type == SDL_MOUSEBUTTONDOWN);
  }
}

// Entries are only set, never cleared, so the caller starts from an array of false if released
// keys are to read as up.
void add_held_keys(const Uint8* state, int count, std::array<bool, 256>* down) {
  // SDL's scancodes are USB HID usage IDs.
  for (int usage = 0; usage < count && usage < 256; ++usage) {
    if (!state[usage]) continue;
    const int code = scan_code_from_usb_usage(usage);
    if (code) (*down)[code] = true;
  }
}

}  // namespace plimko::window::sdl
