// Start-up, the input step, composition and shutdown, on the software core.
#include <cstdio>

#include "core/drawing/font.h"
#include "demo_fixture.h"

namespace plimko {
namespace {

using testing::backdrop_pixel;
using testing::DemoTest;
using testing::sheet_pixel;

constexpr uint32_t kCyan = 0x00FFFF;

// Checks that the text of `value` stands at (x, 10) in white on black.
void expect_number(const Surface& f, int x, int32_t value) {
  const std::string text = number_text(value);
  for (size_t i = 0; i < text.size(); ++i) {
    const uint8_t* rows = core::glyph_rows(text[i]);
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 8; ++c) {
        const uint32_t want = (rows[r] & (0x80 >> c)) ? 0xFFFFFFu : 0u;
        ASSERT_EQ(f.row(10 + r)[x + 8 * i + c], want)
            << "text " << text << " at " << x << ", cell " << i << " row " << r;
      }
  }
}

TEST_F(DemoTest, StartUpFillsTheStateAndPreparesTheSheet) {
  write_images();
  ASSERT_TRUE(start_up());
  EXPECT_EQ(demo.mode, ModeWalk);
  EXPECT_EQ(demo.frame, 0);
  EXPECT_EQ(demo.tick, 0);
  EXPECT_EQ(demo.ticksPerFrame, 4);
  EXPECT_EQ(demo.heroX, 147);
  EXPECT_EQ(demo.heroY, 144);
  EXPECT_EQ(demo.mouseX, 0);
  EXPECT_EQ(demo.mouseY, 0);
  EXPECT_EQ(demo.probeColour, 0);
  EXPECT_EQ(demo.keyColour, make_colour(255, 0, 255));
  const core::Sprite* sheet = core::sprite_at(SHEET);
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->key, testing::kKey);
  EXPECT_EQ((std::array{sheet->clip_x, sheet->clip_y, sheet->clip_w, sheet->clip_h}),
            (std::array{0, 0, 23, 47}));
  ASSERT_NE(core::sprite_at(BACKDROP), nullptr);
}

