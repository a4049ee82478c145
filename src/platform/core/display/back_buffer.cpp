/*
 * Keeps one picture and its open flag in CORE, shared by drawing and presenting.
 */
#include "core/display/back_buffer.h"

#include "core/core_state.h"
#include "core/images/surface.h"

namespace plimko::core {

bool open_back_buffer(int width, int height) {
  // A failed allocation clears the flag even when a picture was open before.
  CORE.back_buffer.open = allocate_surface(width, height, &CORE.back_buffer.picture);
  return CORE.back_buffer.open;
}

void close_back_buffer() {
  free_all_sprites();
  CORE.back_buffer = BackBuffer{};
}

bool back_buffer_open() {
  return CORE.back_buffer.open;
}

Surface& back_buffer() {
  return CORE.back_buffer.picture;
}

}  // namespace plimko::core
