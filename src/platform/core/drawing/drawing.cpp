// 2D drawing on the back buffer or on a copy of a sprite's image.
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <new>

#include "core/core_state.h"
#include "core/drawing/font.h"
#include "plimko/platform.h"

namespace plimko {
namespace {

core::Drawing& current_drawing() {
  return core::CORE.drawing;
}

// What reads see: the back buffer, a sprite's copy once something has been
// drawn on it, or else the sprite's own image. Nothing with no drawing open.
const Surface* readable() {
  const core::Drawing& d = current_drawing();
  if (!d.open) return nullptr;
  if (d.surface) return d.surface;
  const core::Sprite* s = core::sprite_at(d.target.slot);
  return s ? &s->image : nullptr;
}

// What draws change: a sprite target copies its image at the first draw, to
// write back at end_drawing. Nothing with no drawing open or no memory.
Surface* writable() {
  core::Drawing& d = current_drawing();
  if (!d.open) return nullptr;
  if (d.surface) return d.surface;
  const core::Sprite* s = core::sprite_at(d.target.slot);
  if (!s) return nullptr;
  try {
    d.sprite_copy = s->image;
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
  d.surface = &d.sprite_copy;
  return d.surface;
}

// Four pixels at a time: 16-byte vectors exist on every processor we build
// for, and the compiler's own vectoriser leaves these short loops alone at -O2.
using Pixels4 = uint32_t __attribute__((vector_size(16)));

Pixels4 load4(const uint32_t* p) {
  Pixels4 v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

void store4(uint32_t* p, Pixels4 v) {
  std::memcpy(p, &v, sizeof v);
}

void fill_pixels(uint32_t* p, size_t n, uint32_t value) {
  const Pixels4 v = Pixels4{} + value;
  size_t i = 0;
  for (; i + 4 <= n; i += 4) store4(p + i, v);
  for (; i < n; ++i) p[i] = value;
}

// The largest s with s * s <= n. The double estimate is off by at most one
// either way for n below 2^63, so a step each way makes it exact.
unsigned long long integer_sqrt(unsigned long long n) {
  auto s = static_cast<unsigned long long>(std::sqrt(static_cast<double>(n)));
  while (s > 0 && s * s > n) --s;
  while ((s + 1) * (s + 1) <= n) ++s;
  return s;
}

}  // namespace

Target screen_target() {
  if (!core::back_buffer_open()) return {};
  return Target{Target::kBackBuffer, -1};
}

Target sprite_target(int slot) {
  if (!core::sprite_at(slot)) return {};
  return Target{Target::kSprite, slot};
}

int begin_drawing(Target target) {
  if (current_drawing().open) return 0;  // one drawing at a time
  core::Drawing d;
  d.target = target;
  if (target.kind == Target::kBackBuffer) {
    if (!core::back_buffer_open()) return 0;
    d.surface = &core::back_buffer();
  } else if (target.kind == Target::kSprite) {
    // The image is copied only when something is drawn on it: reading
    // pixels (as for a key colour) needs no copy of a whole image.
    if (!core::sprite_at(target.slot)) return 0;
  } else {
    return 0;
  }
  d.open = true;
  current_drawing() = std::move(d);
  return 1;
}

void end_drawing() {
  core::Drawing& now = current_drawing();
  if (!now.open) return;
  if (now.target.kind == Target::kSprite && now.surface == &now.sprite_copy) {
    core::Sprite* s = core::sprite_at(now.target.slot);
    // The slot could have been reloaded while the drawing was open; only a
    // copy of the same size can go back.
    if (s && s->image.width == now.sprite_copy.width && s->image.height == now.sprite_copy.height) {
      s->image.pixels.swap(now.sprite_copy.pixels);
      core::recompute_transparency(s);
    }
  }
  now = core::Drawing{};
}

int32_t read_pixel(int x, int y) {
  const Surface* s = readable();
  if (!s) return -1;
  if (x < 0 || y < 0 || x >= s->width || y >= s->height) return -1;
  return colour_from_pixel(s->row(y)[x]);
}

int draw_text(int x, int y, const std::string& text, int32_t colour) {
  Surface* s = writable();
  if (!s) return 0;
  const uint32_t ink = pixel_from_colour(static_cast<uint32_t>(colour) & 0xFFFFFFu);
  const uint32_t paper = current_drawing().back_pixel;
  const uint32_t change = ink ^ paper;
  const Pixels4 paper4 = Pixels4{} + paper, change4 = Pixels4{} + change;
  // The part of the text's box on the target: columns [c0, c1), rows [r0, r1).
  const long long left = x, top = y;
  const long long c0 = std::max<long long>(left, 0);
  const long long c1 =
      std::min<long long>(left + static_cast<long long>(text.size()) * core::kFontWidth, s->width);
  const long long r0 = std::max<long long>(top, 0);
  const long long r1 = std::min<long long>(top + core::kFontHeight, s->height);
  if (c0 >= c1 || r0 >= r1) return 1;
  const size_t first = static_cast<size_t>((c0 - left) / core::kFontWidth);
  const size_t last = static_cast<size_t>((c1 - 1 - left) / core::kFontWidth);
  static constexpr uint8_t kBlank[core::kFontHeight] = {};
  const size_t stride = static_cast<size_t>(s->width);
  // One character cell at a time, down its visible rows.
  for (size_t i = first; i <= last; ++i) {
    const uint8_t* glyph = core::glyph_rows(static_cast<unsigned char>(text[i]));
    if (!glyph) glyph = kBlank;
    const long long cell = left + static_cast<long long>(i) * core::kFontWidth;
    // Columns [from, to) of the cell are on the target.
    const int from = static_cast<int>(std::max<long long>(c0 - cell, 0));
    const int to = static_cast<int>(std::min<long long>(c1 - cell, core::kFontWidth));
    uint32_t* out = s->row(static_cast<int>(r0)) + (cell + from);
    if (from == 0 && to == core::kFontWidth) {
      for (long long py = r0; py < r1; ++py, out += stride) {
        const uint32_t* mask = core::kGlyphRowMasks[glyph[py - top]];
        store4(out, paper4 ^ (change4 & load4(mask)));
        store4(out + 4, paper4 ^ (change4 & load4(mask + 4)));
      }
    } else {
      for (long long py = r0; py < r1; ++py, out += stride) {
        const uint32_t* mask = core::kGlyphRowMasks[glyph[py - top]];
        for (int c = from; c < to; ++c) out[c - from] = paper ^ (change & mask[c]);
      }
    }
  }
  return 1;
}

int fill_rect(int x, int y, int width, int height, int32_t colour) {
  Surface* s = writable();
  if (!s) return 0;
  const uint32_t ink = pixel_from_colour(static_cast<uint32_t>(colour) & 0xFFFFFFu);
  const long long x0 = std::max<long long>(x, 0);
  const long long y0 = std::max<long long>(y, 0);
  const long long x1 = std::min<long long>(static_cast<long long>(x) + width, s->width);
  const long long y1 = std::min<long long>(static_cast<long long>(y) + height, s->height);
  for (long long py = y0; py < y1 && x0 < x1; ++py)
    fill_pixels(s->row(static_cast<int>(py)) + x0, static_cast<size_t>(x1 - x0), ink);
  return 1;
}

int fill_circle(int x, int y, int radius, int32_t colour) {
  if (!current_drawing().open || radius < 0) return 0;
  Surface* s = writable();
  if (!s) return 0;
  const uint32_t ink = pixel_from_colour(static_cast<uint32_t>(colour) & 0xFFFFFFu);
  // A pixel belongs to the disc when its centre lies within radius + 1/2 of
  // the disc's centre: d^2 <= r^2 + r (+ 1/4, which integers never reach).
  // Each row of the disc is one run, |dx| <= the integer square root of
  // what dy leaves; only the part of the square on the target is visited.
  const long long r = radius;
  const unsigned long long limit = static_cast<unsigned long long>(r * r + r);
  const long long y0 = std::max<long long>(static_cast<long long>(y) - r, 0);
  const long long y1 = std::min<long long>(static_cast<long long>(y) + r, s->height - 1);
  for (long long py = y0; py <= y1; ++py) {
    const long long dy = py - y;
    const unsigned long long rest = limit - static_cast<unsigned long long>(dy * dy);
    const long long half = static_cast<long long>(integer_sqrt(rest));
    const long long x0 = std::max<long long>(static_cast<long long>(x) - half, 0);
    const long long x1 = std::min<long long>(static_cast<long long>(x) + half, s->width - 1);
    if (x0 > x1) continue;
    fill_pixels(s->row(static_cast<int>(py)) + x0, static_cast<size_t>(x1 - x0 + 1), ink);
  }
  return 1;
}

int32_t make_colour(int red, int green, int blue) {
  return static_cast<int32_t>((static_cast<uint32_t>(red) & 0xFFu) |
                              ((static_cast<uint32_t>(green) & 0xFFu) << 8) |
                              ((static_cast<uint32_t>(blue) & 0xFFu) << 16));
}

std::string number_text(int32_t value) {
  char buf[16];
  const auto result = std::to_chars(buf, buf + sizeof buf, value);
  return std::string(buf, result.ptr);
}

}  // namespace plimko
