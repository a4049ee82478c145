// The display's picture in memory: what the demo draws on and what presenting
// shows.
#pragma once

#include "pixels/surface.h"

namespace plimko::core {

struct BackBuffer {
  Surface picture;
  bool open = false;
};

// Opening allocates it cleared to black; sprites can only be loaded while it
// exists.
bool open_back_buffer(int width, int height);
// Frees every sprite with the back buffer.
void close_back_buffer();
bool back_buffer_open();
Surface& back_buffer();

}  // namespace plimko::core
