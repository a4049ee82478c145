// Sprite draws onto the back buffer: one image pixel per screen pixel,
// clipped on every edge.
#include <algorithm>
#include <cstring>

#include "core/display/back_buffer.h"
#include "core/drawing/sprites.h"
#include "plimko/platform.h"

namespace plimko {
namespace {

// The part of a sprite's clip that lands on the screen when its top-left
// corner is at (x, y): screen columns [x0, x1) and rows [y0, y1), and the
// image pixel under (x0, y0).
struct OnScreen {
  int x0, x1, y0, y1;
  int image_x, image_y;
};

bool place(const core::Sprite& s, const Surface& screen, int x, int y, OnScreen* p) {
  const long long left = x, top = y;
  const long long x0 = std::max<long long>(left, 0);
  const long long y0 = std::max<long long>(top, 0);
  const long long x1 = std::min<long long>(left + s.clip_w, screen.width);
  const long long y1 = std::min<long long>(top + s.clip_h, screen.height);
  if (x0 >= x1 || y0 >= y1) return false;
  *p = OnScreen{static_cast<int>(x0),
                static_cast<int>(x1),
                static_cast<int>(y0),
                static_cast<int>(y1),
                static_cast<int>(s.clip_x + (x0 - left)),
                static_cast<int>(s.clip_y + (y0 - top))};
  return true;
}

// Copies n pixels between buffers that do not overlap. Most opaque runs of a
// sprite are a few pixels long, where calling memcpy costs more than the copy
// itself: those move as two fixed-size chunks, the second overlapping the
// first. Longer runs go to memcpy, which beats any loop we could write here.
inline void copy_pixels(uint32_t* dst, const uint32_t* src, size_t n) {
  constexpr size_t kPixel = sizeof(uint32_t);
  if (n > 16) {
    std::memcpy(dst, src, n * kPixel);
  } else if (n >= 8) {
    std::memcpy(dst, src, 8 * kPixel);
    std::memcpy(dst + n - 8, src + n - 8, 8 * kPixel);
  } else if (n >= 4) {
    std::memcpy(dst, src, 4 * kPixel);
    std::memcpy(dst + n - 4, src + n - 4, 4 * kPixel);
  } else if (n >= 2) {
    std::memcpy(dst, src, 2 * kPixel);
    std::memcpy(dst + n - 2, src + n - 2, 2 * kPixel);
  } else if (n == 1) {
    *dst = *src;
  }
}

}  // namespace

int draw_sprite(int slot, int x, int y) {
  const core::Sprite* s = core::sprite_at(slot);
  if (!s || !core::back_buffer_open()) return 0;
  Surface& screen = core::back_buffer();
  OnScreen p;
  if (!place(*s, screen, x, y, &p)) return 1;
  const int columns = p.x1 - p.x0;
  const size_t bytes = static_cast<size_t>(columns) * sizeof(uint32_t);
  if (columns == s->image.width && columns == screen.width) {
    // Whole rows on both sides (a full-screen backdrop): one contiguous block.
    std::memcpy(screen.row(p.y0), s->image.row(p.image_y), bytes * (p.y1 - p.y0));
    return 1;
  }
  for (int sy = p.y0; sy < p.y1; ++sy) {
    const uint32_t* src = s->image.row(p.image_y + (sy - p.y0)) + p.image_x;
    std::memcpy(screen.row(sy) + p.x0, src, bytes);
  }
  return 1;
}

int draw_sprite_keyed(int slot, int x, int y) {
  core::Sprite* s = core::sprite_at(slot);
  if (!s || !core::back_buffer_open()) return 0;
  Surface& screen = core::back_buffer();
  OnScreen p;
  if (!place(*s, screen, x, y, &p)) return 1;
  core::build_opaque_runs(s);
  // Kept in locals: the pixel stores below could otherwise alias them.
  const int ix0 = p.image_x;
  const int ix1 = p.image_x + (p.x1 - p.x0);
  const size_t src_stride = static_cast<size_t>(s->image.width);
  const size_t dst_stride = static_cast<size_t>(screen.width);
  // Image column ix of a row lands on dst[ix - ix0].
  const uint32_t* src = s->image.row(p.image_y);
  uint32_t* dst = screen.row(p.y0) + p.x0;
  const int rows = p.y1 - p.y0;
  if (s->row_first.empty()) {
    const uint32_t key = s->key;
    for (int k = 0; k < rows; ++k, src += src_stride, dst += dst_stride)
      for (int ix = ix0; ix < ix1; ++ix)
        if ((src[ix] & 0xFFFFFFu) != key) dst[ix - ix0] = src[ix];
    return 1;
  }
  const core::Span* spans = s->spans.data();
  const uint32_t* first = s->row_first.data() + p.image_y;
  if (ix0 == 0 && ix1 == s->image.width) {
    // Whole rows: every run lands as it is.
    for (int k = 0; k < rows; ++k, src += src_stride, dst += dst_stride) {
      const core::Span* end = spans + first[k + 1];
      for (const core::Span* run = spans + first[k]; run != end; ++run)
        copy_pixels(dst + run->start, src + run->start, run->length);
    }
    return 1;
  }
  // A clip is often one frame of a wide sheet: each row starts at its first
  // run that ends right of ix0 and stops at the first that starts right of
  // ix1. Neighbouring rows have about as many runs left of the clip, so the
  // search starts from the previous row's answer and steps from there.
  size_t skipped = 0;
  for (int k = 0; k < rows; ++k, src += src_stride, dst += dst_stride) {
    const core::Span* lo = spans + first[k];
    const core::Span* end = spans + first[k + 1];
    const core::Span* run = lo + std::min<size_t>(skipped, static_cast<size_t>(end - lo));
    if (k == 0) {
      run = std::partition_point(lo, end,
                                 [ix0](const core::Span& r) { return r.start + r.length <= ix0; });
    } else {
      while (run != lo && run[-1].start + run[-1].length > ix0) --run;
      while (run != end && run->start + run->length <= ix0) ++run;
    }
    skipped = static_cast<size_t>(run - lo);
    for (; run != end && run->start < ix1; ++run) {
      const int a = std::max<int>(run->start, ix0);
      const int b = std::min<int>(run->start + run->length, ix1);
      copy_pixels(dst + (a - ix0), src + a, static_cast<size_t>(b - a));
    }
  }
  return 1;
}

}  // namespace plimko
