// The picture on a window: the placement for each window size, the scaled
// copy against the plain rule that every window pixel shows the picture
// pixel its square belongs to, and nothing outside is touched, and the bands
// around it.
#include "window/sdl/sdl_placement.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace plimko::window::sdl {
namespace {

using plimko::testing::numbered_picture;

constexpr uint32_t kUntouched = 0xDEADBEEF;

// A window whose rows carry 3 pixels of padding that must stay untouched.
struct TestWindow {
  int width, height;
  std::vector<uint32_t> memory;
  TestWindow(int w, int h)
      : width(w), height(h), memory(static_cast<size_t>(w + 3) * h, kUntouched) {}
  WindowPixels pixels() { return {memory.data(), width, height, (width + 3) * 4}; }
  uint32_t at(int x, int y) const { return memory[static_cast<size_t>(y) * (width + 3) + x]; }
};

// What a window pixel must hold when the whole picture is drawn: its
// square's picture pixel, or what was there before outside the picture.
uint32_t expected(const Surface& picture, const Placement& at, int x, int y) {
  const int px = x - at.x, py = y - at.y;
  if (px < 0 || py < 0 || px >= picture.width * at.scale || py >= picture.height * at.scale)
    return kUntouched;
  return picture.row(py / at.scale)[px / at.scale];
}

// Every pixel of the window against the plain rule, padding included.
std::string compare_whole(const TestWindow& w, const Surface& picture, const Placement& at) {
  for (int y = 0; y < w.height; ++y) {
    for (int x = 0; x < w.width + 3; ++x) {
      const uint32_t want = x < w.width ? expected(picture, at, x, y) : kUntouched;
      if (w.at(x, y) != want)
        return "(" + std::to_string(x) + ", " + std::to_string(y) + ") is " +
               std::to_string(w.at(x, y)) + ", expected " + std::to_string(want);
    }
  }
  return "";
}

TEST(PlacePicture, LargestWholeScaleCentred) {
  struct Case {
    int pw, ph, ww, wh;
    Placement want;
  };
  const Case cases[] = {
      {320, 240, 1280, 1024, {4, 0, 32}},   {320, 240, 1920, 1080, {4, 320, 60}},
      {320, 240, 700, 500, {2, 30, 10}},    {320, 240, 320, 240, {1, 0, 0}},
      {320, 240, 639, 2000, {1, 159, 880}}, {320, 240, 200, 100, {1, -60, -70}},
      {320, 240, 0, 480, {1, 0, 0}},        {0, 240, 640, 480, {1, 0, 0}},
      {320, 240, -640, 480, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    const Placement got = place_picture(c.pw, c.ph, c.ww, c.wh);
    EXPECT_EQ(got.scale, c.want.scale) << c.pw << "x" << c.ph << " on " << c.ww << "x" << c.wh;
    EXPECT_EQ(got.x, c.want.x) << c.pw << "x" << c.ph << " on " << c.ww << "x" << c.wh;
    EXPECT_EQ(got.y, c.want.y) << c.pw << "x" << c.ph << " on " << c.ww << "x" << c.wh;
  }
}

TEST(ScaleRows, WholePictureMatchesThePixelRuleAndStaysInside) {
  struct Case {
    int pw, ph, ww, wh;
    bool custom;  // use `at` rather than place_picture's placement
    Placement at;
  };
  const Case cases[] = {
      {7, 5, 7, 5, false, {}},           {7, 5, 15, 11, false, {}},  {9, 4, 29, 13, false, {}},
      {7, 5, 30, 23, false, {}},         {13, 3, 67, 20, false, {}}, {7, 5, 4, 3, false, {}},
      {7, 5, 20, 20, true, {3, -4, -2}},  // cropped on the left and top at scale 3
      {7, 5, 20, 12, true, {2, 9, 5}},    // cropped on the right and bottom at scale 2
      {7, 5, 20, 12, true, {4, 30, 0}},   // wholly off the window
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pw) + "x" + std::to_string(c.ph) + " on " + std::to_string(c.ww) +
                 "x" + std::to_string(c.wh));
    const Surface picture = numbered_picture(c.pw, c.ph);
    const Placement at = c.custom ? c.at : place_picture(c.pw, c.ph, c.ww, c.wh);
    TestWindow w(c.ww, c.wh);
    scale_rows(picture, 0, picture.height, w.pixels(), at);
    EXPECT_EQ(compare_whole(w, picture, at), "");
  }
}

