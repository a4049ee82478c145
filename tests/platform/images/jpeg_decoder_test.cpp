// decode_jpeg against files made here with libjpeg's compressor from known
// images: colour, greyscale, CMYK, baseline and progressive, then cut, patched
// and damaged to pin down the refusals and what a damaged file keeps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <string>
#include <vector>

// clang-format off
#include <cstdio>  // jpeglib.h needs size_t and FILE declared before it
#include <jpeglib.h>
// clang-format on

#include "core/images/decoders.h"
#include "jpeg_writer.h"
#include "test_support.h"

namespace plimko {
namespace {

// ---------------------------------------------------------------------------
// Making JPEGs

using Encoding = testing::JpegEncoding;

std::vector<uint8_t> encode_jpeg(const Encoding& enc, const std::vector<uint8_t>& samples) {
  std::vector<uint8_t> out = testing::encode_jpeg(enc, samples.data());
  if (out.empty()) throw std::runtime_error("libjpeg could not write the fixture");
  return out;
}

// A smooth image (JPEG keeps it well) whose channels differ, so swapped or
// dropped channels show as large errors. No channel is ever 0.
uint32_t smooth(int x, int y, int width, int height) {
  const int r = 30 + 180 * x / std::max(width - 1, 1);
  const int g = 30 + 180 * y / std::max(height - 1, 1);
  const int b = 60 + 120 * (x + y) / std::max(width + height - 2, 1);
  return pack_rgb(r, g, b);
}

uint8_t grey_of(uint32_t p) {
  return static_cast<uint8_t>((((p >> 16) & 0xFF) + ((p >> 8) & 0xFF)) / 2);
}

std::vector<uint32_t> smooth_pixels(int width, int height, bool grey) {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      const uint32_t p = smooth(x, y, width, height);
      const uint32_t v = grey_of(p);
      pixels.push_back(grey ? pack_rgb(v, v, v) : p);
    }
  return pixels;
}

std::vector<uint8_t> samples_of(const std::vector<uint32_t>& pixels, int components) {
  std::vector<uint8_t> samples;
  for (uint32_t p : pixels) {
    if (components == 1)
      samples.push_back(static_cast<uint8_t>(p));
    else
      samples.insert(samples.end(), {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8),
                                     static_cast<uint8_t>(p)});
  }
  return samples;
}

// The smooth image as a JPEG of `enc`'s size and kind (RGB or greyscale).
std::vector<uint8_t> smooth_jpeg(const Encoding& enc) {
  const bool grey = enc.components == 1;
  return encode_jpeg(enc, samples_of(smooth_pixels(enc.width, enc.height, grey), enc.components));
}

Encoding rgb_encoding(int width, int height, bool progressive) {
  Encoding enc;
  enc.width = width;
  enc.height = height;
  enc.progressive = progressive;
  return enc;
}

// ---------------------------------------------------------------------------
// Decoding and comparing

bool decode(const std::vector<uint8_t>& bytes, Surface* out) {
  return decode_jpeg(bytes.data(), bytes.size(), out);
}

bool decode_quietly(const std::vector<uint8_t>& bytes, Surface* out) {
  return testing::decode_quietly(decode_jpeg, bytes, out);
}

using testing::leftover_surface;

int channel_error(uint32_t a, uint32_t b, int shift) {
  return std::abs(static_cast<int>((a >> shift) & 0xFF) - static_cast<int>((b >> shift) & 0xFF));
}

// Mean absolute error per channel over rows [first, last).
double mean_error(const Surface& got, const std::vector<uint32_t>& want, int first, int last) {
  double sum = 0;
  for (int y = first; y < last; ++y)
    for (int x = 0; x < got.width; ++x) {
      const uint32_t a = got.row(y)[x], b = want[static_cast<size_t>(y) * got.width + x];
      sum += channel_error(a, b, 16) + channel_error(a, b, 8) + channel_error(a, b, 0);
    }
  return sum / (3.0 * got.width * (last - first));
}

