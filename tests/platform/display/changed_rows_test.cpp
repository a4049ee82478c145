// The rows handed to the window with each picture: worked out once, in the
// core, and checked here on what the null window layer was handed.
#include "core/display/changed_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/core_state.h"
#include "plimko/platform.h"
#include "test_support.h"
#include "window/null/null_window.h"

namespace plimko {
namespace {

using testing::numbered_picture;
using window::RowRun;
using window::null::null_window;

std::string runs_text(const std::vector<RowRun>& runs) {
  std::string text;
  for (const RowRun& r : runs) text += std::to_string(r.first) + ".." + std::to_string(r.end) + " ";
  return text;
}

TEST(ChangedRows, RunsOfChangedRowsJoinedAcrossSmallGaps) {
  Surface shown;
  std::vector<RowRun> runs;
  Surface picture = numbered_picture(5, 20);
  core::changed_rows(picture, &shown, 3, &runs);
  EXPECT_EQ(runs_text(runs), "0..20 ") << "a copy of another size";
  EXPECT_TRUE(shown.pixels == picture.pixels);

  core::changed_rows(picture, &shown, 3, &runs);
  EXPECT_EQ(runs_text(runs), "") << "nothing changed";

  // Rows 2, 4 (a gap of one), 9 (a gap of four), and the last pixel of 19.
  for (int y : {2, 4, 9}) picture.row(y)[y % 5] ^= 0x010101;
  picture.row(19)[4] ^= 1;
  core::changed_rows(picture, &shown, 3, &runs);
  EXPECT_EQ(runs_text(runs), "2..5 9..10 19..20 ");
  EXPECT_TRUE(shown.pixels == picture.pixels);
  core::changed_rows(picture, &shown, 1, &runs);
  EXPECT_EQ(runs_text(runs), "");

  // A gap one row short of merge_gap joins; a gap of merge_gap does not.
  for (int y : {0, 3, 7}) picture.row(y)[0] ^= 1;
  core::changed_rows(picture, &shown, 3, &runs);
  EXPECT_EQ(runs_text(runs), "0..4 7..8 ");

  core::changed_rows(Surface{}, &shown, 3, &runs);
  EXPECT_EQ(runs_text(runs), "") << "no picture";
}

class HandedRows : public ::testing::Test {
 protected:
  void SetUp() override { fresh(); }
  void TearDown() override { fresh(); }
  static void fresh() { testing::fresh_core_and_null_window(); }
  static void paint_rows(int first, int end, uint32_t colour) {
    ASSERT_EQ(begin_drawing(screen_target()), 1);
    fill_rect(0, first, 320, end - first, colour);
    end_drawing();
  }
  static std::string present() {
    EXPECT_EQ(present_frame(), 1);
    return runs_text(null_window().changed);
  }
};

TEST_F(HandedRows, OnlyWhatChangedSinceThePictureLastShown) {
  ASSERT_EQ(start_sprites(), 1);
  ASSERT_EQ(open_display(320, 240, 32, ""), 1);
  EXPECT_EQ(present(), "0..240 ") << "the first picture goes whole";
  EXPECT_EQ(present(), "") << "nothing drawn";
  EXPECT_EQ(null_window().presents, 2) << "a frame is still shown";

  // Rows 10..12 and 15 lie closer than the merge gap; 100 and 239 do not.
  paint_rows(10, 12, make_colour(255, 0, 0));
  paint_rows(15, 16, make_colour(255, 0, 0));
  paint_rows(100, 101, make_colour(0, 255, 0));
  paint_rows(239, 240, make_colour(0, 0, 255));
  EXPECT_EQ(present(), "10..16 100..101 239..240 ");
  // Drawing the same colour again changes nothing.
  paint_rows(100, 101, make_colour(0, 255, 0));
  EXPECT_EQ(present(), "");
  // Row 0, and a pixel at the very end of a row.
  paint_rows(0, 1, 0);
  paint_rows(0, 1, make_colour(1, 1, 1));
  ASSERT_EQ(begin_drawing(screen_target()), 1);
  fill_rect(319, 50, 1, 1, make_colour(9, 9, 9));
  end_drawing();
  EXPECT_EQ(present(), "0..1 50..51 ");
}

TEST_F(HandedRows, EverythingAfterTheWindowLostItsPictureOrANewSize) {
  ASSERT_EQ(start_sprites(), 1);
  ASSERT_EQ(open_display(320, 240, 32, ""), 1);
  present();
  null_window().lost_picture = true;
  EXPECT_EQ(present(), "0..240 ") << "the window lost what it showed";
  EXPECT_EQ(present(), "") << "once only";

  // A picture that could not be shown is handed again whole when shown.
  null_window().restorable = false;
  EXPECT_EQ(present_frame(), 0);
  null_window().restorable = true;
  null_window().lost_picture = true;
  EXPECT_EQ(present(), "0..240 ");

  // With the rows not worked out (the benchmarks' setting) none are handed,
  // and all of them once they are again: what the layer last had is unknown.
  core::CORE.find_changed_rows = false;
  paint_rows(7, 8, make_colour(3, 3, 3));
  EXPECT_EQ(present(), "");
  core::CORE.find_changed_rows = true;
  EXPECT_EQ(present(), "0..240 ");

  ASSERT_EQ(open_window(100, 50, 32, ""), 1);
  EXPECT_EQ(present(), "0..50 ") << "a picture of another size";
  close_display();
  ASSERT_EQ(start_sprites(), 1);
  ASSERT_EQ(open_display(100, 50, 32, ""), 1);
  EXPECT_EQ(present(), "0..50 ") << "a display opened afresh";
}

}  // namespace
}  // namespace plimko