TEST(ScaleRows, SomeRowsTouchOnlyTheirRect) {
  const Surface picture = numbered_picture(11, 9);
  struct Case {
    int ww, wh, first, end;
    Rect want;
  };
  const Case cases[] = {
      {40, 40, 2, 5, {3, 12, 33, 9}},    // scale 3 at (3, 6)
      {40, 40, -7, 1, {3, 6, 33, 3}},    // rows before the first are none
      {40, 40, 8, 100, {3, 30, 33, 3}},  // nor after the last
      {40, 40, 5, 5, {}},                // no rows
      {6, 4, 3, 6, {0, 1, 6, 3}},        // cropped: rows 3..5 of 9 from y -2 + 3
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("rows " + std::to_string(c.first) + ".." + std::to_string(c.end) + " on " +
                 std::to_string(c.ww) + "x" + std::to_string(c.wh));
    const Placement at = place_picture(picture.width, picture.height, c.ww, c.wh);
    TestWindow w(c.ww, c.wh);
    const Rect r = window_rect(picture, c.first, c.end, w.pixels(), at);
    EXPECT_EQ(r.x, c.want.x);
    EXPECT_EQ(r.y, c.want.y);
    EXPECT_EQ(r.w, c.want.w);
    EXPECT_EQ(r.h, c.want.h);
    scale_rows(picture, c.first, c.end, w.pixels(), at);
    for (int y = 0; y < c.wh; ++y)
      for (int x = 0; x < c.ww; ++x) {
        const bool inside = x >= r.x && x < r.x + r.w && y >= r.y && y < r.y + r.h;
        ASSERT_EQ(w.at(x, y), inside ? expected(picture, at, x, y) : kUntouched)
            << "(" << x << ", " << y << ")";
      }
  }
}

TEST(ScaleRows, UnusableWindowsAreLeftAlone) {
  const Surface picture = numbered_picture(4, 4);
  TestWindow w(8, 8);
  const Placement at{2, 0, 0};
  WindowPixels narrow_pitch = w.pixels();
  narrow_pitch.pitch = 8;  // shorter than a row
  WindowPixels no_pixels = w.pixels();
  no_pixels.pixels = nullptr;
  for (const WindowPixels& bad : {narrow_pitch, no_pixels}) scale_rows(picture, 0, 4, bad, at);
  scale_rows(picture, 0, 4, w.pixels(), Placement{0, 0, 0});
  scale_rows(Surface{}, 0, 4, w.pixels(), at);
  for (uint32_t v : w.memory) ASSERT_EQ(v, kUntouched);
}

// The rectangles sent to the display need only the window's size: a window
// whose pixels are not ours to draw (2 or 3 bytes each, or none at hand)
// still gets them, or a 16-bit display never shows a changed row.
TEST(WindowRect, OnlyTheWindowsSizeCounts) {
  const Surface picture = numbered_picture(11, 9);
  const Placement at = place_picture(11, 9, 40, 40);  // scale 3 at (3, 6)
  struct Case {
    const char* name;
    int pitch;
    bool pixels;
  };
  const Case cases[] = {
      {"32-bit", 40 * 4, true},
      {"16-bit: pitch of width x 2", 40 * 2, true},
      {"24-bit packed: pitch of width x 3", 40 * 3, true},
      {"no pixels at hand", 0, false},
  };
  uint32_t memory[1] = {};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WindowPixels window{c.pixels ? memory : nullptr, 40, 40, c.pitch};
    const Rect r = window_rect(picture, 2, 5, window, at);
    EXPECT_EQ(r.x, 3);
    EXPECT_EQ(r.y, 12);
    EXPECT_EQ(r.w, 33);
    EXPECT_EQ(r.h, 9);
  }
  // A window or picture with no size, or no scale, covers nothing.
  for (const WindowPixels& none :
       {WindowPixels{memory, 0, 40, 160}, WindowPixels{memory, 40, 0, 0}})
    EXPECT_EQ(window_rect(picture, 0, 9, none, at).w, 0);
  EXPECT_EQ(window_rect(Surface{}, 0, 9, WindowPixels{memory, 40, 40, 160}, at).w, 0);
  EXPECT_EQ(window_rect(picture, 0, 9, WindowPixels{memory, 40, 40, 160}, Placement{0, 0, 0}).w, 0);
}

