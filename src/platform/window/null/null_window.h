// The null window layer: no window, nothing shown, and every question
// answered from this record. Programs linked with it (tests, benchmarks,
// headless tools) read what was presented, and the rows the core handed over
// with it, and script the input by writing the record. The template for a
// new layer (window/window.h), one file per facility:
//   null_window.cpp   the record; starting, opening, events, closing
//   null_present.cpp  presenting: each picture and its rows recorded
//   null_input.cpp    the mouse and keys the record holds
#pragma once

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "pixels/surface.h"
#include "window/window.h"

namespace plimko::window::null {

struct NullWindow {
  // What the layer answers.
  bool can_start = true;   // start() succeeds
  bool can_open = true;    // open() succeeds
  bool active = true;      // the "window" is in front
  bool restorable = true;  // lost pixels can be taken again
  // Reported, and cleared, at the next needs_whole_picture(): the "window"
  // lost what it showed.
  bool lost_picture = false;
  bool keys_readable = true;
  std::array<bool, 256> keys{};  // held keys, by scan code
  MouseReport mouse;             // handed over at the next take_mouse_input()
  bool close_requested = false;  // reported, and cleared, at the next handle_events()
  std::string display_gone;      // likewise: the display's connection broke
  // What open() says of the display: nothing is displayed, by default, so
  // there is no period and nothing to pace.
  std::chrono::microseconds refresh_period{};
  bool presents_wait = false;

  // What it was told.
  bool started = false;
  EndForLostDisplay end_for_lost_display = nullptr;  // what start() was handed
  bool open = false;
  OpenRequest opened;  // the last open request (its title not kept)
  bool mouse_grabbed = false;
  int presents = 0;
  std::vector<RowRun> changed;            // the rows handed with the last picture
  int waits = 0;                          // wait_for_events calls
  std::chrono::microseconds last_wait{};  // and the longest the last one could take
  // Called with every picture shown, when set.
  void (*on_show)(const Surface& picture) = nullptr;
};

// The one record; reset_null_window() puts back its defaults.
NullWindow& null_window();
void reset_null_window();

}  // namespace plimko::window::null