TEST_F(DemoTest, FirstFrameShowsBackgroundCharacterNumbersAndDot) {
  write_images();
  ASSERT_TRUE(start_up());
  run_iteration();
  ASSERT_EQ(fake::frames().presented.size(), 1u);
  const Surface& f = last_frame();

  // Rows 200..439 of the background fill the screen, under the character,
  // the overlay row (y 10..25, x 10..) and the dot at (0, 0).
  for (int y = 0; y < 240; ++y)
    for (int x = 0; x < 320; ++x) {
      const bool character = x >= 147 && x < 170 && y >= 144 && y < 191;
      const bool overlay = y >= 10 && y < 26 && x >= 10 && x < 198;
      const bool dot = x <= 2 && y <= 2;
      if (character || overlay || dot) continue;
      ASSERT_EQ(f.row(y)[x], backdrop_pixel(x, y + 200)) << x << "," << y;
    }
  // The rest pose, keyed: key pixels show the background, black stays.
  for (int fy = 0; fy < 47; ++fy)
    for (int fx = 0; fx < 23; ++fx) {
      const uint32_t s = sheet_pixel(fx, fy);
      const uint32_t want = s == testing::kKey ? backdrop_pixel(147 + fx, 344 + fy) : s;
      ASSERT_EQ(f.row(144 + fy)[147 + fx], want) << fx << "," << fy;
    }
  EXPECT_EQ(f.row(147)[151], 0u);  // the sheet's black outline pixel

  // The probe read pixel (0, 0) before the dot covered it.
  EXPECT_EQ(demo.probeColour, colour_from_pixel(backdrop_pixel(0, 200)));
  expect_number(f, 10, 147);
  expect_number(f, 40, 144);
  expect_number(f, 130, 0);
  expect_number(f, 160, 0);
  expect_number(f, 190, 0);
  // The colour value has 7 or 8 digits: its box reaches under the mouseX text.
  expect_number(f, 70, demo.probeColour);
  // A cyan disc at the polled position (0, 0), clipped by the screen.
  for (auto [x, y] : {std::pair{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {0, 2}})
    EXPECT_EQ(f.row(y)[x], kCyan) << x << "," << y;
  EXPECT_NE(f.row(2)[2], kCyan);
}

TEST_F(DemoTest, ProbeSeesTheCharacterNotTheOverlayAndTheDotLeadsByOneFrame) {
  write_images();
  ASSERT_TRUE(start_up());
  run_iteration();  // the first poll takes the mouse
  // Over the character's orange-ish body, at screen (155, 160).
  fake::move_mouse(155, 160);
  run_iteration();
  EXPECT_EQ(demo.mouseX, 0);  // captured before this iteration's poll
  EXPECT_EQ(last_frame().row(160)[155], kCyan);
  run_iteration();
  EXPECT_EQ(demo.mouseX, 155);
  EXPECT_EQ(demo.mouseY, 160);
  EXPECT_EQ(demo.probeColour, colour_from_pixel(sheet_pixel(155 - 147, 160 - 144)));
  expect_number(last_frame(), 130, 155);
  // Over the hole in the figure the probe sees the background.
  fake::move_mouse(-155 + 157, -160 + 164);
  run_iteration();
  run_iteration();
  EXPECT_EQ(demo.probeColour, colour_from_pixel(backdrop_pixel(157, 364)));
}

TEST_F(DemoTest, MousePositionIsHeldOnTheScreen) {
  write_images();
  ASSERT_TRUE(start_up());
  run_iteration();
  fake::move_mouse(5000, 7000);
  run_iteration();
  run_iteration();
  EXPECT_EQ(demo.mouseX, 319);
  EXPECT_EQ(demo.mouseY, 239);
  fake::move_mouse(-100000, -5);
  run_iteration();
  run_iteration();
  EXPECT_EQ(demo.mouseX, 0);
  EXPECT_EQ(demo.mouseY, 234);
}

TEST_F(DemoTest, AClickEndsTheProgramWithStatusZero) {
  for (int button : {1, 2}) {
    SCOPED_TRACE(button);
    EXPECT_EXIT(
        {
          write_images();
          start_up();
          run_iteration();
          fake::press_button(button, true);
          run_iteration();  // polled: the next input step sees it
          run_iteration();
          std::fprintf(stderr, "still running\n");
          std::exit(3);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

// The numbers follow the state the frame was composed from: after five
// iterations walking right, the character has moved four pixels and its
// frame counter has just turned 1 (its tick 0 again).
TEST_F(DemoTest, NumbersShowThePositionAndTheAnimationFrame) {
  write_images();
  ASSERT_TRUE(start_up());
  fake::window().keys[205] = true;  // Right
  for (int i = 0; i < 5; ++i) run_iteration();
  const Surface& f = last_frame();
  expect_number(f, 10, 151);
  expect_number(f, 40, 144);
  expect_number(f, 190, 1);
}

// Only buttons 1 and 2 end the program: the middle one, held for several
// frames, does not.
TEST_F(DemoTest, AMiddleClickDoesNotEnd) {
  EXPECT_EXIT(
      {
        write_images();
        start_up();
        run_iteration();
        fake::press_button(3, true);
        for (int i = 0; i < 3; ++i) run_iteration();
        fake::press_button(3, false);
        run_iteration();
        std::fprintf(stderr, "still running\n");
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "still running");
}

TEST_F(DemoTest, AClickShorterThanAFrameOrBeforeTheFirstPollDoesNotEnd) {
  write_images();
  ASSERT_TRUE(start_up());
  fake::press_button(1, true);  // before the mouse is ours
  run_iteration();
  fake::press_button(1, true);
  fake::press_button(1, false);
  fake::press_button(2, true);
  fake::press_button(2, false);
  run_iteration();
  run_iteration();
  EXPECT_EQ(fake::window().presents, 3);
}

TEST_F(DemoTest, RunsWithoutEitherImage) {
  ASSERT_TRUE(start_up());
  EXPECT_EQ(demo.keyColour, 0);
  for (int i = 0; i < 3; ++i) run_iteration();
  const Surface& f = last_frame();
  // Nothing covers the screen: black but for the numbers and the dot, and
  // nothing clears it, so the probe at (0, 0) sees the last frame's dot.
  EXPECT_EQ(f.row(100)[100], 0u);
  EXPECT_EQ(f.row(239)[319], 0u);
  EXPECT_EQ(demo.probeColour, make_colour(0, 255, 255));
  expect_number(f, 10, 147);
}

TEST_F(DemoTest, WithoutADisplayStartUpSaysWhyAndFails) {
  fake::window().can_open = false;
  ::testing::internal::CaptureStderr();
  EXPECT_FALSE(start_up());
  const std::string err = ::testing::internal::GetCapturedStderr();
  EXPECT_EQ(err,
            "plimko: cannot open the display: no display (the null window layer was told so)\n");
}

TEST_F(DemoTest, InactiveDisplayShowsNothingAndKeepsTheMouse) {
  write_images();
  ASSERT_TRUE(start_up());
  run_iteration();
  fake::move_mouse(20, 30);
  run_iteration();
  EXPECT_TRUE(fake::window().mouse_grabbed);
  fake::window().active = false;
  fake::move_mouse(50, 50);
  fake::press_button(1, true);
  for (int i = 0; i < 5; ++i) run_iteration();
  EXPECT_EQ(fake::window().presents, 2);
  EXPECT_FALSE(fake::window().mouse_grabbed);
  EXPECT_EQ(demo.mouseX, 20);
  EXPECT_EQ(demo.mouseY, 30);
  fake::window().active = true;
  run_iteration();  // takes the mouse again
  run_iteration();
  EXPECT_TRUE(fake::window().mouse_grabbed);
  EXPECT_EQ(fake::window().presents, 4);
  EXPECT_EQ(mouse_button(1), 0);
}

}  // namespace
}  // namespace plimko
