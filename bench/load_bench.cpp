// load_sprite from a file: the two default images, and a 1024x1024 picture
// as PNG, JPEG and BMP, written here at start-up.
#include <benchmark/benchmark.h>
#include <png.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "bench_support.h"
#include "bmp_writer.h"
#include "core/core_state.h"
#include "core/drawing/sprites.h"
#include "jpeg_writer.h"
#include "plimko/platform.h"

namespace plimko::bench {
namespace {

constexpr int kSlot = 9;  // clear of the demo's slots
constexpr int kSide = 1024;

// Smooth gradients with noise on top: neither flat (which every format packs
// to nothing) nor pure noise (which no photo is).
std::vector<uint8_t> make_rgb() {
  std::vector<uint8_t> rgb(static_cast<size_t>(kSide) * kSide * 3);
  // A fixed seed gives the same picture on every run, so file sizes and load times stay comparable
  // between runs.
  std::mt19937 rng(12345);
  std::uniform_int_distribution<int> noise(-12, 12);
  auto clamp8 = [](int v) { return static_cast<uint8_t>(v < 0 ? 0 : v > 255 ? 255 : v); };
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      uint8_t* p = &rgb[(static_cast<size_t>(y) * kSide + x) * 3];
      // x / 4 spans 0 to 255 across the 1024 columns, so noise can push it past either end: 255 +
      // 12 = 267 is clamped to 255, and 0 - 12 to 0.
      p[0] = clamp8(x / 4 + noise(rng));
      p[1] = clamp8(y / 4 + noise(rng));
      p[2] = clamp8(((x + y) / 8) % 256 + noise(rng));
    }
  }
  return rgb;
}

bool write_png(const std::string& path, const std::vector<uint8_t>& rgb) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = kSide;
  image.height = kSide;
  image.format = PNG_FORMAT_RGB;
  // The first 0 asks for no conversion to 8 bits, as the samples already are; the second, a row
  // stride of 0, tells libpng the rows are packed without padding.
  return png_image_write_to_file(&image, path.c_str(), 0, rgb.data(), 0, nullptr) != 0;
}

bool write_file(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Writing no bytes leaves the stream good, so an empty buffer has to be rejected separately.
  return !bytes.empty() && static_cast<bool>(out);
}

bool write_jpeg(const std::string& path, const std::vector<uint8_t>& rgb) {
  testing::JpegEncoding enc;
  enc.width = enc.height = kSide;
  enc.quality = 90;
  enc.h_samp = enc.v_samp = 0;  // libjpeg's usual 4:2:0
  return write_file(path, testing::encode_jpeg(enc, rgb.data()));
}

bool write_bmp(const std::string& path, const std::vector<uint8_t>& rgb) {
  // Packs the three bytes as 0x00RRGGBB: 1, 2, 3 becomes 0x010203.
  const auto bytes = testing::bmp_bytes(kSide, kSide, [&](int x, int y) {
    const uint8_t* p = &rgb[(static_cast<size_t>(y) * kSide + x) * 3];
    return (uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2];
  });
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return static_cast<bool>(out);
}

// The three generated files, made on first use; empty strings when writing failed.
struct Generated {
  std::string png, jpeg, bmp;
};

const Generated& generated() {
  // The first caller makes all three files and later ones reuse them, so a run filtered to other
  // benchmarks never pays for the encoding.
  static const Generated files = [] {
    const std::vector<uint8_t> rgb = make_rgb();
    const std::string dir = scratch_dir();
    Generated g{dir + "/picture.png", dir + "/picture.jpg", dir + "/picture.bmp"};
    // A cleared path makes run_load skip that one format; the other two can still be measured.
    if (!write_png(g.png, rgb)) g.png.clear();
    if (!write_jpeg(g.jpeg, rgb)) g.jpeg.clear();
    if (!write_bmp(g.bmp, rgb)) g.bmp.clear();
    return g;
  }();
  return files;
}

// Loads once before timing, which proves the file can be read and gives the picture's size for the
// rate, then times repeated loads into the same slot.
void run_load(benchmark::State& state, const std::string& path) {
  open_core();
  if (path.empty() || !load_sprite(kSlot, path.c_str())) {
    state.SkipWithError(("cannot load " + path).c_str());
    return;
  }
  const Surface& image = core::sprite_at(kSlot)->image;
  // Worked out before the loop, because the timed loads go into the very slot that image refers
  // to. A 1024x1024 picture is about 1.05 megapixels.
  const double megapixels = static_cast<double>(image.width) * image.height / 1e6;
  for (auto _ : state) {
    const int ok = load_sprite(kSlot, path.c_str());
    benchmark::DoNotOptimize(ok);
  }
  core::free_sprite(kSlot);
  // The counter holds the pixels of one load; the library multiplies it by the iterations and
  // divides by the time. At 10 ms a load, 1.05 megapixels shows as about 105 Mpx/s.
  state.counters["Mpx/s"] =
      benchmark::Counter(megapixels, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_load_sheet(benchmark::State& state) {
  run_load(state, asset_path("plimko1.png"));
}
void BM_load_backdrop(benchmark::State& state) {
  run_load(state, asset_path("plimko pic.png"));
}
void BM_load_png(benchmark::State& state) {
  // The path is an argument, so any generating and encoding is finished before run_load starts and
  // stays out of the timed loop.
  run_load(state, generated().png);
}
void BM_load_jpeg(benchmark::State& state) {
  run_load(state, generated().jpeg);
}
void BM_load_bmp(benchmark::State& state) {
  run_load(state, generated().bmp);
}

BENCHMARK(BM_load_sheet)->Name("load/plimko1.png")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_load_backdrop)->Name("load/plimko_pic.png")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_load_png)->Name("load/png_1024x1024")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_load_jpeg)->Name("load/jpeg_1024x1024")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_load_bmp)->Name("load/bmp_1024x1024")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace plimko::bench