// The bands and the picture together cover every window pixel exactly once,
// whatever the placement: centred, cropped, off the window, no picture.
TEST(WindowBands, WithThePictureCoverTheWindowOnce) {
  struct Case {
    int pw, ph, ww, wh;
    bool custom;  // use `at` rather than place_picture's placement
    Placement at;
    int bands;  // how many rectangles
  };
  const Case cases[] = {
      {320, 240, 1920, 1080, false, {}, 4},  // bands on every side
      {320, 240, 1280, 1024, false, {}, 2},  // above and below
      {320, 240, 3840, 2160, false, {}, 2},  // left and right
      {320, 240, 320, 240, false, {}, 0},    // none
      {7, 5, 4, 3, false, {}, 0},            // cropped on every side
      {7, 5, 20, 20, true, {3, -4, -2}, 2},  // cropped on the left and top
      {7, 5, 20, 12, true, {2, 9, 5}, 2},    // cropped on the right and bottom
      {7, 5, 20, 12, true, {4, 30, 0}, 1},   // wholly off the window
      {0, 5, 20, 12, false, {}, 1},          // no picture
      {7, 5, 20, 12, true, {0, 0, 0}, 1},    // no scale
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.pw) + "x" + std::to_string(c.ph) + " on " + std::to_string(c.ww) +
                 "x" + std::to_string(c.wh));
    const Placement at = c.custom ? c.at : place_picture(c.pw, c.ph, c.ww, c.wh);
    const Bands bands = window_bands(c.pw, c.ph, c.ww, c.wh, at);
    EXPECT_EQ(bands.count, c.bands);
    std::vector<int> covers(static_cast<size_t>(c.ww) * c.wh, 0);
    const auto cover = [&](const Rect& r) {
      for (int y = r.y; y < r.y + r.h; ++y)
        for (int x = r.x; x < r.x + r.w; ++x) {
          ASSERT_TRUE(x >= 0 && y >= 0 && x < c.ww && y < c.wh) << "(" << x << ", " << y << ")";
          ++covers[static_cast<size_t>(y) * c.ww + x];
        }
    };
    for (int i = 0; i < bands.count; ++i) cover(bands.rects[i]);
    if (c.pw > 0) {
      const Surface picture = numbered_picture(c.pw, c.ph);
      cover(window_rect(picture, 0, c.ph, WindowPixels{nullptr, c.ww, c.wh, 0}, at));
    }
    for (int y = 0; y < c.wh; ++y)
      for (int x = 0; x < c.ww; ++x)
        ASSERT_EQ(covers[static_cast<size_t>(y) * c.ww + x], 1) << "(" << x << ", " << y << ")";
  }
  // No window, no bands.
  EXPECT_EQ(window_bands(320, 240, 0, 480, Placement{}).count, 0);
  EXPECT_EQ(window_bands(320, 240, 640, -1, Placement{}).count, 0);
}

// The monitor the pointer is on, side by side or stacked; anywhere else
// (between monitors of different heights, off every one), the first.
TEST(DisplayHolding, TheOneUnderThePoint) {
  const std::vector<Rect> side_by_side = {{0, 0, 1920, 1080}, {1920, 0, 2560, 1440}};
  const std::vector<Rect> left_of_primary = {{0, 0, 1280, 1024}, {-1280, 0, 1280, 1024}};
  struct Case {
    const std::vector<Rect>* displays;
    int x, y, want;
  };
  const Case cases[] = {
      {&side_by_side, 0, 0, 0},          {&side_by_side, 1919, 1079, 0},
      {&side_by_side, 1920, 0, 1},       {&side_by_side, 4479, 1439, 1},
      {&side_by_side, 100, 1200, 0},  // below the first, beside the second's foot
      {&side_by_side, 4480, 10, 0},      {&left_of_primary, -1, 500, 1},
      {&left_of_primary, -1281, 500, 0},
  };
  for (const Case& c : cases)
    EXPECT_EQ(display_holding(c.x, c.y, *c.displays), c.want) << c.x << "," << c.y;
  EXPECT_EQ(display_holding(5, 5, {}), 0) << "no displays known";
}

}  // namespace
}  // namespace plimko::window::sdl
