// A render device reset (a GPU driver restarting, say) loses the renderer and
// its texture; the window layer rebuilds them and the picture must come back
// as it was. A virtual X server never resets, so the program's test switch
// PLIMKO_TEST_RESET_EVERY=N makes every N-th frame see one.
#include "program_on_x.h"

namespace e2e {
namespace {

class RendererReset : public ProgramOnX {};

TEST_F(RendererReset, PictureAndInputSurviveAResetEverySecondFrame) {
  const Image background = test_background(), sheet = test_sheet();
  write_bmp(dir() / "plimko1.png", sheet);
  write_bmp(dir() / "plimko pic.png", background);
  const Image scene = scene_picture(&background, &sheet);
  // Scaled by 2 with black bands on every side, so a rebuilt renderer that
  // forgot the scaling or the letterbox would show.
  start({{"PLIMKO_TEST_RESET_EVERY", "2"}}, 700, 500);

  const Box numbers{0, kNumberY, kPictureWidth, kCellHeight};
  const auto numbers_or_dot = [&](int x, int y) {
    return numbers.contains(x, y) || dot_square(0, 0).contains(x, y);
  };
  const Image first =
      settled([&](const Image& p) { return differences(p, scene, numbers_or_dot).empty(); },
              "the start-up picture");
  ASSERT_EQ(first.width, kPictureWidth);

  // Over a second, some thirty resets: every look finds the same picture.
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

}  // namespace
}  // namespace e2e
