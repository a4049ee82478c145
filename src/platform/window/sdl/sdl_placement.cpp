/*
 * Computes where a picture lands in a window and copies it there. place_picture gives the scale
 * and offset that the other functions take as their Placement; window_rect, window_bands and
 * scale_rows all clip through covered(), so for the same placement the rectangles, the bands and
 * the pixels drawn agree on their edges. Nothing is kept between calls, and a placement belongs to
 * one window size: after a resize it has to be computed again.
 */
#include "window/sdl/sdl_placement.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace plimko::window::sdl {
namespace {

// The pitch is in bytes and may exceed the row's pixels, so the step is made on a byte pointer;
// ptrdiff_t keeps y * pitch from overflowing an int.
uint32_t* window_row(const WindowPixels& window, int y) {
  return reinterpret_cast<uint32_t*>(reinterpret_cast<uint8_t*>(window.pixels) +
                                     static_cast<ptrdiff_t>(y) * window.pitch);
}

// [begin, end) of window columns or rows that the picture's extent
// [origin, origin + length * scale) covers.
struct Extent {
  int begin = 0, end = 0;
  bool empty() const { return end <= begin; }
};
// Clips to the window: origin -10, length 100, scale 2 in a window of 150 runs from -10 to 190 and
// becomes [0, 150). An extent wholly outside collapses to begin == end, which empty() reports.
Extent covered(long long origin, long long length, int scale, int window_length) {
  const long long begin = std::clamp<long long>(origin, 0, window_length);
  const long long end = std::clamp<long long>(origin + length * scale, 0, window_length);
  return {static_cast<int>(begin), static_cast<int>(std::max(begin, end))};
}

// Enough to say where the picture lands: only the window's size counts, so
// a window of any pixel layout (16-bit, say) still gets its rectangles.
bool placeable(const Surface& picture, const WindowPixels& window, const Placement& at) {
  return !picture.empty() && window.width > 0 && window.height > 0 && at.scale >= 1;
}

// Enough to draw into: 32-bit pixels, rows at least a row apart.
bool drawable(const Surface& picture, const WindowPixels& window, const Placement& at) {
  // The size is made signed on purpose: compared with a size_t, a negative pitch would turn into a
  // huge number and pass.
  return placeable(picture, window, at) && window.pixels &&
         window.pitch >= window.width * static_cast<long long>(sizeof(uint32_t));
}

// One picture row widened into one window row, every pixel `scale` times.
// The picture row must fit the window row whole.
void widen_row(const uint32_t* src, int width, int scale, uint32_t* dst) {
#if defined(__SSE2__)
  if (scale == 4) {
    for (int i = 0; i < width; ++i, dst += 4)
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_set1_epi32(static_cast<int>(src[i])));
    return;
  }
  if (scale == 2) {
    int i = 0;
    for (; i + 4 <= width; i += 4, dst += 8) {
      // Pixels a b c d unpacked with themselves give a a b b from the low half and c c d d from
      // the high one. Loads and stores are the unaligned kind, since a row may start at any pixel.
      const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst), _mm_unpacklo_epi32(four, four));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + 4), _mm_unpackhi_epi32(four, four));
    }
    for (; i < width; ++i, dst += 2) dst[0] = dst[1] = src[i];
    return;
  }
#endif
  for (int i = 0; i < width; ++i, dst += scale) std::fill_n(dst, scale, src[i]);
}

}  // namespace

int display_holding(int x, int y, std::span<const Rect> displays) {
  for (size_t i = 0; i < displays.size(); ++i) {
    const Rect& d = displays[i];
    // Right and bottom edges are exclusive: with two 1920-wide displays side by side, x = 1920
    // belongs to the second.
    if (x >= d.x && y >= d.y && x - d.x < d.w && y - d.y < d.h) return static_cast<int>(i);
  }
  return 0;
}

