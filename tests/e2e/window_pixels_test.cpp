// The window's own pixels: taken again after they are lost, and converted on
// a display whose pixels are not laid out like ours.
//
// When the window's pixels are lost (a new window surface after a change of
// size, a device reset), the window layer takes them again, paints the bands
// black and the whole picture, and the screen must come back as it was. A
// virtual X server loses nothing by itself, so a preloaded library
// (tests/support/preload/lose_window_pixels.cpp) scribbles over the window's
// pixels every N-th frame and reports the send as failed.
#include "program_on_x.h"

namespace e2e {
namespace {

class LostWindow : public ProgramOnX {};

TEST_F(LostWindow, PictureAndInputSurviveALossEverySecondFrame) {
  const Image background = test_background(), sheet = test_sheet();
  write_bmp(dir() / "plimko1.png", sheet);
  write_bmp(dir() / "plimko pic.png", background);
  const Image scene = scene_picture(&background, &sheet);
  // Scaled by 2 with black bands on every side, so a window taken again
  // without its bands or its scaling would show.
  start({{"LD_PRELOAD", PLIMKO_LOSE_WINDOW_PIXELS},
         {"PLIMKO_TEST_RESET_EVERY", "2"},
         {"ASAN_OPTIONS", asan_options_with_preload()}},
        700, 500);

  const Box numbers{0, kNumberY, kPictureWidth, kCellHeight};
  const auto numbers_or_dot = [&](int x, int y) {
    return numbers.contains(x, y) || dot_square(0, 0).contains(x, y);
  };
  const Image first =
      settled([&](const Image& p) { return differences(p, scene, numbers_or_dot).empty(); },
              "the start-up picture");
  ASSERT_EQ(first.width, kPictureWidth);

  // Over a second, some thirty losses: every look finds the same picture.
  for (int look = 0; look < 10; ++look) {
    std::this_thread::sleep_for(Millis(100));
    Image now;
    ASSERT_EQ(extract_picture(server_->screenshot(), now), "") << "look " << look;
    ASSERT_EQ(differences(now, first, [](int, int) { return false; }), "") << "look " << look;
  }

  // Frames still come and input still counts (in screen pixels, twice the
  // picture's).
  move_mouse(80, 60);
  const Image moved = settled_dot(40, 30);
  ASSERT_EQ(moved.width, kPictureWidth);
  EXPECT_EQ(differences(moved, scene,
                        [&](int x, int y) {
                          return numbers.contains(x, y) || dot_square(40, 30).contains(x, y);
                        }),
            "");
  click_and_expect_status_zero();
  EXPECT_EQ(program_stderr(), "");
}

// A 16-bit display (5 bits of red, 6 of green, 5 of blue): SDL converts the
// picture while scaling it, so each colour may lose its low bits, nothing
// more.
TEST_F(LostWindow, SixteenBitDisplayShowsThePictureInItsColours) {
  const Image background = test_background(), sheet = test_sheet();
  write_bmp(dir() / "plimko1.png", sheet);
  write_bmp(dir() / "plimko pic.png", background);
  const Image scene = scene_picture(&background, &sheet);
  start({}, 700, 500, 16);

  const Box numbers{0, kNumberY, kPictureWidth, kCellHeight};
  const auto near = [](uint32_t a, uint32_t b) {
    for (int shift : {16, 8, 0}) {
      const int d = static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF);
      if (std::abs(d) > 8) return false;
    }
    return true;
  };
  const auto far_pixels = [&](const Image& p) {
    long count = 0;
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x)
        if (!numbers.contains(x, y) && !dot_square(0, 0).contains(x, y) &&
            !near(p.at(x, y), scene.at(x, y)))
          ++count;
    return count;
  };
  const Image shown =
      settled([&](const Image& p) { return far_pixels(p) == 0; }, "the start-up picture");
  ASSERT_EQ(shown.width, kPictureWidth);
  click_and_expect_status_zero();
  EXPECT_EQ(program_stderr(), "");
}

}  // namespace
}  // namespace e2e
