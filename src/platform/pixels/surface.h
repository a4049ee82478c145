// A surface: pixels in ordinary memory, the type the core draws in and a
// window layer is handed to show. It lives apart from both sides so that
// each can include it and neither includes the other's files; it includes
// nothing of the core or the window side (scripts/check-boundary). What the
// core decides about surfaces (the size rule, allocating one, the colour
// packing) is core/images/surface.h.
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

}  // namespace plimko
