// 2D drawing on the back buffer or on a copy of a sprite's image.
#include <algorithm>
#include <charconv>
#include <new>

#include "core.h"
#include "font.h"
#include "platform.h"
#include "sprites.h"

namespace plimko {
namespace {

// The drawing open between begin_drawing and end_drawing. Each opening
// starts from the same state: black opaque text box, the built-in font, text
// placed by its top-left corner, plain overwrite. Nothing changes that state,
// so only the back colour is kept.
struct Drawing {
  bool open = false;
  Target target;
  Surface* surface = nullptr;
  Surface sprite_copy;  // the copy a sprite target draws on
  uint32_t back_colour = 0;
};

Drawing g_drawing;

}  // namespace

Target screen_target() {
  if (!core::back_buffer_open()) return {};
  return Target{1, -1};
}

Target sprite_target(int slot) {
  if (!core::sprite_at(slot)) return {};
  return Target{2, slot};
}

int begin_drawing(Target target) {
  if (g_drawing.open) return 0;  // one drawing at a time
  Drawing d;
  d.target = target;
  if (target.kind == 1) {
    if (!core::back_buffer_open()) return 0;
    d.surface = &core::back_buffer();
  } else if (target.kind == 2) {
    const core::Sprite* s = core::sprite_at(target.slot);
    if (!s) return 0;
    try {
      d.sprite_copy = s->image;
    } catch (const std::bad_alloc&) {
      return 0;
    }
  } else {
    return 0;
  }
  d.open = true;
  g_drawing = std::move(d);
  if (g_drawing.target.kind == 2) g_drawing.surface = &g_drawing.sprite_copy;
  return 1;
}

void end_drawing() {
  if (!g_drawing.open) return;
  if (g_drawing.target.kind == 2) {
    core::Sprite* s = core::sprite_at(g_drawing.target.slot);
    // The slot could have been reloaded while the drawing was open; only a
    // copy of the same size can go back.
    if (s && s->image.width == g_drawing.sprite_copy.width &&
        s->image.height == g_drawing.sprite_copy.height) {
      s->image.pixels.swap(g_drawing.sprite_copy.pixels);
      core::recompute_transparency(s);
    }
  }
  g_drawing = Drawing{};
}

int32_t read_pixel(int x, int y) {
  if (!g_drawing.open) return -1;
  const Surface* s = g_drawing.surface;
  if (x < 0 || y < 0 || x >= s->width || y >= s->height) return -1;
  return core::colour_from_pixel(s->row(y)[x]);
}

int draw_text(int x, int y, const std::string& text, int32_t colour) {
  if (!g_drawing.open) return 0;
  Surface* s = g_drawing.surface;
  const uint32_t ink = core::pixel_from_colour(static_cast<uint32_t>(colour) & 0xFFFFFFu);
  const uint32_t paper = g_drawing.back_colour;
  long long cell_x = x;
  for (const char ch : text) {
    if (cell_x >= s->width) break;
    if (cell_x + core::kFontWidth > 0) {
      const uint8_t* rows = core::glyph_rows(static_cast<unsigned char>(ch));
      for (int r = 0; r < core::kFontHeight; ++r) {
        const long long py = static_cast<long long>(y) + r;
        if (py < 0 || py >= s->height) continue;
        const uint8_t bits = rows ? rows[r] : 0;
        for (int c = 0; c < core::kFontWidth; ++c) {
          const long long px = cell_x + c;
          if (px < 0 || px >= s->width) continue;
          s->row(static_cast<int>(py))[px] = (bits & (0x80 >> c)) ? ink : paper;
        }
      }
    }
    cell_x += core::kFontWidth;
  }
  return 1;
}

int fill_circle(int x, int y, int radius, int32_t colour) {
  if (!g_drawing.open) return 0;
  if (radius < 0) return 0;
  Surface* s = g_drawing.surface;
  const uint32_t ink = core::pixel_from_colour(static_cast<uint32_t>(colour) & 0xFFFFFFu);
  // A pixel belongs to the disc when its centre lies within radius + 1/2 of
  // the disc's centre: d^2 <= r^2 + r (+ 1/4, which integers never reach).
  // Only the part of the square on the target is visited.
  const long long r = radius;
  const unsigned long long limit = static_cast<unsigned long long>(r * r + r);
  const long long y0 = std::max<long long>(static_cast<long long>(y) - r, 0);
  const long long y1 = std::min<long long>(static_cast<long long>(y) + r, s->height - 1);
  const long long x0 = std::max<long long>(static_cast<long long>(x) - r, 0);
  const long long x1 = std::min<long long>(static_cast<long long>(x) + r, s->width - 1);
  for (long long py = y0; py <= y1; ++py) {
    const long long dy = py - y;
    for (long long px = x0; px <= x1; ++px) {
      const long long dx = px - x;
      const unsigned long long d2 = static_cast<unsigned long long>(dx * dx) +
                                    static_cast<unsigned long long>(dy * dy);
      if (d2 <= limit) s->row(static_cast<int>(py))[px] = ink;
    }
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
