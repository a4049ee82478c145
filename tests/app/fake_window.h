// A window layer for tests: the same operations as the SDL one, over the
// software core, with presented frames recorded and input scripted.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "surface.h"

namespace plimko::fake {

struct Window {
  bool can_open = true;
  bool active = true;
  std::vector<Surface> presented;  // every frame shown, oldest first
  bool keep_frames = true;
  int presents = 0;
  bool mouse_grabbed = false;
  std::array<bool, 256> keys{};  // held keys, by scan code
  // Mouse events that reach the program at its next poll.
  struct MouseEvent {
    int dx, dy, button;
    bool pressed;
  };
  std::vector<MouseEvent> waiting;
};

// The one fake window; reset() restores it and the core to a fresh process.
Window& window();
void reset();

// Writes a 24-bit BMP file of the given 0x00RRGGBB pixels.
void write_bmp(const std::string& path, int width, int height, const std::vector<uint32_t>& px);

}  // namespace plimko::fake
