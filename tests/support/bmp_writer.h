// The one BMP writer of the tests and benchmarks: a 24-bit bottom-up file
// with a 40-byte header, the simplest form every BMP reader takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace plimko::testing {

// `pixel(x, y)` gives 0x00RRGGBB for each pixel, (0, 0) the top-left one.
template <typename PixelAt>
std::vector<uint8_t> bmp_bytes(int width, int height, PixelAt pixel) {
  const uint32_t stride = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
  const uint32_t data = stride * static_cast<uint32_t>(height);
  std::vector<uint8_t> b = {'B', 'M'};
  const auto put = [&b](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  put(54 + data, 4);
  put(0, 4);
  put(54, 4);  // where the pixels start
  put(40, 4);  // BITMAPINFOHEADER
  put(static_cast<uint32_t>(width), 4);
  put(static_cast<uint32_t>(height), 4);  // positive: bottom-up rows
  put(1, 2);
  put(24, 2);
  put(0, 4);  // BI_RGB
  put(data, 4);
  put(2835, 4);  // 72 dpi
  put(2835, 4);
  put(0, 4);
  put(0, 4);
  b.reserve(b.size() + data);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pixel(x, y);
      b.push_back(static_cast<uint8_t>(p));
      b.push_back(static_cast<uint8_t>(p >> 8));
      b.push_back(static_cast<uint8_t>(p >> 16));
    }
    for (uint32_t i = static_cast<uint32_t>(width) * 3; i < stride; ++i) b.push_back(0);
  }
  return b;
}

// Writes width x height pixels, row by row from the top, to a BMP file.
// False when the file cannot be written.
inline bool write_bmp_file(const std::string& path, int width, int height, const uint32_t* pixels) {
  const auto bytes = bmp_bytes(
      width, height, [&](int x, int y) { return pixels[static_cast<size_t>(y) * width + x]; });
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

}  // namespace plimko::testing