bool rows_uniform(const Surface& s, int first, int last) {
  const uint32_t p = s.row(first)[0];
  for (int y = first; y < last; ++y)
    for (int x = 0; x < s.width; ++x)
      if (s.row(y)[x] != p) return false;
  return true;
}

// Rows [y0, y1) are all black: nothing was decoded there.
bool rows_black(const Surface& s, int y0, int y1) {
  for (int y = y0; y < y1; ++y)
    for (int x = 0; x < s.width; ++x)
      if (s.row(y)[x] != 0) return false;
  return true;
}

bool top_bytes_clear(const Surface& s) {
  return std::all_of(s.pixels.begin(), s.pixels.end(), [](uint32_t p) { return (p >> 24) == 0; });
}

// ---------------------------------------------------------------------------
// Finding and patching markers

struct Marker {
  uint8_t code;
  size_t at;
};

// The markers of a JPEG in order, stepping over segments and scan data.
std::vector<Marker> markers(const std::vector<uint8_t>& jpeg) {
  std::vector<Marker> out;
  size_t pos = 2;
  while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF) {
    const uint8_t code = jpeg[pos + 1];
    out.push_back({code, pos});
    if (code == 0xD9) break;
    pos += 2 + ((jpeg[pos + 2] << 8) | jpeg[pos + 3]);
    if (code != 0xDA) continue;
    // Scan data ends at the first marker other than a stuffed 0xFF or RSTn.
    while (pos + 1 < jpeg.size() &&
           !(jpeg[pos] == 0xFF && jpeg[pos + 1] != 0 && (jpeg[pos + 1] & 0xF8) != 0xD0))
      ++pos;
  }
  return out;
}

size_t marker_at(const std::vector<uint8_t>& jpeg, uint8_t code, int nth = 0) {
  for (const Marker& m : markers(jpeg))
    if (m.code == code && nth-- == 0) return m.at;
  throw std::runtime_error("fixture lacks a marker");
}

size_t sof_at(const std::vector<uint8_t>& jpeg) {
  for (const Marker& m : markers(jpeg))
    if ((m.code >= 0xC0 && m.code <= 0xC2) || (m.code >= 0xC9 && m.code <= 0xCA)) return m.at;
  throw std::runtime_error("fixture has no SOF");
}

std::vector<uint8_t> with_size(std::vector<uint8_t> jpeg, unsigned width, unsigned height) {
  const size_t sof = sof_at(jpeg);
  jpeg[sof + 5] = static_cast<uint8_t>(height >> 8);
  jpeg[sof + 6] = static_cast<uint8_t>(height);
  jpeg[sof + 7] = static_cast<uint8_t>(width >> 8);
  jpeg[sof + 8] = static_cast<uint8_t>(width);
  return jpeg;
}

std::vector<uint8_t> prefix(const std::vector<uint8_t>& bytes, size_t n) {
  return std::vector<uint8_t>(bytes.begin(), bytes.begin() + n);
}

// ---------------------------------------------------------------------------
// Round trips

struct RoundTripCase {
  const char* name;
  Encoding enc;
  double max_mean_error;
};
void PrintTo(const RoundTripCase& c, std::ostream* os) {
  *os << c.name;
}

class JpegRoundTripTest : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(JpegRoundTripTest, DecodesCloseToTheSource) {
  const Encoding& enc = GetParam().enc;
  const bool grey = enc.components == 1;
  Surface got = leftover_surface();
  ASSERT_TRUE(decode(smooth_jpeg(enc), &got));
  ASSERT_EQ(got.width, enc.width);
  ASSERT_EQ(got.height, enc.height);
  ASSERT_EQ(got.pixels.size(), static_cast<size_t>(enc.width) * enc.height);
  EXPECT_TRUE(top_bytes_clear(got));
  EXPECT_LE(mean_error(got, smooth_pixels(enc.width, enc.height, grey), 0, enc.height),
            GetParam().max_mean_error);
  if (grey) {
    // Greyscale becomes RGB with three equal channels.
    for (uint32_t p : got.pixels) {
      ASSERT_EQ(p >> 16, (p >> 8) & 0xFF);
      ASSERT_EQ(p >> 16, p & 0xFF);
    }
  }
}

