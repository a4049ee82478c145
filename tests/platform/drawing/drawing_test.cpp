// Drawing targets, pixel reads, text, discs and the number and colour helpers.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <set>

#include "core/drawing/font.h"
#include "test_support.h"

namespace plimko {
namespace {

// Each test starts from a fresh core, and TearDown closes whatever drawing is still open. That
// matters because only one drawing can be open at a time, and several tests end with theirs open,
// as does one stopped early by a failed ASSERT.
class Drawing : public ::testing::Test {
 protected:
  void SetUp() override { testing::fresh_core(); }
  void TearDown() override { end_drawing(); }
  Surface& screen() { return core::back_buffer(); }
};

TEST_F(Drawing, NothingDrawsWithoutAnOpenDrawing) {
  // An empty target is refused, so no drawing is open for the calls that follow. The drawing calls
  // report this with 0 but read_pixel with -1, since 0 is a valid colour: black.
  EXPECT_EQ(begin_drawing(Target{}), 0);
  EXPECT_EQ(read_pixel(0, 0), -1);
  EXPECT_EQ(draw_text(0, 0, "1", 0xFFFFFF), 0);
  EXPECT_EQ(fill_circle(5, 5, 2, 0xFFFFFF), 0);
  EXPECT_EQ(fill_rect(0, 0, 4, 4, 0xFFFFFF), 0);
  end_drawing();  // harmless with nothing open
  for (uint32_t p : screen().pixels) ASSERT_EQ(p, 0u);
}

TEST_F(Drawing, ReadPixelGivesColourValueAndMinusOneOutside) {
  // Pixels hold red in the high byte and colour values hold it in the low byte, so 0x123456 must
  // be read back as 0x563412, which is 5649426.
  screen().row(7)[5] = 0x123456;  // R 0x12, G 0x34, B 0x56
  ASSERT_EQ(begin_drawing(screen_target()), 1);
  EXPECT_EQ(read_pixel(5, 7), 0x12 + 256 * 0x34 + 65536 * 0x56);
  for (auto [x, y] : {std::pair{-1, 0}, {0, -1}, {320, 0}, {0, 240}, {INT_MIN, INT_MAX}})
    EXPECT_EQ(read_pixel(x, y), -1) << x << "," << y;
  // The last pixel inside the target is black and reads as 0, which tells it apart from the -1
  // just past the edge.
  EXPECT_EQ(read_pixel(319, 239), 0);
}

// Rectangles cover [x, x + width) x [y, y + height), cut to the target;
// empty and negative sizes draw nothing.
TEST_F(Drawing, FillRectCoversItsRectangleClippedToTheTarget) {
  struct Case {
    int x, y, w, h;
    int x0, y0, x1, y1;  // the pixels expected to change, [x0, x1) x [y0, y1)
  };
  // The second row covers x -5..1 and y -5..0, which leaves [0, 2) x [0, 1). With x = INT_MIN and
  // width INT_MAX the right edge is -1, so nothing shows; with x = -1 it is INT_MAX - 1, so all of
  // row 100 is filled. At x = INT_MAX, x + width does not fit in an int.
  const Case cases[] = {
      {10, 20, 3, 2, 10, 20, 13, 22},
      {-5, -5, 7, 6, 0, 0, 2, 1},
      {318, 238, 10, 10, 318, 238, 320, 240},
      {5, 5, 0, 4, 0, 0, 0, 0},
      {5, 5, -3, 4, 0, 0, 0, 0},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0, 0, 0, 0},
      {INT_MIN, 0, INT_MAX, 1, 0, 0, 0, 0},
      {-1, 100, INT_MAX, 1, 0, 100, 320, 101},
  };
  for (const Case& c : cases) {
    std::fill(screen().pixels.begin(), screen().pixels.end(), 0u);
    ASSERT_EQ(begin_drawing(screen_target()), 1);
    // The result is 1 for empty, negative and off-screen rectangles too: it says that a drawing
    // was open, not that pixels changed.
    EXPECT_EQ(fill_rect(c.x, c.y, c.w, c.h, make_colour(0x12, 0x34, 0x56)), 1);
    end_drawing();
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 320; ++x) {
        const bool inside = x >= c.x0 && x < c.x1 && y >= c.y0 && y < c.y1;
        ASSERT_EQ(screen().row(y)[x], inside ? 0x123456u : 0u)
            << "rect " << c.x << "," << c.y << " " << c.w << "x" << c.h << " at " << x << "," << y;
      }
  }
}

TEST_F(Drawing, OnlyOneDrawingIsOpenAtATime) {
  // The second begin is refused while the first drawing is open, and end_drawing makes room for
  // another.
  ASSERT_EQ(begin_drawing(screen_target()), 1);
  EXPECT_EQ(begin_drawing(screen_target()), 0);
  end_drawing();
  EXPECT_EQ(begin_drawing(screen_target()), 1);
}

