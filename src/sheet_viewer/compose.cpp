// One picture: the header line, the sheet on a checkerboard with its frame
// grid and the selected row marked, and the preview panel.
#include <plimko/platform.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "viewer.h"

namespace sheet {
namespace {

using plimko::fill_rect;
using plimko::make_colour;

constexpr int kChecker = 4;  // side of a checkerboard square
constexpr int kPreviewPad = 8;
// The frame's height sets both sides, 16 + 47 + 2 = 65 pixels, so the narrower frame gets extra
// room left and right. kPanelHeight is a plain number that includes these 65 pixels: change them
// together.
constexpr int kPreviewBox = 2 * kPreviewPad + kFrameHeight + 2;  // with its border

struct Palette {
  int32_t light, dark;
};

const Palette kBackdrop{make_colour(208, 208, 208), make_colour(160, 160, 160)};
const Palette kSelectedBackdrop{make_colour(214, 228, 250), make_colour(166, 188, 228)};
const int32_t kGrid = make_colour(70, 70, 96);
const int32_t kHighlight = make_colour(255, 200, 40);
const int32_t kPlaying = make_colour(255, 80, 60);
const int32_t kText = make_colour(255, 255, 255);
const int32_t kDim = make_colour(150, 150, 165);
const int32_t kWarning = make_colour(255, 140, 90);

// A checkerboard over the rectangle, its squares counted from (ox, oy) so
// neighbouring boards line up.
void checkerboard(int x, int y, int w, int h, int ox, int oy, Palette p) {
  fill_rect(x, y, w, h, p.light);
  // Both loops start at the square that holds the rectangle's corner, and max and min below trim
  // what sticks out. For a band 94 pixels below oy, 94 / 4 * 4 = 92, so the first squares lose
  // their top two pixels. Division truncates toward zero, so x and y must not be less than ox and
  // oy.
  for (int sy = (y - oy) / kChecker * kChecker + oy; sy < y + h; sy += kChecker)
    for (int sx = (x - ox) / kChecker * kChecker + ox; sx < x + w; sx += kChecker) {
      if (((sx - ox) / kChecker + (sy - oy) / kChecker) % 2 == 0) continue;
      const int left = std::max(sx, x), top = std::max(sy, y);
      fill_rect(left, top, std::min(sx + kChecker, x + w) - left,
                std::min(sy + kChecker, y + h) - top, p.dark);
    }
}

void outline(int x, int y, int w, int h, int32_t colour) {
  fill_rect(x, y, w, 1, colour);
  fill_rect(x, y + h - 1, w, 1, colour);
  fill_rect(x, y, 1, h, colour);
  fill_rect(x + w - 1, y, 1, h, colour);
}

// The grid's extent: a closing line right of (below) the sheet when it ends
// on a frame's edge.
int grid_width(const Viewer& v) {
  // The grid loops draw a line at each multiple of the frame width below this extent. A 391-pixel
  // sheet is 17 frames wide, so 392 lets the line at 391 through; one cut to 800 ends inside a
  // frame (800 % 23 = 18) and gets none.
  return v.view_width + (v.view_width % kFrameWidth == 0 ? 1 : 0);
}
int grid_height(const Viewer& v) {
  return v.view_height + (v.view_height % kFrameHeight == 0 ? 1 : 0);
}

void draw_sheet(const Viewer& v) {
  const Row& row = kRows[v.row];
  // The part of the selected row in view: with 200 pixels of height shown, the row at 188 gets 12;
  // with 150 the difference is negative and becomes 0.
  const int band_h = std::clamp(v.view_height - row.top, 0, kFrameHeight);
  checkerboard(v.sheet_x, v.sheet_y, v.view_width, v.view_height, v.sheet_x, v.sheet_y, kBackdrop);
  // Laid before the sheet, so the tint shows only through key-coloured pixels.
  checkerboard(v.sheet_x, v.sheet_y + row.top, v.view_width, band_h, v.sheet_x, v.sheet_y,
               kSelectedBackdrop);
  // draw_panel sets this same slot's clip to a single frame, so the clip is set again for every
  // picture.
  plimko::set_sprite_clip(v.slot, 0, 0, v.view_width, v.view_height);
  plimko::draw_sprite_keyed(v.slot, v.sheet_x, v.sheet_y);

  for (int x = 0; x < grid_width(v); x += kFrameWidth)
    fill_rect(v.sheet_x + x, v.sheet_y, 1, grid_height(v), kGrid);
  for (int y = 0; y < grid_height(v); y += kFrameHeight)
    fill_rect(v.sheet_x, v.sheet_y + y, grid_width(v), 1, kGrid);
  if (band_h == 0) return;  // the row lies below what is shown

  // The selected row: its part of the grid, a marker in the margin and the
  // frame now playing.
  const int top = v.sheet_y + row.top;
  // A whole row spans 48 pixels, its own 47 and the next grid line. A row cut short gets less, and
  // then no bottom line is drawn below.
  const int lines_h = std::min(kFrameHeight + 1, grid_height(v) - row.top);
  for (int x = 0; x < grid_width(v); x += kFrameWidth)
    fill_rect(v.sheet_x + x, top, 1, lines_h, kHighlight);
  fill_rect(v.sheet_x, top, grid_width(v), 1, kHighlight);
  if (lines_h > kFrameHeight)
    fill_rect(v.sheet_x, top + kFrameHeight, grid_width(v), 1, kHighlight);
  const int middle = top + kFrameHeight / 2;
  // Four columns of heights 7, 5, 3 and 1 make a triangle pointing at the row; they end three
  // pixels short of the sheet and fit in the margin.
  for (int i = 0; i < 4; ++i)
    fill_rect(v.sheet_x - 7 + i, middle - 3 + i, 1, 7 - 2 * i, kHighlight);
  const int frame_x = kFrameWidth * current_frame(v);
  // Drawn last, over the highlight. A frame starting beyond a cut sheet's right edge gets no
  // outline, though the preview panel still plays it.
  if (frame_x < grid_width(v))
    outline(v.sheet_x + frame_x, top, std::min(kFrameWidth + 1, grid_width(v) - frame_x), lines_h,
            kPlaying);
}

std::string hex_colour(int32_t colour) {
  // Exactly '#', six digits and the terminator; masking each byte keeps it to two digits. Red is
  // the lowest byte, so 0x28C8FF reads "#ffc828".
  char text[8];
  std::snprintf(text, sizeof text, "#%02x%02x%02x", colour & 0xFF, (colour >> 8) & 0xFF,
                (colour >> 16) & 0xFF);
  return text;
}

void draw_panel(const Viewer& v) {
  const Row& row = kRows[v.row];
  const int x = v.panel_x;
  int y = v.sheet_y;
  const auto line = [&](const std::string& text, int32_t colour) {
    plimko::draw_text(x, y, text, colour);
    y += kTextHeight;
  };
  line(row.name, kHighlight);
  line("row " + plimko::number_text(v.row + 1) + " of " + plimko::number_text(kRowCount), kDim);
  y += kMargin;

  // The frame at its own size, keyed over a checkerboard.
  const int inner_w = kPreviewBox - 2;
  outline(x, y, kPreviewBox, kPreviewBox, kGrid);
  checkerboard(x + 1, y + 1, inner_w, inner_w, x + 1, y + 1, kBackdrop);
  plimko::set_sprite_clip(v.slot, kFrameWidth * current_frame(v), row.top, kFrameWidth,
                          kFrameHeight);
  plimko::draw_sprite_keyed(v.slot, x + 1 + (inner_w - kFrameWidth) / 2, y + 1 + kPreviewPad);
  y += kPreviewBox + kMargin;

  line("frame " + plimko::number_text(current_frame(v)) + " (0-" +
           plimko::number_text(row.frames - 1) + ")",
       kText);
  line("at " + plimko::number_text(kFrameWidth * current_frame(v)) + "," +
           plimko::number_text(row.top),
       kDim);
  const std::string key = "key " + hex_colour(v.key);
  line(key, kText);
  const int swatch_x = x + static_cast<int>(key.size() + 1) * kTextWidth;
  // line() has already moved y on, so the swatch steps back one text line; 3 more pixels centre
  // its 10 in the 16-pixel line.
  outline(swatch_x, y - kTextHeight + 3, 10, 10, kDim);
  fill_rect(swatch_x + 1, y - kTextHeight + 4, 8, 8, v.key);
  y += kMargin;
  line("Up/Down  row", kDim);
  line("Esc, Q   quit", kDim);
}

void draw_header(const Viewer& v) {
  std::string text = header_text(v);
  // lay_out keeps the picture at least 320 wide, so this is at least 38 characters and the cast
  // never sees a negative number.
  const size_t room = static_cast<size_t>((v.picture_width - 2 * kMargin) / kTextWidth);
  if (text.size() > room) text = text.substr(0, room);
  plimko::draw_text(kMargin, kMargin, text, v.reload_error.empty() ? kDim : kWarning);
}

}  // namespace

std::string header_text(const Viewer& v) {
  // Until a save loads, the picture below is the last good one.
  if (!v.reload_error.empty()) return v.name + ": not reloaded: " + v.reload_error;
  std::string text = v.name + "  " + plimko::number_text(v.sheet_width) + "x" +
                     plimko::number_text(v.sheet_height);
  if (v.view_width < v.sheet_width || v.view_height < v.sheet_height)
    text += ", top-left " + plimko::number_text(v.view_width) + "x" +
            plimko::number_text(v.view_height) + " shown";
  return text;
}

void compose(const Viewer& v) {
  if (!plimko::begin_drawing(plimko::screen_target())) return;
  // Each picture is drawn from nothing, so a shorter header or a smaller sheet leaves no remains
  // of the last one.
  fill_rect(0, 0, v.picture_width, v.picture_height, make_colour(0, 0, 0));
  draw_header(v);
  draw_sheet(v);
  draw_panel(v);
  plimko::end_drawing();
}

}  // namespace sheet
