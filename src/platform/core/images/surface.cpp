/*
 * Checks a requested size in long long arithmetic before any memory is taken or a side narrowed to
 * int.
 */
#include "core/images/surface.h"

#include <new>

namespace plimko {

bool checked_pixel_count(long long width, long long height, size_t* count) {
  if (width <= 0 || height <= 0 || width > kMaxImageSide || height > kMaxImageSide) return false;
  // The side caps keep this product within 2^28; 16384 x 1024 just passes, 16384 x 1025 fails.
  if (width * height > kMaxImagePixels) return false;
  *count = static_cast<size_t>(width) * static_cast<size_t>(height);
  return true;
}

bool allocate_surface(long long width, long long height, Surface* out) {
  *out = Surface{};
  size_t count = 0;
  if (!checked_pixel_count(width, height, &count)) return false;
  try {
    out->pixels.assign(count, 0u);
  } catch (const std::bad_alloc&) {
    out->pixels.clear();
    return false;
  }
  // Set only once the pixels exist, so a failed allocation leaves 0 x 0.
  out->width = static_cast<int>(width);
  out->height = static_cast<int>(height);
  return true;
}

}  // namespace plimko
