// Key colour, clip rectangle and the empty-slot rules.
#include <gtest/gtest.h>

#include "test_support.h"

namespace plimko {
namespace {

using testing::fresh_core;
using testing::put_sprite;

class Sprites : public ::testing::Test {
 protected:
  void SetUp() override { fresh_core(); }
  void TearDown() override { end_drawing(); }
};

struct ClipCase {
  const char* name;
  int x, y, w, h;
  int want_x, want_y, want_w, want_h;
};

TEST_F(Sprites, ClipIsClampedToTheImage) {
  // A 10x6 image.
  const ClipCase cases[] = {
      {"inside", 2, 1, 3, 4, 2, 1, 3, 4},
      {"all minus one selects whole", -1, -1, -1, -1, 0, 0, 10, 6},
      {"negative counts as zero", -5, -2, 4, 3, 0, 0, 4, 3},
      {"mixed -1 is not whole", -1, -1, -1, 5, 0, 0, 0, 5},
      {"width cut at right edge", 7, 0, 20, 2, 7, 0, 3, 2},
      {"height cut at bottom edge", 0, 4, 2, 20, 0, 4, 2, 2},
      {"start at right edge shows nothing", 10, 0, 5, 5, 10, 0, 0, 5},
      {"start beyond edge limited", 50, 60, 5, 5, 10, 6, 0, 0},
      {"negative size is empty", 1, 1, -3, -4, 1, 1, 0, 0},
      {"huge values", 2147483647, 3, 2147483647, 2147483647, 10, 3, 0, 3},
  };
  put_sprite(0, 10, 6, std::vector<uint32_t>(60, 0x123456));
  for (const ClipCase& c : cases) {
    SCOPED_TRACE(c.name);
    set_sprite_clip(0, 3, 3, 1, 1);  // earlier clips play no part
    ASSERT_EQ(set_sprite_clip(0, c.x, c.y, c.w, c.h), 1);
    const core::Sprite* s = core::sprite_at(0);
    EXPECT_EQ(s->clip_x, c.want_x);
    EXPECT_EQ(s->clip_y, c.want_y);
    EXPECT_EQ(s->clip_w, c.want_w);
    EXPECT_EQ(s->clip_h, c.want_h);
  }
}

TEST_F(Sprites, EveryOperationOnAnEmptySlotReturnsZero) {
  for (int slot : {0, 5, -1, kSpriteSlots, 1000}) {
    SCOPED_TRACE(slot);
    EXPECT_EQ(set_sprite_key_colour(slot, 0xFF), 0);
    EXPECT_EQ(set_sprite_clip(slot, 0, 0, 1, 1), 0);
    EXPECT_EQ(draw_sprite(slot, 0, 0), 0);
    EXPECT_EQ(draw_sprite_keyed(slot, 0, 0), 0);
    EXPECT_EQ(sprite_target(slot).kind, Target::kNone);
    EXPECT_EQ(begin_drawing(sprite_target(slot)), 0);
    EXPECT_EQ(sprite_width(slot), 0);
    EXPECT_EQ(sprite_height(slot), 0);
  }
  // Nothing was drawn.
  for (uint32_t p : core::back_buffer().pixels) ASSERT_EQ(p, 0u);
}

TEST_F(Sprites, SizeIsTheWholeImageWhateverTheClip) {
  put_sprite(3, 5, 2, std::vector<uint32_t>(10, 0x123456));
  set_sprite_clip(3, 1, 1, 2, 1);
  EXPECT_EQ(sprite_width(3), 5);
  EXPECT_EQ(sprite_height(3), 2);
}

TEST_F(Sprites, KeyColourUsesLow24BitsAndNeverChangesPixels) {
  // Pixels: red, green, blue, white as 0x00RRGGBB.
  put_sprite(0, 4, 1, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF});
  Surface& screen = core::back_buffer();
  auto draw_and_read = [&] {
    std::fill(screen.pixels.begin(), screen.pixels.end(), 0x111111u);
    draw_sprite_keyed(0, 0, 0);
    return std::vector<uint32_t>(screen.row(0), screen.row(0) + 4);
  };
  // A fresh sprite keys out black only: all four drawn.
  EXPECT_EQ(draw_and_read(), (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF}));
  // Colour value of red is 0x0000FF; the top byte is ignored.
  ASSERT_EQ(set_sprite_key_colour(0, static_cast<int32_t>(0xAB0000FFu)), 1);
  EXPECT_EQ(draw_and_read(), (std::vector<uint32_t>{0x111111, 0x00FF00, 0x0000FF, 0xFFFFFF}));
  // A new key makes the old key's pixels visible again.
  ASSERT_EQ(set_sprite_key_colour(0, make_colour(0, 0, 255)), 1);
  EXPECT_EQ(draw_and_read(), (std::vector<uint32_t>{0xFF0000, 0x00FF00, 0x111111, 0xFFFFFF}));
  // Plain draws copy key-coloured pixels too.
  std::fill(screen.pixels.begin(), screen.pixels.end(), 0x111111u);
  draw_sprite(0, 0, 0);
  EXPECT_EQ(screen.row(0)[2], 0x0000FFu);
}

