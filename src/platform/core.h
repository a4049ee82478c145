// The software core behind the flat API: state that the window layer and the
// tests reach directly. Nothing here knows about SDL.
#pragma once

#include <cstddef>
#include <cstdint>

#include "surface.h"

namespace plimko::core {

// The display's picture in memory. Opening allocates it cleared to black;
// sprites can only be loaded while it exists.
bool open_back_buffer(int width, int height);
void close_back_buffer();
bool back_buffer_open();
Surface& back_buffer();

// Frees every sprite and forgets the enabled decoders: the state a process
// starts in. Tests call it between cases.
void reset();

// Loads a sprite from bytes already read, exactly as load_sprite does after
// reading the file.
int load_sprite_from_memory(int slot, const uint8_t* data, size_t size);

// Runs the enabled decoders in order; true with `out` filled when one of them
// recognised and decoded the bytes.
bool decode_image(const uint8_t* data, size_t size, Surface* out);

// Colour value (R + 256 G + 65536 B) to pixel and back.
inline uint32_t pixel_from_colour(uint32_t colour) {
  return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}
inline int32_t colour_from_pixel(uint32_t pixel) {
  return static_cast<int32_t>(((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) |
                              ((pixel >> 16) & 0xFFu));
}

}  // namespace plimko::core
