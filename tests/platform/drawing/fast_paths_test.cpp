// The row-at-a-time drawing paths (opaque runs copied in chunks or with
// memcpy, whole-row backdrops in one block, text cells and disc rows written
// as runs) against the plain per-pixel rule each one must reproduce, over
// run lengths, clips and edges the other tests do not reach.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/drawing/font.h"
#include "test_support.h"

namespace plimko {
namespace {

constexpr uint32_t kKey = 0xFF00FF;
constexpr uint32_t kGround = 0x0A0B0C;

// A width x height image (at most 4095 wide and 4095 high, so that no pixel
// is the key) whose row y holds opaque runs of lengths 1, 2, 3, ...
// (shifted by y), each followed by a key-coloured gap of (length % 3) + 1, so
// every copy size from one pixel to more than a memcpy's worth appears.
std::vector<uint32_t> runs_image(int width, int height) {
  std::vector<uint32_t> px(static_cast<size_t>(width) * height);
  for (int y = 0; y < height; ++y) {
    int x = 0, length = 1 + y % 5;
    while (x < width) {
      for (int i = 0; i < length && x < width; ++i, ++x)
        px[static_cast<size_t>(y) * width + x] = (static_cast<uint32_t>(y) << 12) + x + 1;
      for (int i = 0; i < length % 3 + 1 && x < width; ++i, ++x)
        px[static_cast<size_t>(y) * width + x] = kKey;
      length = length % 41 + 1;
    }
  }
  return px;
}

// What the screen must hold after drawing the clip (cx, cy, cw, ch) of the
// image at (x, y) on a screen filled with kGround.
std::vector<uint32_t> expected_blit(const std::vector<uint32_t>& img, int iw, int x, int y, int cx,
                                    int cy, int cw, int ch, bool keyed) {
  std::vector<uint32_t> want(320 * 240, kGround);
  for (int sy = 0; sy < 240; ++sy) {
    for (int sx = 0; sx < 320; ++sx) {
      const long long ix = static_cast<long long>(sx) - x + cx;
      const long long iy = static_cast<long long>(sy) - y + cy;
      if (ix < cx || ix >= cx + cw || iy < cy || iy >= cy + ch) continue;
      const uint32_t p = img[static_cast<size_t>(iy) * iw + ix];
      if (!(keyed && p == kKey)) want[static_cast<size_t>(sy) * 320 + sx] = p;
    }
  }
  return want;
}

// The first pixel where the screen and `want` differ, as text, or "".
std::string first_difference(const std::vector<uint32_t>& want) {
  const Surface& screen = core::back_buffer();
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x)
      if (screen.row(y)[x] != want[static_cast<size_t>(y) * 320 + x])
        return "at " + std::to_string(x) + "," + std::to_string(y);
  return "";
}

struct BlitCase {
  const char* name;
  int clip_x, clip_y, clip_w, clip_h;
  int x, y;
};

TEST(FastPaths, KeyedAndPlainBlitsMatchThePerPixelRule) {
  constexpr int kW = 400, kH = 30;
  const BlitCase cases[] = {
      {"whole image at the origin", 0, 0, kW, kH, 0, 0},
      {"whole image cut on the left", 0, 0, kW, kH, -37, 5},
      {"whole image cut on the right and bottom", 0, 0, kW, kH, 250, 220},
      {"one sheet frame", 46, 0, 23, kH, 100, 100},
      {"frame off the sheet's left end", 0, 3, 23, 20, 10, 10},
      {"frame at the sheet's right end", kW - 23, 0, 23, kH, 290, 0},
      {"wide clip from inside the sheet", 17, 2, 300, 25, 5, 200},
      {"clip cut by the screen's left edge", 60, 0, 90, kH, -50, -10},
      {"one column", 123, 0, 1, kH, 319, 0},
      {"clip past every edge", 5, 0, 390, kH, -30, 225},
      {"nothing on screen", 0, 0, kW, kH, INT_MIN, 0},
  };
  const std::vector<uint32_t> img = runs_image(kW, kH);
  for (bool keyed : {true, false}) {
    for (const BlitCase& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << (keyed ? ", keyed" : ", plain"));
      testing::fresh_core();
      testing::put_sprite(0, kW, kH, img);
      ASSERT_EQ(set_sprite_key_colour(0, colour_from_pixel(kKey)), 1);
      ASSERT_EQ(set_sprite_clip(0, c.clip_x, c.clip_y, c.clip_w, c.clip_h), 1);
      Surface& screen = core::back_buffer();
      std::fill(screen.pixels.begin(), screen.pixels.end(), kGround);
      ASSERT_EQ(keyed ? draw_sprite_keyed(0, c.x, c.y) : draw_sprite(0, c.x, c.y), 1);
      EXPECT_EQ(first_difference(expected_blit(img, kW, c.x, c.y, c.clip_x, c.clip_y, c.clip_w,
                                               c.clip_h, keyed)),
                "");
    }
  }
}

