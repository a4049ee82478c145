// The software core's state, in one record: everything a process starts
// without and builds up through the platform's operations. Nothing here knows
// about any window system.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <vector>

#include "core/display/back_buffer.h"
#include "core/display/pacing.h"
#include "core/drawing/drawing.h"
#include "core/drawing/sprites.h"
#include "core/images/loader.h"
#include "core/input/input.h"
#include "plimko/platform.h"
#include "window/window.h"

namespace plimko::core {

struct CoreState {
  // Images: the decoders enabled, in order.
  Decoders decoders;
  // Drawing and sprites.
  std::array<std::unique_ptr<Sprite>, kSpriteSlots> sprites;
  Drawing drawing;
  // Input.
  Mouse mouse;
  Keyboard keyboard;
  // The display: its picture, whether a window shows it, how presents are
  // paced, and what the window told us.
  BackBuffer back_buffer;
  bool window_started = false;
  bool window_open = false;
  // The window's pixels were lost and could not be taken again: inactive
  // until a later present manages to.
  bool restore_failed = false;
  // A copy of the picture as the window was last handed it, and the rows
  // that differ from it (kept to spare an allocation a frame).
  Surface shown;
  std::vector<window::RowRun> changed;
  // Off only where a benchmark times the drawing alone (bench/): present_frame
  // then spares itself the comparison and hands the layer no rows. Every
  // layer is handed the changed rows otherwise; show/demo_frame measures
  // what working them out costs.
  bool find_changed_rows = true;
  Pacer pacer;
  PaceTime pace_time;
  bool close_requested = false;
  std::string display_error = "the display has not been opened";
};

extern CoreState CORE;

// Back to the state a process starts in: no drawing open, no sprites, no
// back buffer, no decoders, no input. The window layer is not touched.
void reset();

}  // namespace plimko::core