RoundTripCase round_trip(const char* name, int width, int height, int components, bool progressive,
                         bool subsample, double max_mean_error) {
  Encoding enc = rgb_encoding(width, height, progressive);
  enc.components = components;
  enc.in_space = components == 1 ? JCS_GRAYSCALE : JCS_RGB;
  enc.h_samp = enc.v_samp = subsample ? 0 : 1;  // 0: libjpeg's 4:2:0
  return {name, enc, max_mean_error};
}

INSTANTIATE_TEST_SUITE_P(
    Jpeg, JpegRoundTripTest,
    ::testing::Values(round_trip("rgb_baseline", 40, 24, 3, false, false, 1.5),
                      round_trip("rgb_baseline_420_odd_size", 37, 29, 3, false, true, 2.5),
                      round_trip("rgb_progressive", 40, 24, 3, true, false, 1.5),
                      round_trip("rgb_progressive_420", 37, 29, 3, true, true, 2.5),
                      round_trip("grey_baseline", 33, 17, 1, false, false, 1.5),
                      round_trip("grey_progressive", 33, 17, 1, true, false, 1.5),
                      round_trip("one_pixel", 1, 1, 3, false, true, 2.5),
                      round_trip("widest", 16384, 1, 3, false, true, 2.5),
                      round_trip("tallest", 1, 16384, 3, true, false, 2.5)),
    [](const auto& info) { return std::string(info.param.name); });

// One colour all over must come back as that colour, give or take rounding.
class JpegSolidColourTest : public ::testing::TestWithParam<std::tuple<uint32_t, bool>> {};

TEST_P(JpegSolidColourTest, EveryPixelWithinTwo) {
  const auto [colour, progressive] = GetParam();
  Encoding enc = rgb_encoding(24, 16, progressive);
  enc.quality = 90;
  enc.h_samp = enc.v_samp = 0;  // libjpeg's 4:2:0
  const std::vector<uint32_t> pixels(static_cast<size_t>(enc.width) * enc.height, colour);
  Surface got;
  ASSERT_TRUE(decode(encode_jpeg(enc, samples_of(pixels, 3)), &got));
  ASSERT_EQ(got.pixels.size(), pixels.size());
  for (uint32_t p : got.pixels) {
    ASSERT_EQ(p >> 24, 0u);
    for (int shift : {16, 8, 0}) ASSERT_LE(channel_error(p, colour, shift), 2) << std::hex << p;
  }
}

INSTANTIATE_TEST_SUITE_P(Jpeg, JpegSolidColourTest,
                         ::testing::Combine(::testing::Values(0x000000u, 0xFFFFFFu, 0xFF0000u,
                                                              0x00FF00u, 0x0000FFu, 0x808080u,
                                                              0x25C963u),
                                            ::testing::Bool()),
                         [](const auto& info) {
                           char name[32];
                           std::snprintf(name, sizeof name, "%06X%s", std::get<0>(info.param),
                                         std::get<1>(info.param) ? "_progressive" : "");
                           return std::string(name);
                         });

// ---------------------------------------------------------------------------
// CMYK

struct CmykCase {
  const char* name;
  J_COLOR_SPACE file_space;
  bool adobe;  // Adobe marker present, samples stored inverted as Adobe does
};
void PrintTo(const CmykCase& c, std::ostream* os) {
  *os << c.name;
}

class JpegCmykTest : public ::testing::TestWithParam<CmykCase> {};