TEST(FastPaths, ScreenWideImagesMatchThePerPixelRule) {
  // Images exactly as wide as the screen, drawn with whole rows on both
  // sides (the backdrop's case) or not.
  const BlitCase cases[] = {
      {"backdrop 200 rows up", 0, 0, 320, 440, 0, -200},
      {"backdrop at the top", 0, 0, 320, 440, 0, 0},
      {"backdrop below the bottom edge", 0, 0, 320, 440, 0, 240},
      {"backdrop partly down", 0, 0, 320, 440, 0, 100},
      {"backdrop shifted right", 0, 0, 320, 440, 1, -200},
      {"backdrop shifted left", 0, 0, 320, 440, -1, -200},
      {"clip of the middle rows", 0, 150, 320, 60, 0, 20},
      {"clip narrower than the image", 1, 0, 319, 440, 0, -10},
  };
  const std::vector<uint32_t> img = runs_image(320, 440);
  for (bool keyed : {false, true}) {
    for (const BlitCase& c : cases) {
      SCOPED_TRACE(::testing::Message() << c.name << (keyed ? ", keyed" : ", plain"));
      testing::fresh_core();
      testing::put_sprite(1, 320, 440, img);
      ASSERT_EQ(set_sprite_key_colour(1, colour_from_pixel(kKey)), 1);
      ASSERT_EQ(set_sprite_clip(1, c.clip_x, c.clip_y, c.clip_w, c.clip_h), 1);
      Surface& screen = core::back_buffer();
      std::fill(screen.pixels.begin(), screen.pixels.end(), kGround);
      ASSERT_EQ(keyed ? draw_sprite_keyed(1, c.x, c.y) : draw_sprite(1, c.x, c.y), 1);
      EXPECT_EQ(first_difference(expected_blit(img, 320, c.x, c.y, c.clip_x, c.clip_y, c.clip_w,
                                               c.clip_h, keyed)),
                "");
    }
  }
}

struct TextCase {
  const char* name;
  int x, y;
};

