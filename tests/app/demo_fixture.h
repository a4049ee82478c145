// A fresh demo in a temporary working directory holding test images.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/core_state.h"
#include "core/drawing/sprites.h"
#include "demo_state.h"
#include "fake_window.h"
#include "plimko/platform.h"
#include "temp_dir.h"

namespace plimko::testing {

inline constexpr uint32_t kKey = 0xFF00FF;  // magenta, as a pixel

// The sheet: 391x235 of key colour; frame k of each row carries a small
// figure whose colours encode the row and the frame, with a black outline
// pixel and a key-coloured hole in it.
inline uint32_t sheet_pixel(int x, int y) {
  const int row_top = y < 47 ? 0 : y < 94 ? -1 : y < 141 ? 94 : y < 188 ? 141 : 188;
  if (row_top < 0) return kKey;
  const int fx = x % 23, fy = y - row_top, k = x / 23;
  if (fx < 4 || fx > 18 || fy < 3) return kKey;
  if (fx == 10 && fy == 20) return kKey;    // a hole shows the background
  if (fx == 4 && fy == 3) return 0x000000;  // black is opaque
  return 0x100000u * static_cast<uint32_t>(row_top / 47 + 1) +
         0x000100u * static_cast<uint32_t>(k) + static_cast<uint32_t>(fy);
}

// The background: every row its own colour.
inline uint32_t backdrop_pixel(int x, int y) {
  return (static_cast<uint32_t>(y & 0xFF) << 16) | (static_cast<uint32_t>(y >> 8) << 8) |
         static_cast<uint32_t>(0x40 + (x & 0x3F));
}

class DemoTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fake::reset();
    old_dir_ = std::filesystem::current_path();
    dir_ = make_temp_dir(std::string("plimko-demo-") +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name() + "-");
    std::filesystem::current_path(dir_);
  }
  void TearDown() override {
    fake::reset();
    std::filesystem::current_path(old_dir_);
    std::filesystem::remove_all(dir_);
  }
  void write_images() {
    std::vector<uint32_t> sheet, back;
    for (int y = 0; y < 235; ++y)
      for (int x = 0; x < 391; ++x) sheet.push_back(sheet_pixel(x, y));
    for (int y = 0; y < 440; ++y)
      for (int x = 0; x < 320; ++x) back.push_back(backdrop_pixel(x, y));
    fake::write_bmp("plimko1.png", 391, 235, sheet);
    fake::write_bmp("plimko pic.png", 320, 440, back);
  }
  const Surface& last_frame() { return fake::frames().presented.back(); }

  std::filesystem::path dir_, old_dir_;
};

}  // namespace plimko::testing
