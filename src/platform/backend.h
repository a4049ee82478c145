// What the software core needs from a real window: the hooks the SDL layer
// fills in. Tests install their own to drive the core without a window.
#pragma once

#include <cstdint>

#include "surface.h"

namespace plimko::core {

struct Backend {
  // Handles every waiting window event (focus, minimise, close requests,
  // exposes). The program's only window-event handling.
  void (*handle_window_events)();
  // False while the window has lost focus or is minimised.
  bool (*active)();
  // Takes the window's pixels again when they were lost (a new size, a
  // reset). False when it cannot, which leaves the display inactive.
  bool (*restore_if_lost)();
  // Shows the finished back buffer and waits for the next displayed frame.
  void (*show)(const Surface& back_buffer);
  // Moves waiting mouse events into the input state (queue_mouse_*).
  void (*collect_mouse_events)();
  // Takes the mouse for the program, or gives it back.
  void (*grab_mouse)(bool take);
  // Fills down[code] for every key in keyboard scan-code numbering; false
  // when the keyboard cannot be read.
  bool (*read_keys)(bool down[256]);
};

// Installs the hooks (nullptr removes them: no window, nothing is shown).
void install_backend(const Backend* backend);
const Backend* backend();

// Mouse events waiting for the next poll.
void queue_mouse_motion(int dx, int dy);
void queue_mouse_button(int button, bool pressed);

// Forgets the mouse and keyboard state: the state before the first poll.
void reset_input();

}  // namespace plimko::core
