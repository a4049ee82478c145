// Sprite draws onto the back buffer: one image pixel per screen pixel,
// clipped on every edge.
#include <algorithm>
#include <cstring>

#include "core.h"
#include "platform.h"
#include "sprites.h"

namespace plimko {
namespace {

// The part of a sprite's clip that lands on the screen when its top-left
// corner is at (x, y): screen columns [x0, x1) and rows [y0, y1), and the
// image pixel under (x0, y0).
struct Placement {
  int x0, x1, y0, y1;
  int image_x, image_y;
};

bool place(const core::Sprite& s, const Surface& screen, int x, int y, Placement* p) {
  const long long left = x, top = y;
  const long long x0 = std::max<long long>(left, 0);
  const long long y0 = std::max<long long>(top, 0);
  const long long x1 = std::min<long long>(left + s.clip_w, screen.width);
  const long long y1 = std::min<long long>(top + s.clip_h, screen.height);
  if (x0 >= x1 || y0 >= y1) return false;
  *p = Placement{static_cast<int>(x0), static_cast<int>(x1),
                 static_cast<int>(y0), static_cast<int>(y1),
                 static_cast<int>(s.clip_x + (x0 - left)), static_cast<int>(s.clip_y + (y0 - top))};
  return true;
}

}  // namespace

int draw_sprite(int slot, int x, int y) {
  const core::Sprite* s = core::sprite_at(slot);
  if (!s || !core::back_buffer_open()) return 0;
  Surface& screen = core::back_buffer();
  Placement p;
  if (!place(*s, screen, x, y, &p)) return 1;
  const size_t bytes = static_cast<size_t>(p.x1 - p.x0) * sizeof(uint32_t);
  for (int sy = p.y0; sy < p.y1; ++sy) {
    const uint32_t* src = s->image.row(p.image_y + (sy - p.y0)) + p.image_x;
    std::memcpy(screen.row(sy) + p.x0, src, bytes);
  }
  return 1;
}

int draw_sprite_keyed(int slot, int x, int y) {
  const core::Sprite* s = core::sprite_at(slot);
  if (!s || !core::back_buffer_open()) return 0;
  Surface& screen = core::back_buffer();
  Placement p;
  if (!place(*s, screen, x, y, &p)) return 1;
  const int ix0 = p.image_x;
  const int ix1 = p.image_x + (p.x1 - p.x0);
  const bool have_spans = !s->row_first.empty();
  for (int sy = p.y0; sy < p.y1; ++sy) {
    const int iy = p.image_y + (sy - p.y0);
    const uint32_t* src = s->image.row(iy);
    // Image column ix lands on screen column p.x0 + (ix - ix0).
    uint32_t* dst = screen.row(sy) + p.x0;
    if (have_spans) {
      const core::Span* run = s->spans.data() + s->row_first[iy];
      const core::Span* end = s->spans.data() + s->row_first[iy + 1];
      for (; run != end; ++run) {
        const int a = std::max<int>(run->start, ix0);
        const int b = std::min<int>(run->start + run->length, ix1);
        if (a < b) std::memcpy(dst + (a - ix0), src + a, static_cast<size_t>(b - a) * sizeof(uint32_t));
      }
    } else {
      for (int ix = ix0; ix < ix1; ++ix)
        if ((src[ix] & 0xFFFFFFu) != s->key) dst[ix - ix0] = src[ix];
    }
  }
  return 1;
}

}  // namespace plimko
