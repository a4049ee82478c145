// load_sprite: the slot rules, recognition by content and files that are not
// ordinary readable files.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <vector>

#include "bmp_writer.h"
#include "core/images/decoders.h"
#include "temp_dir.h"
#include "test_support.h"

namespace plimko {
namespace {

namespace fs = std::filesystem;

// A 2x2 24-bit bottom-up BMP: top row red, blue; bottom row green, white.
std::vector<uint8_t> tiny_bmp() {
  return {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,    // file header
          40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0,  // 2x2, 24 bits
          0, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 255, 0, 255,
          255, 255, 0, 0,               // bottom row: green, white
                                        // (BGR, padded)
          0, 0, 255, 255, 0, 0, 0, 0};  // top row: red, blue
}

class Loader : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::fresh_core();
    dir_ = testing::make_temp_dir("plimko-loader-");
  }
  void TearDown() override {
    fs::permissions(dir_, fs::perms::owner_all);
    // Windows removes no read-only file.
    for (const fs::directory_entry& entry : fs::directory_iterator(dir_))
      if (!entry.is_symlink()) fs::permissions(entry.path(), fs::perms::owner_all);
    fs::remove_all(dir_);
  }
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
    const fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return p.string();
  }
  fs::path dir_;
};

TEST_F(Loader, LoadsByContentWithWholeClipAndBlackKey) {
  // The name says PNG; the content is BMP.
  const std::string path = write("plimko1.png", tiny_bmp());
  ASSERT_NE(load_sprite(0, path.c_str()), 0);
  const core::Sprite* s = core::sprite_at(0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->image.width, 2);
  EXPECT_EQ(s->image.height, 2);
  EXPECT_EQ(s->image.pixels, (std::vector<uint32_t>{0xFF0000, 0x0000FF, 0x00FF00, 0xFFFFFF}));
  EXPECT_EQ(s->clip_x, 0);
  EXPECT_EQ(s->clip_y, 0);
  EXPECT_EQ(s->clip_w, 2);
  EXPECT_EQ(s->clip_h, 2);
  EXPECT_EQ(s->key, 0u);
}

TEST_F(Loader, SlotRules) {
  const std::string good = write("good.bmp", tiny_bmp());
  const std::string junk = write("junk.png", {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'g'});
  const std::string empty = write("empty.png", {});
  const std::string unreadable = write("locked.png", tiny_bmp());
  fs::permissions(unreadable, fs::perms::none);
  // Root reads files whatever their mode, and on Windows the mode is only a
  // read-only flag: the case is there only where the file really is locked.
  const bool locked = !std::ifstream(unreadable).is_open();

  struct Case {
    std::string path;
    bool slot_kept;  // the earlier sprite is still there afterwards
  };
  std::vector<Case> cases = {
      {(dir_ / "missing.png").string(), true},
      {dir_.string(), true},  // a directory cannot be read as an image file
      {junk, false},          // read, no decoder accepts it: slot emptied
      {empty, false},
  };
  if (locked) cases.push_back({unreadable, true});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_NE(load_sprite(1, good.c_str()), 0);
    EXPECT_EQ(load_sprite(1, c.path.c_str()), 0);
    EXPECT_EQ(core::sprite_at(1) != nullptr, c.slot_kept);
  }
}

// Bytes that a text-mode read would change: CR LF becomes LF, and Ctrl-Z
// ends the file, on Windows.
TEST_F(Loader, ReadsTheFileAsBytesWhateverTheyAre) {
  // 2x1, stored as (B, G, R): 0D 0A 1A, then 1A 0D 0A.
  const std::vector<uint8_t> bytes =
      testing::bmp_bytes(2, 1, [](int x, int) { return x == 0 ? 0x1A0A0Du : 0x0A0D1Au; });
  const std::string path = write("crlf.bmp", bytes);
  ASSERT_EQ(fs::file_size(path), bytes.size());
  ASSERT_NE(load_sprite(0, path.c_str()), 0);
  const core::Sprite* s = core::sprite_at(0);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->image.pixels, (std::vector<uint32_t>{0x1A0A0D, 0x0A0D1A}));
}

