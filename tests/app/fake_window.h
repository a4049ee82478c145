// The tests' window: the null window layer, with every presented frame
// recorded and input scripted through its record.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pixels/surface.h"
#include "window/null/null_window.h"

namespace plimko::fake {

struct Frames {
  std::vector<Surface> presented;  // every frame shown, oldest first
  bool keep = true;                // false: count presents only
};

// The null window's record: what it answers (active, keys, mouse, ...) and
// what it was told (presents, mouse_grabbed, ...).
window::null::NullWindow& window();
// The frames shown since the last reset.
Frames& frames();

// Adds a mouse motion or a button change for the program's next poll.
void move_mouse(int dx, int dy);
void press_button(int button, bool pressed);

// A fresh process: the core reset and the null window back to its defaults,
// recording frames.
void reset();

// Writes a 24-bit BMP file of the given 0x00RRGGBB pixels.
void write_bmp(const std::string& path, int width, int height, const std::vector<uint32_t>& px);

}  // namespace plimko::fake
