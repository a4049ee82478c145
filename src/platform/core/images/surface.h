// Pixel surfaces in ordinary memory: the back buffer and every sprite image.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace plimko {

// Memory for pixels: on a cache line, and buffers of megabytes on the
// kernel's 2 MiB pages where it gives them on request (surface.cpp). Throws
// std::bad_alloc like operator new.
void* allocate_pixel_memory(size_t bytes);
void free_pixel_memory(void* p, size_t bytes);

// Pixel rows start on a cache line, as SDL's own surfaces do: whole-row
// copies and scans then never straddle one at the start.
template <typename T>
struct CacheAligned {
  using value_type = T;
  CacheAligned() = default;
  template <typename U>
  CacheAligned(const CacheAligned<U>&) {}
  T* allocate(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
    return static_cast<T*>(allocate_pixel_memory(n * sizeof(T)));
  }
  void deallocate(T* p, size_t n) { free_pixel_memory(p, n * sizeof(T)); }
  template <typename U>
  bool operator==(const CacheAligned<U>&) const {
    return true;
  }
};

using Pixels = std::vector<uint32_t, CacheAligned<uint32_t>>;

// Pixels compare with plain vectors by value.
inline bool operator==(const Pixels& a, const std::vector<uint32_t>& b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end());
}

// One pixel is 0x00RRGGBB. The top byte is never used, so a zeroed surface is
// black and a freshly allocated row never shows leftover memory.
struct Surface {
  int width = 0;
  int height = 0;
  Pixels pixels;

  uint32_t* row(int y) { return pixels.data() + static_cast<size_t>(y) * width; }
  const uint32_t* row(int y) const { return pixels.data() + static_cast<size_t>(y) * width; }
  bool empty() const { return width <= 0 || height <= 0; }
};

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