Placement place_picture(int picture_width, int picture_height, int window_width,
                        int window_height) {
  if (picture_width <= 0 || picture_height <= 0 || window_width <= 0 || window_height <= 0)
    return {};
  // A 640x480 picture in 1920x1080 gets min(3, 2) = 2 and lands at (320, 60). In 500x400 the
  // division gives 0, raised to 1, and the offsets become (-70, -40): cropped evenly on both
  // sides.
  const int scale =
      std::max(1, std::min(window_width / picture_width, window_height / picture_height));
  return {scale, (window_width - picture_width * scale) / 2,
          (window_height - picture_height * scale) / 2};
}

Rect window_rect(const Surface& picture, int first_row, int end_row, const WindowPixels& window,
                 const Placement& at) {
  if (!placeable(picture, window, at)) return {};
  first_row = std::clamp(first_row, 0, picture.height);
  // The lower bound is first_row, so a reversed range becomes an empty one.
  end_row = std::clamp(end_row, first_row, picture.height);
  const Extent columns = covered(at.x, picture.width, at.scale, window.width);
  const Extent rows = covered(at.y + static_cast<long long>(first_row) * at.scale,
                              end_row - first_row, at.scale, window.height);
  if (columns.empty() || rows.empty()) return {};
  return {columns.begin, rows.begin, columns.end - columns.begin, rows.end - rows.begin};
}

void scale_rows(const Surface& picture, int first_row, int end_row, const WindowPixels& window,
                const Placement& at) {
  if (!drawable(picture, window, at)) return;
  first_row = std::clamp(first_row, 0, picture.height);
  end_row = std::clamp(end_row, first_row, picture.height);
  const int s = at.scale;
  const Extent columns = covered(at.x, picture.width, s, window.width);
  if (columns.empty()) return;
  // widen_row writes the full picture width without clipping, so it may run only when both edges
  // lie inside the window.
  const bool whole_width =
      at.x >= 0 && at.x + static_cast<long long>(picture.width) * s <= window.width;
  const size_t visible_bytes = static_cast<size_t>(columns.end - columns.begin) * sizeof(uint32_t);
  for (int py = first_row; py < end_row; ++py) {
    const Extent rows = covered(at.y + static_cast<long long>(py) * s, 1, s, window.height);
    if (rows.empty()) continue;
    const uint32_t* src = picture.row(py);
    uint32_t* first = window_row(window, rows.begin);
    if (s == 1) {
      // A negative at.x skips the cropped pixels: at -70, column 0 reads src[70].
      std::memcpy(first + columns.begin, src + (columns.begin - at.x), visible_bytes);
    } else if (whole_width) {
      widen_row(src, picture.width, s, first + at.x);
    } else {
      // Dividing finds the source pixel of each visible column, even when the edge cuts through a
      // square; x never lies left of at.x here, so the index cannot go negative.
      for (int x = columns.begin; x < columns.end; ++x) first[x] = src[(x - at.x) / s];
    }
    // The rest of the square's rows repeat the first.
    for (int y = rows.begin + 1; y < rows.end; ++y)
      std::memcpy(window_row(window, y) + columns.begin, first + columns.begin, visible_bytes);
  }
}

Bands window_bands(int picture_width, int picture_height, int window_width, int window_height,
                   const Placement& at) {
  Bands bands;
  const auto add = [&](int x, int y, int w, int h) {
    // Bands of no width or height are dropped, so count may be anything from 0 to 4.
    if (w > 0 && h > 0) bands.rects[bands.count++] = {x, y, w, h};
  };
  if (window_width <= 0 || window_height <= 0) return bands;
  Extent columns, rows;
  if (picture_width > 0 && picture_height > 0 && at.scale >= 1) {
    columns = covered(at.x, picture_width, at.scale, window_width);
    rows = covered(at.y, picture_height, at.scale, window_height);
  }
  if (columns.empty() || rows.empty()) {
    add(0, 0, window_width, window_height);
    return bands;
  }
  add(0, 0, window_width, rows.begin);
  add(0, rows.end, window_width, window_height - rows.end);
  add(0, rows.begin, columns.begin, rows.end - rows.begin);
  add(columns.end, rows.begin, window_width - columns.end, rows.end - rows.begin);
  return bands;
}

}  // namespace plimko::window::sdl