TEST_P(JpegCmykTest, ConvertedToRgb) {
  const int width = 24, height = 16;
  const std::vector<uint32_t> want = smooth_pixels(width, height, false);
  // Black takes the darkest part; the inks make up the rest of each channel.
  std::vector<uint8_t> samples;
  for (uint32_t p : want) {
    const unsigned r = p >> 16, g = (p >> 8) & 0xFF, b = p & 0xFF;
    const unsigned m = std::max({r, g, b});  // never 0 in the smooth image
    uint8_t cmyk[4] = {static_cast<uint8_t>((r * 255 + m / 2) / m),
                       static_cast<uint8_t>((g * 255 + m / 2) / m),
                       static_cast<uint8_t>((b * 255 + m / 2) / m), static_cast<uint8_t>(m)};
    for (uint8_t v : cmyk) samples.push_back(GetParam().adobe ? v : static_cast<uint8_t>(255 - v));
  }
  Encoding enc;
  enc.width = width;
  enc.height = height;
  enc.components = 4;
  enc.in_space = JCS_CMYK;
  enc.file_space = GetParam().file_space;
  enc.adobe_marker = GetParam().adobe;
  Surface got;
  ASSERT_TRUE(decode(encode_jpeg(enc, samples), &got));
  ASSERT_EQ(got.width, width);
  ASSERT_EQ(got.height, height);
  EXPECT_TRUE(top_bytes_clear(got));
  EXPECT_LE(mean_error(got, want, 0, height), 2.5);
}