TEST_F(Sprites, BlackIsOpaqueUnlessItIsTheKey) {
  put_sprite(0, 3, 1, {0x00FF00, 0x000000, 0x00FF00});
  Surface& screen = core::back_buffer();
  std::fill(screen.pixels.begin(), screen.pixels.end(), 0x777777u);
  set_sprite_key_colour(0, make_colour(0, 255, 0));
  draw_sprite_keyed(0, 0, 0);
  EXPECT_EQ(screen.row(0)[0], 0x777777u);
  EXPECT_EQ(screen.row(0)[1], 0x000000u);
  EXPECT_EQ(screen.row(0)[2], 0x777777u);
}

// A large image must not cost a second copy of itself, or the opaque-run
// tables, until something needs them: reading a pixel copies nothing, and the
// runs are found by the first keyed draw that lands on the screen.
TEST_F(Sprites, CopiesAndRunTablesAreMadeOnlyWhenNeeded) {
  put_sprite(0, 16, 16, std::vector<uint32_t>(256, 0x00FF00));
  const core::Sprite* s = core::sprite_at(0);
  const uint32_t* pixels = s->image.pixels.data();
  ASSERT_EQ(begin_drawing(sprite_target(0)), 1);
  EXPECT_EQ(read_pixel(0, 0), make_colour(0, 255, 0));
  EXPECT_TRUE(core::CORE.drawing.sprite_copy.pixels.empty());
  end_drawing();
  EXPECT_EQ(s->image.pixels.data(), pixels) << "nothing drawn: the image stays as it was";

  set_sprite_key_colour(0, make_colour(0, 255, 0));
  set_sprite_key_colour(0, 0);
  draw_sprite(0, 0, 0);
  draw_sprite_keyed(0, 1000, 1000);  // off the screen
  EXPECT_TRUE(s->row_first.empty());
  draw_sprite_keyed(0, 0, 0);
  EXPECT_EQ(s->row_first.size(), 17u);
  set_sprite_key_colour(0, make_colour(0, 255, 0));
  EXPECT_TRUE(s->row_first.empty()) << "a new key makes the runs stale";
}

TEST_F(Sprites, SpriteTargetDrawsOnACopyWrittenBackAtTheEnd) {
  put_sprite(0, 16, 16, std::vector<uint32_t>(256, 0x00FF00));
  set_sprite_clip(0, 0, 0, 2, 2);  // the clip plays no part in the target
  set_sprite_key_colour(0, 0);
  ASSERT_EQ(begin_drawing(sprite_target(0)), 1);
  EXPECT_EQ(read_pixel(15, 15), make_colour(0, 255, 0));
  EXPECT_EQ(read_pixel(16, 0), -1);
  fill_circle(8, 8, 2, make_colour(0, 0, 0));
  // Not written back yet.
  EXPECT_EQ(core::sprite_at(0)->image.row(8)[8], 0x00FF00u);
  end_drawing();
  EXPECT_EQ(core::sprite_at(0)->image.row(8)[8], 0x000000u);
  // The new black pixels are transparent at once under the black key.
  set_sprite_clip(0, -1, -1, -1, -1);
  Surface& screen = core::back_buffer();
  std::fill(screen.pixels.begin(), screen.pixels.end(), 0x333333u);
  draw_sprite_keyed(0, 0, 0);
  EXPECT_EQ(screen.row(8)[8], 0x333333u);
  EXPECT_EQ(screen.row(0)[0], 0x00FF00u);
}

}  // namespace
}  // namespace plimko