TEST_F(Drawing, TextDrawsGlyphsOnABlackBoxOfItsCells) {
  // Grey is neither the ink nor the box's black, so a box pixel left unwritten shows up, as does
  // one written outside the box.
  std::fill(screen().pixels.begin(), screen().pixels.end(), 0x808080u);
  ASSERT_EQ(begin_drawing(screen_target()), 1);
  const int32_t colour = make_colour(10, 20, 30);
  ASSERT_EQ(draw_text(10, 10, "-42", colour), 1);
  end_drawing();
  const uint32_t ink = pixel_from_colour(colour);
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) {
      uint32_t want = 0x808080;
      // Three cells of 8 x 16 at (10, 10) cover x 10..33 and y 10..25.
      if (x >= 10 && x < 34 && y >= 10 && y < 26) {
        const char ch = "-42"[(x - 10) / 8];
        const uint8_t bits = core::glyph_rows(ch)[y - 10];
        // The high bit of a row byte is the cell's leftmost pixel. At x = 19 the offset is 9: cell
        // 1, the '4', column 1, mask 0x40. Clear bits are painted black rather than left grey.
        want = (bits & (0x80 >> ((x - 10) % 8))) ? ink : 0;
      }
      ASSERT_EQ(screen().row(y)[x], want) << x << "," << y;
    }
  }
}

TEST_F(Drawing, GlyphsAreRealAndDistinct) {
  // Every digit and the minus sign has ink, and no two look the same.
  std::set<std::vector<uint8_t>> seen;
  for (char c : std::string("-0123456789")) {
    const uint8_t* rows = core::glyph_rows(c);
    ASSERT_NE(rows, nullptr);
    // The rows are copied so that the set compares their contents; comparing pointers would find
    // every glyph distinct.
    std::vector<uint8_t> v(rows, rows + core::kFontHeight);
    // A count of zero bytes equal to the height would mean a blank glyph.
    EXPECT_NE(std::count(v.begin(), v.end(), 0), core::kFontHeight) << c;
    EXPECT_TRUE(seen.insert(v).second) << c;
  }
  EXPECT_EQ(core::glyph_rows('\n'), nullptr);
  EXPECT_EQ(core::glyph_rows(200), nullptr);
}

// The ends of the font's range, against glyphs written out here rather than
// taken from the font table: '!' (33, the first with ink after the space) and
// '~' (126, the last). The bytes just outside the range, 31 and 127, and one
// far outside, 255, are blank cells, like the space.
TEST_F(Drawing, FirstAndLastPrintableCharactersAndBlankCellsAroundThem) {
  // clang-format off
  const char* const kExclamation[16] = {
      "........",
      "........",
      "........",
      "........",
      "....#...",
      "....#...",
      "....#...",
      "....#...",
      "....#...",
      "....#...",
      "....#...",
      "........",
      "....#...",
      "....#...",
      "........",
      "........",
  };
  const char* const kTilde[16] = {
      "........",
      "........",
      "........",
      "..##...#",
      ".#..#..#",
      ".#...##.",
      "........",
      "........",
      "........",
      "........",
      "........",
      "........",
      "........",
      "........",
      "........",
      "........",
  };
  // clang-format on
  const std::string text = "\x1f !~\x7f\xff";
  // One entry per character of the text, in the same order, so x 19..26 is checked against the '!'
  // drawing. A null entry still expects a black cell, not untouched grey.
  const char* const* cells[] = {nullptr, nullptr, kExclamation, kTilde, nullptr, nullptr};
  std::fill(screen().pixels.begin(), screen().pixels.end(), 0x808080u);
  ASSERT_EQ(begin_drawing(screen_target()), 1);
  const int32_t colour = make_colour(0xF0, 0xE0, 0xD0);
  ASSERT_EQ(draw_text(3, 5, text, colour), 1);
  end_drawing();
  const uint32_t ink = pixel_from_colour(colour);
  // The box and a pixel around it: 48 x 16 at (3, 5).
  for (int y = 4; y <= 21; ++y) {
    for (int x = 2; x <= 51; ++x) {
      uint32_t want = 0x808080;
      if (x >= 3 && x < 51 && y >= 5 && y < 21) {
        const char* const* glyph = cells[(x - 3) / 8];  // none: a blank cell
        want = glyph && glyph[y - 5][(x - 3) % 8] == '#' ? ink : 0;
      }
      ASSERT_EQ(screen().row(y)[x], want) << "cell " << (x - 3) / 8 << " at " << x << "," << y;
    }
  }
}