INSTANTIATE_TEST_SUITE_P(Jpeg, JpegCmykTest,
                         ::testing::Values(CmykCase{"adobe_cmyk", JCS_CMYK, true},
                                           CmykCase{"adobe_ycck", JCS_YCCK, true},
                                           CmykCase{"plain_cmyk", JCS_CMYK, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// Flat inks stored as CMYK survive JPEG exactly at quality 100, so the
// conversion shows exactly: each channel is ink x black / 255 rounded to the
// nearest.
TEST(JpegCmyk, FlatInksRoundToTheNearest) {
  // Light left by each ink and by black (255: none of it): 200 x 200 / 255
  // = 156.9, 100 x 200 / 255 = 78.4, 255 x 200 / 255 = 200.
  const uint8_t light[4] = {200, 100, 255, 200};
  for (bool adobe : {false, true}) {
    SCOPED_TRACE(adobe ? "Adobe, stored inverted" : "stored plain");
    std::vector<uint8_t> samples;
    for (int i = 0; i < 16 * 16; ++i)
      for (uint8_t v : light) samples.push_back(adobe ? v : static_cast<uint8_t>(255 - v));
    Encoding enc;
    enc.width = enc.height = 16;
    enc.components = 4;
    enc.in_space = JCS_CMYK;
    enc.file_space = JCS_CMYK;
    enc.adobe_marker = adobe;
    enc.quality = 100;
    Surface got;
    ASSERT_TRUE(decode(encode_jpeg(enc, samples), &got));
    ASSERT_EQ(got.pixels.size(), 256u);
    for (uint32_t p : got.pixels) ASSERT_EQ(p, pack_rgb(157, 78, 200));
  }
}

// ---------------------------------------------------------------------------
// Truncated and damaged files

enum class Outcome {
  kRefused,   // false, empty surface
  kNoData,    // no scan data at all: one block row made up, black below
  kTopKept,   // first block row like the source, last block row black, and
              // the image ends at the end of a block row
  kCoarse,    // the whole image, roughly (early progressive scans)
  kWhole,     // the whole image, as close as an intact file
  kAllBlack,  // accepted, but nothing could be decoded
};

struct DamageCase {
  const char* name;
  bool progressive;
  std::vector<uint8_t> (*damage)(const std::vector<uint8_t>& jpeg);
  Outcome outcome;
  // 4:2:0, the usual sampling of photos: a block row (MCU row) is then 16
  // pixel rows, not 8.
  bool subsampled = false;
};
void PrintTo(const DamageCase& c, std::ostream* os) {
  *os << c.name;
}

class JpegDamageTest : public ::testing::TestWithParam<DamageCase> {};

// Rows [0, n) hold something other than black, rows [n, height) nothing.
int rows_until_black(const Surface& s) {
  int n = s.height;
  while (n > 0 && rows_black(s, n - 1, n)) --n;
  return n;
}

TEST_P(JpegDamageTest, KeepsWhatWasDecoded) {
  const int block = GetParam().subsampled ? 16 : 8;
  const int width = 48, height = 5 * block;
  Encoding enc = rgb_encoding(width, height, GetParam().progressive);
  if (GetParam().subsampled) enc.h_samp = enc.v_samp = 2;
  const std::vector<uint32_t> want = smooth_pixels(width, height, false);
  const std::vector<uint8_t> bytes = GetParam().damage(smooth_jpeg(enc));

  Surface got = leftover_surface();
  const bool ok = decode_quietly(bytes, &got);
  if (GetParam().outcome == Outcome::kRefused) {
    EXPECT_FALSE(ok);
    EXPECT_TRUE(got.pixels.empty());
    EXPECT_EQ(got.width, 0);
    return;
  }
  ASSERT_TRUE(ok);
  ASSERT_EQ(got.width, width);
  ASSERT_EQ(got.height, height);
  EXPECT_TRUE(top_bytes_clear(got));
  // Whatever fills the damaged part is decided by the file, not by memory.
  Surface again;
  ASSERT_TRUE(decode(bytes, &again));
  EXPECT_EQ(got.pixels, again.pixels);

  switch (GetParam().outcome) {
    case Outcome::kNoData:
      // libjpeg decodes the first block row from the zero bits it pads
      // with; the rows below, which no data reached, are not decoded at all.
      EXPECT_TRUE(rows_uniform(got, block, height));
      EXPECT_TRUE(rows_black(got, block, height));
      EXPECT_EQ(rows_until_black(got), block) << "the made-up block row is not black";
      break;
    case Outcome::kTopKept:
      EXPECT_LE(mean_error(got, want, 0, block), 1.5);
      EXPECT_TRUE(rows_black(got, height - block, height));
      EXPECT_FALSE(rows_uniform(got, 0, block));
      EXPECT_EQ(rows_until_black(got) % block, 0) << rows_until_black(got);
      // With 4:2:0 libjpeg decodes a block row ahead of the rows it hands
      // out, so the rows kept are those of whole block rows only.
      if (GetParam().subsampled) {
        EXPECT_LE(mean_error(got, want, 0, rows_until_black(got)), 1.5);
      }
      break;
    case Outcome::kCoarse:
      EXPECT_LE(mean_error(got, want, 0, height), 12.0);
      break;
    case Outcome::kWhole:
      EXPECT_LE(mean_error(got, want, 0, height), 1.5);
      break;
    case Outcome::kAllBlack:
      EXPECT_TRUE(
          std::all_of(got.pixels.begin(), got.pixels.end(), [](uint32_t p) { return p == 0; }));
      break;
    case Outcome::kRefused:
      break;
  }
}

size_t scan_data_at(const std::vector<uint8_t>& jpeg, int nth) {
  const size_t sos = marker_at(jpeg, 0xDA, nth);
  return sos + 2 + ((jpeg[sos + 2] << 8) | jpeg[sos + 3]);
}

std::vector<uint8_t> ending(std::vector<uint8_t> jpeg) {
  jpeg.insert(jpeg.end(), {0xFF, 0xD9});
  return jpeg;
}

const DamageCase kDamageCases[] = {
    {"soi_only", false, [](const auto& j) { return prefix(j, 2); }, Outcome::kRefused},
    {"inside_tables", false, [](const auto& j) { return prefix(j, marker_at(j, 0xDB) + 9); },
     Outcome::kRefused},
    {"before_sos", false, [](const auto& j) { return prefix(j, marker_at(j, 0xDA)); },
     Outcome::kRefused},
    {"inside_sos_header", false, [](const auto& j) { return prefix(j, marker_at(j, 0xDA) + 6); },
     Outcome::kRefused},
    {"tables_without_image", false,
     [](const auto& j) {
       std::vector<uint8_t> out = prefix(j, sof_at(j));
       out.insert(out.end(), {0xFF, 0xD9});
       return out;
     },
     Outcome::kRefused},
    {"after_sos_header", false, [](const auto& j) { return prefix(j, scan_data_at(j, 0)); },
     Outcome::kNoData},
    {"middle_of_scan", false,
     [](const auto& j) {
       const size_t data = scan_data_at(j, 0);
       return prefix(j, data + (j.size() - 2 - data) / 2);
     },
     Outcome::kTopKept},
    // An end marker where the data should go on: the rows it never reached
    // are black, not made-up grey.
    {"eoi_after_sos_header", false,
     [](const auto& j) { return ending(prefix(j, scan_data_at(j, 0))); }, Outcome::kNoData},
    {"eoi_in_middle_of_scan", false,
     [](const auto& j) {
       const size_t data = scan_data_at(j, 0);
       return ending(prefix(j, data + (j.size() - 2 - data) / 2));
     },
     Outcome::kTopKept},
    {"no_eoi", false, [](const auto& j) { return prefix(j, j.size() - 2); }, Outcome::kWhole},
    {"garbage_after_eoi", false,
     [](const auto& j) {
       std::vector<uint8_t> out = j;
       out.insert(out.end(), {0x12, 0xFF, 0xFF, 0x00, 0xC0, 0x99});
       return out;
     },
     Outcome::kWhole},
    // The same cuts of a 4:2:0 file end at the end of a 16-row block row.
    {"subsampled_after_sos_header", false,
     [](const auto& j) { return prefix(j, scan_data_at(j, 0)); }, Outcome::kNoData, true},
    {"subsampled_eoi_after_sos_header", false,
     [](const auto& j) { return ending(prefix(j, scan_data_at(j, 0))); }, Outcome::kNoData, true},
    {"subsampled_middle_of_scan", false,
     [](const auto& j) {
       const size_t data = scan_data_at(j, 0);
       return prefix(j, data + (j.size() - 2 - data) / 2);
     },
     Outcome::kTopKept, true},
    {"subsampled_eoi_in_middle_of_scan", false,
     [](const auto& j) {
       const size_t data = scan_data_at(j, 0);
       return ending(prefix(j, data + (j.size() - 2 - data) / 2));
     },
     Outcome::kTopKept, true},
    // Every byte of the scan arrived, the last block row's too.
    {"subsampled_no_eoi", false, [](const auto& j) { return prefix(j, j.size() - 2); },
     Outcome::kWhole, true},
    {"progressive_after_first_scan", true,
     [](const auto& j) { return prefix(j, marker_at(j, 0xDA, 1)); }, Outcome::kCoarse},
    {"progressive_half", true, [](const auto& j) { return prefix(j, j.size() / 2); },
     Outcome::kCoarse},
    {"progressive_no_eoi", true, [](const auto& j) { return prefix(j, j.size() - 2); },
     Outcome::kWhole},
    {"progressive_bad_component_in_second_scan", true,
     [](const auto& j) {
       // A scan naming a component the frame does not have is a hard error
       // while libjpeg reads the scans, before any row exists.
       std::vector<uint8_t> out = j;
       out[marker_at(j, 0xDA, 1) + 5] = 0x77;
       return out;
     },
     Outcome::kAllBlack},
};

INSTANTIATE_TEST_SUITE_P(Jpeg, JpegDamageTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Headers and limits

struct HeaderCase {
  const char* name;
  std::vector<uint8_t> (*make)();
  bool accepted;
};
void PrintTo(const HeaderCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<uint8_t> small_jpeg() {
  return smooth_jpeg(rgb_encoding(16, 16, false));
}

class JpegHeaderTest : public ::testing::TestWithParam<HeaderCase> {};

TEST_P(JpegHeaderTest, SizeAndHeaderDecide) {
  const std::vector<uint8_t> bytes = GetParam().make();
  Surface got = leftover_surface();
  const bool ok = decode_quietly(bytes, &got);
  ASSERT_EQ(ok, GetParam().accepted);
  if (!ok) {
    EXPECT_TRUE(got.pixels.empty());
    EXPECT_EQ(got.width, 0);
    return;
  }
  const size_t sof = sof_at(bytes);
  EXPECT_EQ(got.height, (bytes[sof + 5] << 8) | bytes[sof + 6]);
  EXPECT_EQ(got.width, (bytes[sof + 7] << 8) | bytes[sof + 8]);
  EXPECT_EQ(got.pixels.size(), static_cast<size_t>(got.width) * got.height);
}

const HeaderCase kHeaderCases[] = {
    {"empty", [] { return std::vector<uint8_t>{}; }, false},
    {"one_byte", [] { return std::vector<uint8_t>{0xFF}; }, false},
    {"png_signature",
     [] { return std::vector<uint8_t>{0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}; }, false},
    {"soi_then_marker_prefix",
     [] {
       return std::vector<uint8_t>{0xFF, 0xD8, 0xFF};
     },
     false},
    {"soi_then_garbage",
     [] {
       std::vector<uint8_t> out = {0xFF, 0xD8};
       for (int i = 0; i < 200; ++i) out.push_back(static_cast<uint8_t>(i * 37 + 11));
       return out;
     },
     false},
    {"width_0", [] { return with_size(small_jpeg(), 0, 16); }, false},
    {"height_0", [] { return with_size(small_jpeg(), 16, 0); }, false},
    // SOF holds 16-bit sizes, so 65535 is the largest a file can claim;
    // libjpeg itself refuses anything above 65500.
    {"65535x65535", [] { return with_size(small_jpeg(), 65535, 65535); }, false},
    {"20000x20000", [] { return with_size(small_jpeg(), 20000, 20000); }, false},
    {"16385x16", [] { return with_size(small_jpeg(), 16385, 16); }, false},
    {"16x16385", [] { return with_size(small_jpeg(), 16, 16385); }, false},
    {"16384x16", [] { return with_size(small_jpeg(), 16384, 16); }, true},
    // At most 2^24 pixels in all, whatever the sides.
    {"16384x1024", [] { return with_size(small_jpeg(), 16384, 1024); }, true},
    {"16384x1025", [] { return with_size(small_jpeg(), 16384, 1025); }, false},
    {"4097x4096", [] { return with_size(small_jpeg(), 4097, 4096); }, false},
    {"16x16384", [] { return with_size(small_jpeg(), 16, 16384); }, true},
    {"precision_12",
     [] {
       std::vector<uint8_t> out = small_jpeg();
       out[sof_at(out) + 4] = 12;
       return out;
     },
     false},
    {"two_components",
     [] {
       // Neither grey, colour nor CMYK: no RGB meaning.
       Encoding enc;
       enc.width = enc.height = 16;
       enc.components = 2;
       enc.in_space = JCS_UNKNOWN;
       return encode_jpeg(enc, std::vector<uint8_t>(16 * 16 * 2, 100));
     },
     false},
};

INSTANTIATE_TEST_SUITE_P(Jpeg, JpegHeaderTest, ::testing::ValuesIn(kHeaderCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JpegHeader, NullDataRefused) {
  Surface got = leftover_surface();
  EXPECT_FALSE(decode_jpeg(nullptr, 0, &got));
  EXPECT_TRUE(got.pixels.empty());
}

// A progressive script that sends every coefficient bit by bit, one scan per
// bit, for three components: 2112 scans, far more than any real encoder
// writes.
std::vector<jpeg_scan_info> bit_by_bit_scans() {
  constexpr int kTopBit = 10;  // the highest point transform libjpeg accepts
  std::vector<jpeg_scan_info> scans;
  auto add = [&](int component, int first, int last, int high, int low) {
    jpeg_scan_info s{};
    s.comps_in_scan = 1;
    s.component_index[0] = component;
    s.Ss = first;
    s.Se = last;
    s.Ah = high;
    s.Al = low;
    scans.push_back(s);
  };
  for (int c = 0; c < 3; ++c) add(c, 0, 0, 0, kTopBit);
  for (int c = 0; c < 3; ++c)
    for (int bit = kTopBit; bit > 0; --bit) add(c, 0, 0, bit, bit - 1);
  for (int c = 0; c < 3; ++c)
    for (int k = 1; k < 64; ++k) {
      add(c, k, k, 0, kTopBit);
      for (int bit = kTopBit; bit > 0; --bit) add(c, k, k, bit, bit - 1);
    }
  return scans;
}

// What limits a progressive file is the work of its scans over the image's
// blocks, not how many there are: thousands of scans over a small image are
// nothing, a thousand over the largest one are refused.
TEST(JpegWorkBudget, EveryBitInItsOwnScanOnASmallImage) {
  Encoding enc = rgb_encoding(16, 16, false);
  enc.scans = bit_by_bit_scans();
  const std::vector<uint8_t> bytes = smooth_jpeg(enc);
  Surface got = leftover_surface();
  ASSERT_TRUE(decode_quietly(bytes, &got));
  ASSERT_EQ(got.width, 16);
  ASSERT_EQ(got.height, 16);
  // Every bit arrived: as good as a file in one scan.
  EXPECT_LE(mean_error(got, smooth_pixels(16, 16, false), 0, 16), 1.5);
}

// A file of libjpeg's headers for a width x height progressive image, its
// first scan header, then `count` headers of a refinement scan of the first
// component's whole AC band, none of them followed by any data. Repeating a
// refinement is only a warning to libjpeg, which then walks every block of
// the component again.
std::vector<uint8_t> empty_refinements(bool arithmetic, unsigned width, unsigned height,
                                       int count) {
  Encoding enc = rgb_encoding(16, 16, true);
  enc.arithmetic = arithmetic;
  const std::vector<uint8_t> jpeg = smooth_jpeg(enc);
  std::vector<uint8_t> out = with_size(prefix(jpeg, marker_at(jpeg, 0xDA)), width, height);
  if (!arithmetic) {
    // An AC table for the refinements: five short codes.
    out.insert(out.end(), {0xFF, 0xC4, 0x00, 0x18, 0x10, 0, 3, 1, 1,    0,    0,    0,    0,
                           0,    0,    0,    0,    0,    0, 0, 0, 0x00, 0x01, 0x11, 0xF0, 0x02});
  }
  out.insert(out.end(), jpeg.begin() + static_cast<std::ptrdiff_t>(marker_at(jpeg, 0xDA)),
             jpeg.begin() + static_cast<std::ptrdiff_t>(scan_data_at(jpeg, 0)));
  for (int i = 0; i < count; ++i)
    out.insert(out.end(), {0xFF, 0xDA, 0x00, 0x08, 0x01, 0x01, 0x00, 0x01, 0x3F, 0x10});
  out.insert(out.end(), {0xFF, 0xD9});
  return out;
}

struct EmptyScansCase {
  const char* name;
  bool arithmetic;
  unsigned side;
  bool accepted;
};
void PrintTo(const EmptyScansCase& c, std::ostream* os) {
  *os << c.name;
}

class JpegEmptyScansTest : public ::testing::TestWithParam<EmptyScansCase> {};

TEST_P(JpegEmptyScansTest, ThousandRefinementsWithoutData) {
  const EmptyScansCase& c = GetParam();
  Surface got = leftover_surface();
  const bool ok = decode_quietly(empty_refinements(c.arithmetic, c.side, c.side, 1000), &got);
  ASSERT_EQ(ok, c.accepted);
  if (ok) {
    EXPECT_EQ(got.width, static_cast<int>(c.side));
    EXPECT_EQ(got.pixels.size(), static_cast<size_t>(c.side) * c.side);
  } else {
    EXPECT_TRUE(got.pixels.empty());
    EXPECT_EQ(got.width, 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Jpeg, JpegEmptyScansTest,
                         ::testing::Values(EmptyScansCase{"huffman_16x16", false, 16, true},
                                           EmptyScansCase{"arithmetic_16x16", true, 16, true},
                                           EmptyScansCase{"huffman_4096x4096", false, 4096, false},
                                           EmptyScansCase{"arithmetic_4096x4096", true, 4096,
                                                          false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plimko
