// Surfaces as the core makes them: the one size rule every image and the
// picture obey, allocating a black surface, and the pixel packing. The
// surface type itself is pixels/surface.h, which the window side shares.
#pragma once

#include <cstddef>
#include <cstdint>

#include "pixels/surface.h"

namespace plimko {

// Largest width or height any decoder accepts.
inline constexpr int kMaxImageSide = 16384;

// Most pixels an image may have (4096 x 4096, 64 MiB decoded). The program
// shows at most a few hundred pixels of any image each way, so a header
// declaring more is refused before any pixel work: a few bytes of file must
// not cost gigabytes and seconds.
inline constexpr long long kMaxImagePixels = 1LL << 24;

// The one gate every image size goes through: true when width x height is a
// size we accept (1..kMaxImageSide on each side, at most kMaxImagePixels in
// all), with the pixel count set.
bool checked_pixel_count(long long width, long long height, size_t* count);

// Allocates a black width x height surface. Returns false, leaving `out`
// empty, for a size checked_pixel_count refuses or when memory runs out.
bool allocate_surface(long long width, long long height, Surface* out);

// Packs 8-bit channels into a pixel.
inline uint32_t pack_rgb(uint32_t r, uint32_t g, uint32_t b) {
  return (r << 16) | (g << 8) | b;
}

// Colour value (R + 256 G + 65536 B, what callers of the platform use) to
// pixel and back.
inline uint32_t pixel_from_colour(uint32_t colour) {
  return ((colour & 0xFFu) << 16) | (colour & 0xFF00u) | ((colour >> 16) & 0xFFu);
}
inline int32_t colour_from_pixel(uint32_t pixel) {
  return static_cast<int32_t>(((pixel & 0xFFu) << 16) | (pixel & 0xFF00u) |
                              ((pixel >> 16) & 0xFFu));
}

}  // namespace plimko