TEST_F(Drawing, TextIsClippedAtEveryEdge) {
  ASSERT_EQ(begin_drawing(screen_target()), 1);
  // The screen is filled and then read with the drawing still open, so these checks rely on text
  // reaching the back buffer before end_drawing.
  std::fill(screen().pixels.begin(), screen().pixels.end(), 0x808080u);
  for (auto [x, y] :
       {std::pair{-12, -9}, {315, 230}, {INT_MIN, 0}, {INT_MAX, INT_MAX}, {0, INT_MIN}})
    EXPECT_EQ(draw_text(x, y, "88888", 0xFFFFFF), 1);
  // The box of "88888" at (-12, -9) covers x 0..27, y 0..6; at (315, 230)
  // x 315..319, y 230..239.
  EXPECT_EQ(screen().row(7)[0], 0x808080u);
  // Five cells are 40 pixels wide, so from x = -12 the box ends before x = 28, the first column
  // that must stay grey.
  EXPECT_EQ(screen().row(0)[28], 0x808080u);
  // Inside the box a pixel is either ink or black, and both differ from the grey, so this holds
  // whatever the glyph's shape.
  EXPECT_NE(screen().row(6)[27], 0x808080u);
  EXPECT_NE(screen().row(239)[319], 0x808080u);
  EXPECT_EQ(screen().row(229)[319], 0x808080u);
  EXPECT_EQ(screen().row(239)[314], 0x808080u);
}

TEST_F(Drawing, CircleOfRadiusTwoIsADiscInsideItsSquare) {
  ASSERT_EQ(begin_drawing(screen_target()), 1);
  const int32_t cyan = make_colour(0, 255, 255);
  ASSERT_EQ(fill_circle(50, 60, 2, cyan), 1);
  end_drawing();
  const uint32_t ink = pixel_from_colour(cyan);
  // The colour value 0xFFFF00 becomes the pixel 0x00FFFF, because red and blue change places.
  EXPECT_EQ(ink, 0x00FFFFu);
  for (int y = 0; y < 240; ++y) {
    for (int x = 0; x < 320; ++x) {
      // Everything outside the 5 x 5 square around the centre must keep the black of the fresh
      // screen.
      if (std::abs(x - 50) > 2 || std::abs(y - 60) > 2) {
        ASSERT_EQ(screen().row(y)[x], 0u);
      }
    }
  }
  // A pixel belongs to the disc when dx * dx + dy * dy is at most r * r + r, here 6. So (2, 0)
  // with 4 and (1, 1) with 2 are in, and the corners, with 8, are out.
  for (auto [dx, dy] : {std::pair{0, 0}, {2, 0}, {-2, 0}, {0, 2}, {0, -2}, {1, 1}, {-1, -1}})
    EXPECT_EQ(screen().row(60 + dy)[50 + dx], ink) << dx << "," << dy;
  for (auto [dx, dy] : {std::pair{2, 2}, {-2, -2}, {2, -2}, {-2, 2}})
    EXPECT_EQ(screen().row(60 + dy)[50 + dx], 0u) << dx << "," << dy;
}

TEST_F(Drawing, CircleAtTheEdgeOrHugeStaysOnTheTarget) {
  ASSERT_EQ(begin_drawing(screen_target()), 1);
  EXPECT_EQ(fill_circle(0, 0, 2, 0xFFFFFF), 1);
  EXPECT_EQ(fill_circle(319, 239, 2, 0xFFFFFF), 1);
  // This disc is too far away to reach the screen, but the call still returns 1. A negative radius
  // returns 0, unlike a negative rectangle size.
  EXPECT_EQ(fill_circle(INT_MIN, INT_MAX, INT_MAX, 0xFFFFFF), 1);
  EXPECT_EQ(fill_circle(10, 10, -1, 0xFFFFFF), 0);
  EXPECT_EQ(screen().row(0)[0], 0xFFFFFFu);
  EXPECT_EQ(screen().row(239)[319], 0xFFFFFFu);
}

TEST(Numbers, NumberTextCoversTheWholeRange) {
  // INT32_MIN is the hard one: its magnitude, 2147483648, does not fit in an int32_t, so the value
  // cannot simply be negated before its digits are taken.
  const std::pair<int32_t, const char*> cases[] = {{0, "0"},
                                                   {7, "7"},
                                                   {-1, "-1"},
                                                   {147, "147"},
                                                   {16777215, "16777215"},
                                                   {INT32_MAX, "2147483647"},
                                                   {INT32_MIN, "-2147483648"},
                                                   {-200, "-200"}};
  for (auto [value, text] : cases) EXPECT_EQ(number_text(value), text);
}

TEST(Numbers, MakeColourPacksRedLowBlueHigh) {
  // Green gives 255 * 256 = 65280 and blue 255 * 65536 = 16711680, which add up to 16776960.
  EXPECT_EQ(make_colour(0, 255, 255), 16776960);
  EXPECT_EQ(make_colour(255, 255, 255), 16777215);
  EXPECT_EQ(make_colour(1, 2, 3), 1 + 2 * 256 + 3 * 65536);
}

}  // namespace
}  // namespace plimko
