/*
 * Builds the states and data the core's tests start from, and stops a test early when its setup
 * fails: read_file and put_sprite throw, while decode_quietly only records a failure and still
 * returns the decoder's result.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "window/null/null_window.h"

namespace plimko::testing {

std::vector<uint8_t> read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Without this, a missing file would read as zero bytes, and a test expecting a refusal could
  // pass for the wrong reason.
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void fresh_core() {
  core::reset();
  core::open_back_buffer(320, 240);
  start_bmp_decoder();
  enable_png_decoder();
  enable_jpeg_decoder();
}

void fresh_core_and_null_window() {
  core::reset();
  window::null::reset_null_window();
}

Surface numbered_picture(int width, int height) {
  Surface s;
  s.width = width;
  s.height = height;
  s.pixels.resize(static_cast<size_t>(width) * height);
  // Pixel (x, y) holds y * width + x + 1, so (1, 2) at width 3 holds 8; no pixel is 0.
  for (size_t i = 0; i < s.pixels.size(); ++i) s.pixels[i] = static_cast<uint32_t>(i + 1);
  return s;
}

Surface leftover_surface() {
  Surface s;
  s.width = 2;
  s.height = 2;
  s.pixels = {1, 2, 3, 4};
  return s;
}

bool decode_quietly(bool (*decoder)(const uint8_t*, size_t, Surface*),
                    const std::vector<uint8_t>& bytes, Surface* out) {
  ::testing::internal::CaptureStderr();
  const bool ok = decoder(bytes.data(), bytes.size(), out);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
  return ok;
}

void put_sprite(int slot, int width, int height, const std::vector<uint32_t>& pixels) {
  Surface s;
  // The pixel count is compared only once allocation succeeds; a 2x2 sprite needs exactly four
  // values.
  if (!allocate_surface(width, height, &s) || pixels.size() != s.pixels.size())
    throw std::runtime_error("bad test sprite size");
  s.pixels.assign(pixels.begin(), pixels.end());
  if (!core::install_sprite(slot, std::move(s))) throw std::runtime_error("install failed");
}

}  // namespace plimko::testing