// Refused from its size, before anything is read: a sparse file costs no
// disk. Counted in 64 bits, whatever the size of off_t.
TEST_F(Loader, RefusesAFileOfMoreThanTwoGibibytes) {
  const std::string good = write("good.bmp", tiny_bmp());
  const std::string huge = write("huge.bmp", tiny_bmp());
  fs::resize_file(huge, (uintmax_t{1} << 31) + 1);
  ASSERT_NE(load_sprite(0, good.c_str()), 0);
  EXPECT_EQ(load_sprite(0, huge.c_str()), 0);
  EXPECT_NE(core::sprite_at(0), nullptr);  // refused like a missing file
}

TEST_F(Loader, AFifoNeverBlocks) {
#ifdef _WIN32
  GTEST_SKIP() << "Windows has no FIFOs";
#else
  const std::string fifo = (dir_ / "fifo.png").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  EXPECT_EQ(load_sprite(0, fifo.c_str()), 0);
#endif
}

TEST_F(Loader, NeedsAnOpenDisplayAndAValidSlot) {
  const std::string good = write("good.bmp", tiny_bmp());
  EXPECT_EQ(load_sprite(-1, good.c_str()), 0);
  EXPECT_EQ(load_sprite(kSpriteSlots, good.c_str()), 0);
  EXPECT_EQ(load_sprite(0, nullptr), 0);
  core::close_back_buffer();
  EXPECT_EQ(load_sprite(0, good.c_str()), 0);
  EXPECT_EQ(core::sprite_at(0), nullptr);
}

TEST_F(Loader, DecodersRunInTheOrderEnabledAndOnlyEnabledOnesRun) {
  const std::vector<uint8_t> bmp = tiny_bmp();
  release_images();
  EXPECT_EQ(core::load_sprite_from_memory(0, bmp.data(), bmp.size()), 0);
  start_bmp_decoder();
  EXPECT_NE(core::load_sprite_from_memory(0, bmp.data(), bmp.size()), 0);
}

TEST(Recognition, ByTheFirstBytesOnly) {
  const uint8_t bm[] = {'B', 'M', 1, 2, 3, 4, 0, 0, 0, 0};
  const uint8_t bm_reserved[] = {'B', 'M', 1, 2, 3, 4, 0, 1, 0, 0};
  const uint8_t png[] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  const uint8_t jpg[] = {0xFF, 0xD8};
  EXPECT_TRUE(is_bmp(bm, sizeof bm));
  EXPECT_FALSE(is_bmp(bm_reserved, sizeof bm_reserved));
  EXPECT_FALSE(is_bmp(bm, 9));
  EXPECT_TRUE(is_png(png, sizeof png));
  EXPECT_FALSE(is_png(png, 7));
  EXPECT_TRUE(is_jpeg(jpg, 2));
  EXPECT_FALSE(is_jpeg(jpg, 1));
  EXPECT_FALSE(is_jpeg(png, sizeof png));
  // Every byte that identifies a format counts: one changed and it is not.
  auto changed = [](const uint8_t* bytes, size_t size, size_t at) {
    std::vector<uint8_t> v(bytes, bytes + size);
    v[at] ^= 0x40;
    return v;
  };
  for (size_t at : {0, 1, 6, 7, 8, 9}) {
    const std::vector<uint8_t> v = changed(bm, sizeof bm, at);
    EXPECT_FALSE(is_bmp(v.data(), v.size())) << "BMP byte " << at;
  }
  for (size_t at = 0; at < sizeof png; ++at) {
    const std::vector<uint8_t> v = changed(png, sizeof png, at);
    EXPECT_FALSE(is_png(v.data(), v.size())) << "PNG byte " << at;
  }
  for (size_t at = 0; at < sizeof jpg; ++at) {
    const std::vector<uint8_t> v = changed(jpg, sizeof jpg, at);
    EXPECT_FALSE(is_jpeg(v.data(), v.size())) << "JPEG byte " << at;
  }
}

}  // namespace
}  // namespace plimko
