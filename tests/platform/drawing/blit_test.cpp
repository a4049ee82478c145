// draw_sprite and draw_sprite_keyed: one image pixel per screen pixel,
// clipped on every edge.
#include <gtest/gtest.h>

#include <climits>

#include "test_support.h"

namespace plimko {
namespace {

// A 6x5 image whose pixel (x, y) is 0x010000*(y+1) + x + 1, with a key-coloured
// (0x0000FF, colour value 0xFF0000) column at x = 2.
std::vector<uint32_t> pattern() {
  std::vector<uint32_t> px;
  // Pixels go in row by row, so pixel (x, y) is at index y * 6 + x. Outside column 2 the low byte
  // is at most 6, so no other pixel equals the key.
  for (int y = 0; y < 5; ++y)
    for (int x = 0; x < 6; ++x) px.push_back(x == 2 ? 0x0000FFu : 0x010000u * (y + 1) + x + 1);
  return px;
}

// Reference: what the screen must hold after drawing the clip at (x, y).
void expect_drawn(int x, int y, bool keyed, int cx, int cy, int cw, int ch) {
  const std::vector<uint32_t> img = pattern();
  const Surface& screen = core::back_buffer();
  for (int sy = 0; sy < screen.height; ++sy) {
    for (int sx = 0; sx < screen.width; ++sx) {
      // Widened before subtracting, because sx - INT_MIN overflows an int. With the clip at (1,
      // 1), drawing at (-3, -2) gives screen pixel (0, 0) image pixel (4, 3), the clip's last one,
      // so just that pixel shows.
      const long long ix = static_cast<long long>(sx) - x + cx;
      const long long iy = static_cast<long long>(sy) - y + cy;
      uint32_t want = 0xABCDEF;
      if (ix >= cx && ix < cx + cw && iy >= cy && iy < cy + ch) {
        const uint32_t p = img[iy * 6 + ix];
        if (!(keyed && p == 0x0000FFu)) want = p;
      }
      // A mismatch leaves only this helper; the calling test goes on to its next position.
      ASSERT_EQ(screen.row(sy)[sx], want) << "at " << sx << "," << sy;
    }
  }
}

struct BlitCase {
  int x, y;
};

TEST(Blit, DrawsTheClipClippedOnEveryEdge) {
  // The clip is 4 x 3, so (317, 237) loses one column, while (-4, 238) and (320, 0) lie just past
  // the left and right edges.
  const BlitCase positions[] = {{0, 0},      {100, 50}, {-3, -2},           {317, 237},
                                {-6, 0},     {0, -5},   {320, 0},           {0, 240},
                                {-4, 238},   {318, -4}, {INT_MIN, INT_MIN}, {INT_MAX, INT_MAX},
                                {INT_MIN, 0}};
  for (bool keyed : {false, true}) {
    for (const BlitCase& c : positions) {
      SCOPED_TRACE(::testing::Message() << "keyed " << keyed << " at " << c.x << "," << c.y);
      testing::fresh_core();
      testing::put_sprite(0, 6, 5, pattern());
      set_sprite_key_colour(0, make_colour(0, 0, 255));
      set_sprite_clip(0, 1, 1, 4, 3);
      Surface& screen = core::back_buffer();
      std::fill(screen.pixels.begin(), screen.pixels.end(), 0xABCDEFu);
      // The draw returns 1 even when the whole clip is off the screen.
      EXPECT_EQ(keyed ? draw_sprite_keyed(0, c.x, c.y) : draw_sprite(0, c.x, c.y), 1);
      expect_drawn(c.x, c.y, keyed, 1, 1, 4, 3);
    }
  }
}

TEST(Blit, EmptyClipDrawsNothing) {
  testing::fresh_core();
  testing::put_sprite(0, 6, 5, pattern());
  // Column 6 is the right edge of the 6-wide image, so the clip's width is cut to 0.
  set_sprite_clip(0, 6, 0, 3, 3);
  Surface& screen = core::back_buffer();
  std::fill(screen.pixels.begin(), screen.pixels.end(), 0xABCDEFu);
  EXPECT_EQ(draw_sprite(0, 0, 0), 1);
  EXPECT_EQ(draw_sprite_keyed(0, 0, 0), 1);
  expect_drawn(0, 0, false, 0, 0, 0, 0);
}

TEST(Blit, NothingIsDrawnWithoutABackBuffer) {
  testing::fresh_core();
  core::close_back_buffer();
  testing::put_sprite(0, 6, 5, pattern());
  // Without a screen the result is 0, unlike the empty clip, which still gives 1.
  EXPECT_EQ(draw_sprite(0, 0, 0), 0);
  EXPECT_EQ(draw_sprite_keyed(0, 0, 0), 0);
  EXPECT_EQ(screen_target().kind, Target::kNone);
}

}  // namespace
}  // namespace plimko
