// The drawing open between begin_drawing and end_drawing.
#pragma once

#include <cstdint>

#include "core/images/surface.h"
#include "plimko/platform.h"

namespace plimko::core {

// Each opening starts from the same state: black opaque text box, the
// built-in font, text placed by its top-left corner, plain overwrite.
// Nothing changes that state, so only the back colour is kept.
struct Drawing {
  bool open = false;
  Target target;
  // The back buffer, or sprite_copy once something has been drawn on a
  // sprite target; null before that.
  Surface* surface = nullptr;
  Surface sprite_copy;      // the copy a sprite target draws on
  uint32_t back_pixel = 0;  // the back colour, 0x00RRGGBB like every pixel
};

}  // namespace plimko::core