TEST(FastPaths, TextMatchesThePerPixelRule) {
  // Printable characters, a space, and bytes outside the font (empty cells).
  const std::string text = std::string("Az09-~ ") + '\x01' + '\x7F' + '\xC8' + "#@";
  const TextCase cases[] = {
      {"inside", 40, 50},
      {"cut 3 columns on the left", -3, 10},
      {"cut mid-cell", -13, 10},
      {"first cells off the left", -41, 10},
      {"cut on the right", 260, 100},
      {"cut mid-cell on the right", 237, 100},
      {"one column of a cell on the right", 311, 100},
      {"cut at the top", 30, -5},
      {"cut at the bottom", 30, 230},
      {"top-left corner", -7, -15},
      {"bottom-right corner", 315, 239},
      {"off the top", 0, -16},
      {"off the right", 320, 0},
      {"off the left", -8 * 13, 0},
      {"far off", INT_MIN, INT_MAX},
  };
  const uint32_t ink = pixel_from_colour(make_colour(200, 100, 50));
  for (const TextCase& c : cases) {
    SCOPED_TRACE(c.name);
    testing::fresh_core();
    Surface& screen = core::back_buffer();
    std::fill(screen.pixels.begin(), screen.pixels.end(), kGround);
    ASSERT_EQ(begin_drawing(screen_target()), 1);
    ASSERT_EQ(draw_text(c.x, c.y, text, make_colour(200, 100, 50)), 1);
    end_drawing();
    std::vector<uint32_t> want(320 * 240, kGround);
    for (size_t i = 0; i < text.size(); ++i) {
      const uint8_t* rows = core::glyph_rows(static_cast<unsigned char>(text[i]));
      for (int r = 0; r < core::kFontHeight; ++r) {
        for (int col = 0; col < core::kFontWidth; ++col) {
          const long long px = static_cast<long long>(c.x) + 8 * static_cast<long long>(i) + col;
          const long long py = static_cast<long long>(c.y) + r;
          if (px < 0 || px >= 320 || py < 0 || py >= 240) continue;
          const bool set = rows && (rows[r] & (0x80 >> col));
          want[static_cast<size_t>(py) * 320 + px] = set ? ink : 0;
        }
      }
    }
    EXPECT_EQ(first_difference(want), "");
  }
}

struct DiscCase {
  int x, y, radius;
};

TEST(FastPaths, DiscsMatchThePerPixelRule) {
  const DiscCase cases[] = {
      {100, 100, 0},
      {100, 100, 1},
      {100, 100, 2},
      {100, 100, 3},
      {100, 100, 7},
      {50, 60, 12},
      {0, 0, 5},
      {319, 239, 9},
      {-3, 120, 6},
      {322, 5, 4},
      {160, -4, 10},
      {160, 243, 5},
      {160, 120, 150},
      {10, 200, 1000},
      {-20, -20, 3},
      // Huge discs whose edge crosses the screen: square roots past 2^53,
      // where a double alone is no longer exact.
      {100 - 1000000000, 120, 1000000000},
      {-2000000000 + 310, 5, 2000000000},
      {160, 1999999999 + 7, 1999999999},
      {2147483647 - 5, -2147483647 + 17, 2147483647},
      // r = 31622^2 - 1: on row 100 (dy = 31622) r^2 + r - dy^2 = r^2 - 1,
      // whose double square root rounds up to r; the run must end at x = 150.
      {150 - (999950883 - 1), 100 - 31622, 999950883},
  };
  const uint32_t ink = pixel_from_colour(make_colour(0, 255, 255));
  for (const DiscCase& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.x << "," << c.y << " r " << c.radius);
    testing::fresh_core();
    Surface& screen = core::back_buffer();
    std::fill(screen.pixels.begin(), screen.pixels.end(), kGround);
    ASSERT_EQ(begin_drawing(screen_target()), 1);
    ASSERT_EQ(fill_circle(c.x, c.y, c.radius, make_colour(0, 255, 255)), 1);
    end_drawing();
    std::vector<uint32_t> want(320 * 240, kGround);
    const long long r = c.radius;
    const unsigned long long limit = static_cast<unsigned long long>(r * r + r);
    for (int py = 0; py < 240; ++py) {
      for (int px = 0; px < 320; ++px) {
        const long long dx = static_cast<long long>(px) - c.x;
        const long long dy = static_cast<long long>(py) - c.y;
        // Unsigned: for the largest discs the sum passes LLONG_MAX.
        const unsigned long long d2 =
            static_cast<unsigned long long>(dx * dx) + static_cast<unsigned long long>(dy * dy);
        if (d2 <= limit) want[static_cast<size_t>(py) * 320 + px] = ink;
      }
    }
    EXPECT_EQ(first_difference(want), "");
  }
}

}  // namespace
}  // namespace plimko
