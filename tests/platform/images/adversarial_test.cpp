// The hostile files of tests/data/adversarial/ (made by
// tools/make_adversarial_corpus, described in its README.md), each loaded
// through load_sprite into a slot that already holds a sprite: a refused file
// leaves the slot empty; an accepted one gives its declared size, its decoded
// rows at the top and black below where the data stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <set>
#include <string>

#include "core/drawing/sprites.h"
#include "test_support.h"

namespace plimko {
namespace {

namespace fs = std::filesystem;

constexpr int kSlot = 3;

struct Case {
  const char* file;
  bool loads;
  int side = 0;  // every accepted file is square
  // The rows from the top that hold `colour` (each channel within
  // `tolerance`), between min_rows and max_rows of them; every row below is
  // black, but for at most one that is neither, where a JPEG block row was
  // cut. -1: the pixels are libjpeg's guess from no data, not checked.
  uint32_t colour = 0;
  int tolerance = 0;
  int min_rows = 0;
  int max_rows = 0;
};
void PrintTo(const Case& c, std::ostream* os) {
  *os << c.file;
}

Case refused(const char* file) {
  return {file, false};
}
Case loaded(const char* file, int side, uint32_t colour, int tolerance, int min_rows,
            int max_rows) {
  return {file, true, side, colour, tolerance, min_rows, max_rows};
}

const Case kCases[] = {
    // More than 2^24 pixels: refused from the header.
    refused("bmp-16384x16384-no-data.bmp"),
    refused("jpeg-arith-progressive-16384x16384-100-refinements.jpg"),
    refused("jpeg-baseline-16384x16384-restart.jpg"),
    refused("jpeg-progressive-16384x16384-100-refinements.jpg"),
    refused("jpeg-progressive-16384x16384-101-refinements.jpg"),
    refused("png-1bit-16384x16384.png"),
    // Over the JPEG work budget: refused from the scan headers.
    refused("jpeg-progressive-4096x4096-1000-refinements.jpg"),
    refused("jpeg-arith-progressive-4096x4096-1000-refinements.jpg"),
    refused("jpeg-progressive-4096x4096-45-narrow-refinements.jpg"),
    refused("jpeg-arith-progressive-4096x4096-45-narrow-refinements.jpg"),
    // Just within it: Huffman scans without data leave every coefficient
    // zero, mid-grey; arithmetic decoding makes something up from nothing.
    loaded("jpeg-progressive-4096x4096-44-narrow-refinements.jpg", 4096, 0x808080, 1, 4096, 4096),
    loaded("jpeg-arith-progressive-4096x4096-44-narrow-refinements.jpg", 4096, 0, 0, -1, -1),
    // The largest image libjpeg's usual progressive script makes.
    loaded("jpeg-progressive-4096x4096-whole.jpg", 4096, 0xD06030, 2, 4096, 4096),
    // Sixteen kilobytes of a baseline file: the block rows they reach (16
    // rows each, with 4:2:0), black below.
    loaded("jpeg-baseline-4096x4096-cut.jpg", 4096, 0x40A0D0, 2, 256, 1024),
    // Nothing but a header: black.
    loaded("bmp-4096x4096-no-data.bmp", 4096, 0, 0, 4096, 4096),
    // Delta escapes straight to the top row, which one run fills.
    loaded("bmp-rle8-4096x4096-jump-to-top.bmp", 4096, 0xF0C030, 0, 1, 1),
    // 2 MB of rows from 6 KB, and 128 MB of 16-bit interlaced RGBA from
    // 144 KB: every pixel decoded.
    loaded("png-1bit-4096x4096-white.png", 4096, 0xFFFFFF, 0, 4096, 4096),
    loaded("png-16bit-rgba-interlaced-4096x4096.png", 4096, 0xC86420, 0, 4096, 4096),
    // The image data cut in the middle: about the top half.
    loaded("png-4096x4096-idat-cut.png", 4096, 0x50B030, 0, 1024, 3072),
    // A text chunk that inflates to 64 MiB is never inflated.
    loaded("png-ztxt-bomb.png", 16, 0x2090E0, 0, 16, 16),
};

bool near(uint32_t a, uint32_t b, int tolerance) {
  for (int shift : {16, 8, 0})
    if (std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF)) >
        tolerance)
      return false;
  return (a >> 24) == 0;
}

bool row_is(const Surface& s, int y, uint32_t colour, int tolerance) {
  const uint32_t* row = s.row(y);
  return std::all_of(row, row + s.width, [&](uint32_t p) { return near(p, colour, tolerance); });
}

class Adversarial : public ::testing::TestWithParam<Case> {};

TEST_P(Adversarial, LoadsToItsOutcome) {
  const Case& c = GetParam();
  testing::fresh_core();
  testing::put_sprite(kSlot, 2, 1, {0x123456, 0x654321});
  const std::string path = testing::data_path(std::string("adversarial/") + c.file);
  ASSERT_TRUE(fs::exists(path));
  const int ok = load_sprite(kSlot, path.c_str());
  if (!c.loads) {
    EXPECT_EQ(ok, 0);
    EXPECT_EQ(core::sprite_at(kSlot), nullptr) << "a refused file leaves the slot empty";
    return;
  }
  ASSERT_NE(ok, 0);
  ASSERT_NE(core::sprite_at(kSlot), nullptr);
  const Surface& image = core::sprite_at(kSlot)->image;
  ASSERT_EQ(image.width, c.side);
  ASSERT_EQ(image.height, c.side);
  ASSERT_EQ(image.pixels.size(), static_cast<size_t>(c.side) * c.side);
  if (c.min_rows < 0) {
    EXPECT_TRUE(std::all_of(image.pixels.begin(), image.pixels.end(),
                            [](uint32_t p) { return (p >> 24) == 0; }));
    return;
  }
  int top = 0;
  while (top < image.height && row_is(image, top, c.colour, c.tolerance)) ++top;
  int black = 0;
  while (black < image.height && row_is(image, image.height - 1 - black, 0, 0)) ++black;
  EXPECT_GE(top, c.min_rows);
  EXPECT_LE(top, c.max_rows);
  EXPECT_GE(top + black, image.height - 1) << top << " rows decoded, " << black << " black";
}

INSTANTIATE_TEST_SUITE_P(Corpus, Adversarial, ::testing::ValuesIn(kCases), [](const auto& info) {
  std::string name = info.param.file;
  for (char& ch : name)
    if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
  return name;
});

// A file added to the corpus without an expected outcome here, or one named
// here that the corpus lost, would go untested.
TEST(AdversarialCorpus, EveryFileHasAnOutcome) {
  std::set<std::string> on_disk;
  for (const auto& entry : fs::directory_iterator(testing::data_path("adversarial")))
    if (entry.path().extension() != ".md") on_disk.insert(entry.path().filename().string());
  std::set<std::string> listed;
  for (const Case& c : kCases) listed.insert(c.file);
  EXPECT_EQ(on_disk, listed);
}

}  // namespace
}  // namespace plimko
