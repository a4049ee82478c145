// decode_bmp against BMP Suite (and its reference renderings) and against
// small files built here to pin down truncation, palettes, masks and limits.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/images/decoders.h"
#include "test_support.h"

namespace plimko {
namespace {

using testing::data_path;
using testing::read_file;

// ---------------------------------------------------------------------------
// Reference renderings

struct PngSource {
  const std::vector<uint8_t>* bytes;
  size_t pos;
};

void read_from_memory(png_structp png, png_bytep out, size_t n) {
  auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
  if (n > src->bytes->size() - src->pos) png_error(png, "truncated");
  std::memcpy(out, src->bytes->data() + src->pos, n);
  src->pos += n;
}

// A reference rendering as 8-bit RGB plus its alpha (255 where it has none).
struct Reference {
  Surface rgb;
  std::vector<uint8_t> alpha;
};

bool read_png_into(png_structp png, png_infop info, PngSource* src, Reference* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_read_fn(png, src, read_from_memory);
  // No gamma or alpha arithmetic: the stored values, 16-bit ones rounded.
  png_read_png(png, info, PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_SCALE_16 | PNG_TRANSFORM_GRAY_TO_RGB,
               nullptr);
  const int channels = png_get_channels(png, info);
  if ((channels != 3 && channels != 4) || png_get_bit_depth(png, info) != 8) return false;
  const long long width = png_get_image_width(png, info);
  const long long height = png_get_image_height(png, info);
  if (!allocate_surface(width, height, &out->rgb)) return false;
  out->alpha.assign(out->rgb.pixels.size(), 255);
  png_bytepp rows = png_get_rows(png, info);
  for (int y = 0; y < out->rgb.height; ++y)
    for (int x = 0; x < out->rgb.width; ++x) {
      const png_byte* p = rows[y] + channels * x;
      out->rgb.row(y)[x] = pack_rgb(p[0], p[1], p[2]);
      if (channels == 4) out->alpha[static_cast<size_t>(y) * out->rgb.width + x] = p[3];
    }
  return true;
}

Reference read_reference(const std::string& name) {
  const std::vector<uint8_t> bytes = read_file(data_path("bmpsuite/reference/" + name));
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  PngSource src{&bytes, 0};
  Reference out;
  if (info == nullptr || !read_png_into(png, info, &src, &out)) out = Reference{};
  png_destroy_read_struct(&png, &info, nullptr);
  if (out.rgb.empty()) ADD_FAILURE() << "cannot read reference " << name;
  return out;
}

// Empty when equal (each channel within `tolerance`), else where the first
// difference is. Pixels `alpha` marks fully transparent are skipped: the
// renderings store arbitrary colours there (often black), while a BMP keeps
// its colour and we ignore its alpha.
std::string difference(const Surface& got, const Surface& want,
                       const std::vector<uint8_t>* alpha = nullptr, int tolerance = 0) {
  std::ostringstream s;
  if (got.width != want.width || got.height != want.height) {
    s << "size " << got.width << "x" << got.height << ", want " << want.width << "x" << want.height;
    return s.str();
  }
  for (int y = 0; y < got.height; ++y)
    for (int x = 0; x < got.width; ++x) {
      if (alpha && (*alpha)[static_cast<size_t>(y) * want.width + x] == 0) continue;
      const uint32_t a = got.row(y)[x], b = want.row(y)[x];
      bool close = (a >> 24) == (b >> 24);
      for (int shift = 0; shift < 24; shift += 8)
        close = close && std::abs(static_cast<int>((a >> shift) & 0xFF) -
                                  static_cast<int>((b >> shift) & 0xFF)) <= tolerance;
      if (!close) {
        s << "pixel (" << x << "," << y << ") is 0x" << std::hex << got.row(y)[x] << ", want 0x"
          << want.row(y)[x];
        return s.str();
      }
    }
  return "";
}

std::string reference_difference(const Surface& got, const std::string& name) {
  const Reference want = read_reference(name);
  return difference(got, want.rgb, &want.alpha);
}

// Every decoded surface: the right number of pixels, nothing in the top byte.
void expect_well_formed(const Surface& s) {
  ASSERT_EQ(s.pixels.size(), static_cast<size_t>(s.width) * static_cast<size_t>(s.height));
  EXPECT_TRUE(std::all_of(s.pixels.begin(), s.pixels.end(),
                          [](uint32_t p) { return (p & 0xFF000000u) == 0; }));
}

// ---------------------------------------------------------------------------
// BMP Suite

struct SuiteFile {
  std::string path;                     // "g/pal8.bmp"
  std::vector<std::string> references;  // empty for '-'
};

void PrintTo(const SuiteFile& f, std::ostream* os) {
  *os << f.path;
}

std::vector<SuiteFile> suite_files(char group) {
  std::vector<SuiteFile> files;
  std::ifstream map(data_path("bmpsuite/reference/MAP.txt"));
  std::string line;
  while (std::getline(map, line)) {
    std::istringstream words(line);
    SuiteFile f;
    if (!(words >> f.path) || f.path[0] == '#' || f.path[0] != group) continue;
    for (std::string ref; words >> ref;)
      if (ref != "-") f.references.push_back(ref);
    files.push_back(f);
  }
  return files;
}

std::string param_name(const ::testing::TestParamInfo<SuiteFile>& info) {
  std::string name = info.param.path.substr(0, info.param.path.size() - 4);
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  return name;
}

// Decodes a suite file into *out, starting from a surface full of junk so a
// decoder that skips clearing or leaves stale pixels shows it.
bool decode_suite_file(const std::string& path, Surface* out) {
  const std::vector<uint8_t> bytes = read_file(data_path("bmpsuite/" + path));
  out->width = 3;
  out->height = 1;
  out->pixels.assign(3, 0xDEADBEEFu);
  return decode_bmp(bytes.data(), bytes.size(), out);
}

// Nothing in the suite's directories is missed by the tables below.
TEST(BmpSuite, MapCoversEveryFile) {
  std::set<std::string> mapped;
  for (char group : {'g', 'q', 'b'})
    for (const SuiteFile& f : suite_files(group)) mapped.insert(f.path);
  for (const char* group : {"g", "q", "b"})
    for (const auto& entry :
         std::filesystem::directory_iterator(data_path(std::string("bmpsuite/") + group))) {
      const std::string path = std::string(group) + "/" + entry.path().filename().string();
      EXPECT_TRUE(mapped.count(path)) << path << " is not in MAP.txt";
    }
  EXPECT_GT(mapped.size(), 80u);
}

class BmpSuiteGood : public ::testing::TestWithParam<SuiteFile> {};

TEST_P(BmpSuiteGood, MatchesReference) {
  const SuiteFile& f = GetParam();
  Surface got;
  ASSERT_TRUE(decode_suite_file(f.path, &got));
  expect_well_formed(got);
  ASSERT_FALSE(f.references.empty());
  if (f.path == "g/pal8nonsquare.bmp") {
    // Its renderings are resampled to square pixels; only the size of the
    // unstretched one ("-e", 127x32) is comparable.
    const Surface want = read_reference("pal8nonsquare-e.png").rgb;
    EXPECT_EQ(got.width, want.width);
    EXPECT_EQ(got.height, want.height);
    return;
  }
  EXPECT_EQ(reference_difference(got, f.references[0]), "");
}

INSTANTIATE_TEST_SUITE_P(Bmp, BmpSuiteGood, ::testing::ValuesIn(suite_files('g')), param_name);

// Questionable files we refuse: formats this decoder does not carry.
const std::set<std::string> kRefusedQuestionable = {
    "q/pal1huffmsb.bmp",  // OS/2 Huffman 1D
    "q/rgb24rle24.bmp",   // OS/2 RLE24
    "q/rgb24jpeg.bmp",    // embedded JPEG
    "q/rgb24png.bmp",     // embedded PNG
    "q/rgba64.bmp",       // 64 bits per pixel
};

// Stores red and green exchanged, with an ICC profile that swaps them back.
// We do no colour management, so it shows the stored values.
const std::string kProfileSwapsRedGreen = "q/rgb24prof2.bmp";

// Channels wider than 8 bits quantised from the source on their own: the
// 8-bit rendering can be one step away.
const std::set<std::string> kQuantisedApart = {"q/rgb32-111110.bmp"};

class BmpSuiteQuestionable : public ::testing::TestWithParam<SuiteFile> {};

TEST_P(BmpSuiteQuestionable, DecodesToAReferenceOrIsRefused) {
  const SuiteFile& f = GetParam();
  Surface got;
  const bool decoded = decode_suite_file(f.path, &got);
  if (kRefusedQuestionable.count(f.path)) {
    EXPECT_FALSE(decoded);
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(got.pixels.empty());
    return;
  }
  ASSERT_TRUE(decoded);
  expect_well_formed(got);
  // Pixels an RLE stream skips or never reaches must be black: the "-b"
  // rendering where there is one.
  std::vector<std::string> acceptable;
  for (const std::string& ref : f.references)
    if (ref.ends_with("-b.png")) acceptable = {ref};
  if (acceptable.empty()) acceptable = f.references;
  ASSERT_FALSE(acceptable.empty());
  std::string report;
  for (const std::string& ref : acceptable) {
    Reference want = read_reference(ref);
    if (f.path == kProfileSwapsRedGreen)
      for (uint32_t& p : want.rgb.pixels)
        p = ((p & 0xFF00) << 8) | ((p >> 8) & 0xFF00) | (p & 0xFF);
    const int tolerance = kQuantisedApart.count(f.path) ? 1 : 0;
    const std::string diff = difference(got, want.rgb, &want.alpha, tolerance);
    if (diff.empty()) return;
    report += ref + ": " + diff + "\n";
  }
  ADD_FAILURE() << report;
}

INSTANTIATE_TEST_SUITE_P(Bmp, BmpSuiteQuestionable, ::testing::ValuesIn(suite_files('q')),
                         param_name);

// Bad files we refuse. The rest decode to their declared 127x64 with any
// broken part left black (the size and density fields they spoil are not
// used). Either way no crash and no read outside the file.
const std::set<std::string> kRefusedBad = {
    "b/badbitcount.bmp",    // 30000 bits per pixel
    "b/badheadersize.bmp",  // 66-byte header
    "b/badplanes.bmp",      // 30000 planes
    "b/badwidth.bmp",       // negative width
    "b/reallybig.bmp",      // 3000000 x 2000000
    "b/rletopdown.bmp",     // RLE cannot run top-down
    "x/ba-bm.bmp",          // an OS/2 bitmap array, not a bitmap
};

class BmpSuiteBad : public ::testing::TestWithParam<SuiteFile> {};

TEST_P(BmpSuiteBad, RefusedOrDecodedAtDeclaredSize) {
  const SuiteFile& f = GetParam();
  Surface got;
  const bool decoded = decode_suite_file(f.path, &got);
  ASSERT_EQ(decoded, !kRefusedBad.count(f.path));
  if (!decoded) {
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(got.pixels.empty());
    return;
  }
  expect_well_formed(got);
  EXPECT_EQ(got.width, 127);
  EXPECT_EQ(got.height, 64);
  // Where the suite still shows a rendering, it must match.
  for (const std::string& ref : f.references) EXPECT_EQ(reference_difference(got, ref), "");
}

std::vector<SuiteFile> bad_files() {
  std::vector<SuiteFile> files = suite_files('b');
  files.push_back({"x/ba-bm.bmp", {}});
  return files;
}

INSTANTIATE_TEST_SUITE_P(Bmp, BmpSuiteBad, ::testing::ValuesIn(bad_files()), param_name);

// ---------------------------------------------------------------------------
// Files built here

struct Bmp {
  uint32_t header_size = 40;
  int32_t width = 1;
  int32_t height = 1;
  uint16_t planes = 1;
  uint16_t bpp = 24;
  uint32_t compression = 0;
  uint32_t colours_used = 0;
  std::vector<uint32_t> masks;    // after a 40-byte header, else inside it
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  std::vector<uint8_t> pixels;
};

void put16(std::vector<uint8_t>* b, size_t at, uint32_t v) {
  (*b)[at] = v & 0xFF;
  (*b)[at + 1] = (v >> 8) & 0xFF;
}
void put32(std::vector<uint8_t>* b, size_t at, uint32_t v) {
  put16(b, at, v & 0xFFFF);
  put16(b, at + 2, v >> 16);
}

std::vector<uint8_t> build(const Bmp& f) {
  std::vector<uint8_t> b(14 + f.header_size);
  b[0] = 'B';
  b[1] = 'M';
  put32(&b, 14, f.header_size);
  if (f.header_size == 12) {
    put16(&b, 18, static_cast<uint32_t>(f.width));
    put16(&b, 20, static_cast<uint32_t>(f.height));
    put16(&b, 22, f.planes);
    put16(&b, 24, f.bpp);
  } else {
    put32(&b, 18, static_cast<uint32_t>(f.width));
    put32(&b, 22, static_cast<uint32_t>(f.height));
    put16(&b, 26, f.planes);
    put16(&b, 28, f.bpp);
    if (f.header_size >= 20) put32(&b, 30, f.compression);
    if (f.header_size >= 36) put32(&b, 46, f.colours_used);
    for (size_t i = 0; i < f.masks.size(); ++i) {
      if (f.header_size == 40) b.resize(b.size() + 4);
      put32(&b, 54 + 4 * i, f.masks[i]);
    }
  }
  for (uint32_t c : f.palette) {
    b.push_back(c & 0xFF);
    b.push_back((c >> 8) & 0xFF);
    b.push_back((c >> 16) & 0xFF);
    if (f.header_size != 12) b.push_back(0);
  }
  put32(&b, 10, static_cast<uint32_t>(b.size()));
  b.insert(b.end(), f.pixels.begin(), f.pixels.end());
  put32(&b, 2, static_cast<uint32_t>(b.size()));
  return b;
}

// Decodes into a surface that starts full of junk.
bool decode(const std::vector<uint8_t>& bytes, Surface* out) {
  out->width = 2;
  out->height = 2;
  out->pixels.assign(4, 0xFFFFFFFFu);
  return decode_bmp(bytes.data(), bytes.size(), out);
}

// Rows top to bottom, each a list of pixels.
Surface surface_of(const std::vector<std::vector<uint32_t>>& rows) {
  Surface s;
  s.height = static_cast<int>(rows.size());
  s.width = static_cast<int>(rows[0].size());
  for (const auto& r : rows) s.pixels.insert(s.pixels.end(), r.begin(), r.end());
  return s;
}

// Distinct, none black, so a decoded index 0 differs from "never decoded".
constexpr uint32_t kC0 = 0x102030, kC1 = 0xA01010, kC2 = 0x10A010, kC3 = 0x1010A0;
const std::vector<uint32_t> kPalette = {kC0, kC1, kC2, kC3};

// 3x2 24-bit, bottom-up: 9 bytes of pixels and 3 of padding per row.
Bmp rgb24_3x2() {
  Bmp f;
  f.width = 3;
  f.height = 2;
  f.pixels = {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0, 0, 0,  // bottom
              0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0, 0, 0};
  return f;
}

TEST(BmpDecode, BuiltFileDecodesBottomUpAndTopDown) {
  Bmp f = rgb24_3x2();
  Surface got;
  ASSERT_TRUE(decode(build(f), &got));
  EXPECT_EQ(
      difference(got, surface_of({{0x131211, 0x161514, 0x191817}, {0x030201, 0x060504, 0x090807}})),
      "");
  f.height = -2;
  ASSERT_TRUE(decode(build(f), &got));
  EXPECT_EQ(
      difference(got, surface_of({{0x030201, 0x060504, 0x090807}, {0x131211, 0x161514, 0x191817}})),
      "");
}

TEST(BmpDecode, TruncatedRowsKeepWholePixelsAndLeaveTheRestBlack) {
  std::vector<uint8_t> bytes = build(rgb24_3x2());
  // Bottom row whole, then one pixel and a stray byte of the top row.
  bytes.resize(bytes.size() - 12 + 4);
  Surface got;
  ASSERT_TRUE(decode(bytes, &got));
  EXPECT_EQ(difference(got, surface_of({{0x131211, 0, 0}, {0x030201, 0x060504, 0x090807}})), "");
}

// Cutting a file anywhere after its header never gives a pixel the whole
// file would not have: each one is either right or black.
TEST(BmpDecode, EveryTruncationGivesRightOrBlackPixels) {
  Bmp rle;
  rle.width = 4;
  rle.height = 3;
  rle.bpp = 8;
  rle.compression = 1;
  rle.palette = kPalette;
  rle.pixels = {3, 1, 0, 0, 0, 3, 2, 3, 1, 0, 0, 2, 0, 1, 2, 0, 0, 1};
  Bmp pal1;
  pal1.width = 9;
  pal1.height = 2;
  pal1.bpp = 1;
  pal1.palette = {kC1, kC2};
  pal1.pixels = {0xA5, 0x80, 0, 0, 0x5A, 0x00, 0, 0};
  for (const Bmp& f : {rgb24_3x2(), rle, pal1}) {
    const std::vector<uint8_t> whole = build(f);
    Surface full;
    ASSERT_TRUE(decode(whole, &full));
    const size_t header_end = whole.size() - f.pixels.size();
    for (size_t cut = header_end; cut < whole.size(); ++cut) {
      SCOPED_TRACE("cut at " + std::to_string(cut));
      const std::vector<uint8_t> part(whole.begin(), whole.begin() + cut);
      Surface got;
      ASSERT_TRUE(decode(part, &got));
      ASSERT_EQ(got.pixels.size(), full.pixels.size());
      for (size_t i = 0; i < got.pixels.size(); ++i)
        ASSERT_TRUE(got.pixels[i] == full.pixels[i] || got.pixels[i] == 0) << "pixel " << i;
    }
  }
}

TEST(BmpDecode, PixelDataBeyondTheFileLeavesTheImageBlack) {
  std::vector<uint8_t> bytes = build(rgb24_3x2());
  put32(&bytes, 10, 0xFFFFFFF0u);
  Surface got;
  ASSERT_TRUE(decode(bytes, &got));
  EXPECT_EQ(difference(got, surface_of({{0, 0, 0}, {0, 0, 0}})), "");
}

struct RleCase {
  const char* name;
  uint16_t bpp;
  uint32_t compression;
  int32_t width, height;
  std::vector<uint8_t> stream;
  std::vector<std::vector<uint32_t>> want;  // top row first
};

void PrintTo(const RleCase& c, std::ostream* os) {
  *os << c.name;
}

class BmpRle : public ::testing::TestWithParam<RleCase> {};

TEST_P(BmpRle, Decodes) {
  const RleCase& c = GetParam();
  Bmp f;
  f.width = c.width;
  f.height = c.height;
  f.bpp = c.bpp;
  f.compression = c.compression;
  f.palette = kPalette;
  f.pixels = c.stream;
  Surface got;
  ASSERT_TRUE(decode(build(f), &got));
  EXPECT_EQ(difference(got, surface_of(c.want)), "");
}

INSTANTIATE_TEST_SUITE_P(
    Bmp, BmpRle,
    ::testing::Values(
        // Run, end of line; absolute run of 3 with its pad byte; delta up one
        // row; a run clipped at the right edge; end of bitmap before more data.
        RleCase{"Rle8EscapesAndClipping",
                8,
                1,
                4,
                3,
                {3, 1, 0, 0, 0, 3, 2, 3, 1, 0, 0, 2, 0, 1, 2, 0, 0, 1, 4, 3},
                {{0, 0, 0, kC0}, {kC2, kC3, kC1, 0}, {kC1, kC1, kC1, 0}}},
        // Delta right then a run; an end of line moves to the next row start.
        RleCase{"Rle8DeltaRight",
                8,
                1,
                4,
                2,
                {0, 2, 2, 0, 1, 3, 0, 0, 2, 2, 0, 1},
                {{kC2, kC2, 0, 0}, {0, 0, kC3, 0}}},
        // Runs alternate nibbles; an absolute run of 5 takes 3 bytes and a pad.
        RleCase{"Rle4RunsAndAbsolute",
                4,
                2,
                5,
                3,
                {5, 0x12, 0, 0, 0, 5, 0x31, 0x23, 0x10, 0, 0, 0, 3, 0x30, 0, 1},
                {{kC3, kC0, kC3, 0, 0}, {kC3, kC1, kC2, kC3, kC1}, {kC1, kC2, kC1, kC2, kC1}}},
        // The stream stops mid absolute run: what came before stays.
        RleCase{"Rle8CutShort",
                8,
                1,
                4,
                2,
                {2, 1, 0, 0, 0, 4, 3, 2},
                {{kC3, kC2, 0, 0}, {kC1, kC1, 0, 0}}},
        // An index past the palette shows black.
        RleCase{"Rle8IndexPastPalette", 8, 1, 3, 1, {1, 200, 1, 4, 1, 3, 0, 1}, {{0, 0, kC3}}}),
    [](const ::testing::TestParamInfo<RleCase>& info) { return std::string(info.param.name); });

struct PaletteCase {
  const char* name;
  uint32_t header_size;
  uint16_t bpp;
  uint32_t colours_used;
  std::vector<uint32_t> palette;  // entries written to the file
  uint8_t pixel_byte;             // every byte of the only row
  std::vector<uint32_t> want;
};

void PrintTo(const PaletteCase& c, std::ostream* os) {
  *os << c.name;
}

class BmpPalette : public ::testing::TestWithParam<PaletteCase> {};

TEST_P(BmpPalette, LooksUpEntriesTheFileHas) {
  const PaletteCase& c = GetParam();
  Bmp f;
  f.header_size = c.header_size;
  f.width = static_cast<int32_t>(c.want.size());
  f.bpp = c.bpp;
  f.colours_used = c.colours_used;
  f.palette = c.palette;
  f.pixels.assign(4, c.pixel_byte);
  Surface got;
  ASSERT_TRUE(decode(build(f), &got));
  EXPECT_EQ(difference(got, surface_of({c.want})), "");
}

INSTANTIATE_TEST_SUITE_P(
    Bmp, BmpPalette,
    ::testing::Values(
        // 2-bit indices 0,1,2,3 from 0x1B.
        PaletteCase{"TwoBitsFullPalette", 40, 2, 0, kPalette, 0x1B, {kC0, kC1, kC2, kC3}},
        // Only two colours used: indices 2 and 3 are black.
        PaletteCase{"ColoursUsedShortensPalette", 40, 2, 2, kPalette, 0x1B, {kC0, kC1, 0, 0}},
        // A colour count beyond 2^bpp is the whole palette.
        PaletteCase{
            "OversizeColourCountClamped", 40, 2, 1000, kPalette, 0x1B, {kC0, kC1, kC2, kC3}},
        // OS/2 1.x: 3-byte entries and no colour count; the palette ends where
        // the pixels start.
        PaletteCase{"CoreShortPalette", 12, 2, 0, {kC0, kC1}, 0x1B, {kC0, kC1, 0, 0}},
        PaletteCase{"CoreFullPalette", 12, 2, 0, kPalette, 0x1B, {kC0, kC1, kC2, kC3}},
        // 4-bit nibbles, high first; index 9 is past the palette.
        PaletteCase{"FourBitsIndexPastPalette", 40, 4, 0, kPalette, 0x93, {0, kC3}},
        // 8-bit index past a 2-entry palette.
        PaletteCase{"EightBitsIndexPastPalette", 40, 8, 2, {kC0, kC1}, 0xFF, {0}}),
    [](const ::testing::TestParamInfo<PaletteCase>& info) { return std::string(info.param.name); });

struct MaskCase {
  const char* name;
  uint16_t bpp;
  uint32_t compression;
  std::vector<uint32_t> masks;  // none: the default for the bit depth
  uint32_t pixel;
  uint32_t want;
};

void PrintTo(const MaskCase& c, std::ostream* os) {
  *os << c.name;
}

class BmpMasks : public ::testing::TestWithParam<MaskCase> {};

TEST_P(BmpMasks, ScaleEachChannelToEightBits) {
  const MaskCase& c = GetParam();
  Bmp f;
  f.bpp = c.bpp;
  f.compression = c.compression;
  f.masks = c.masks;
  f.pixels = {static_cast<uint8_t>(c.pixel), static_cast<uint8_t>(c.pixel >> 8),
              static_cast<uint8_t>(c.pixel >> 16), static_cast<uint8_t>(c.pixel >> 24)};
  Surface got;
  ASSERT_TRUE(decode(build(f), &got));
  ASSERT_EQ(got.pixels.size(), 1u);
  EXPECT_EQ(got.pixels[0], c.want) << std::hex << "got 0x" << got.pixels[0] << " want 0x" << c.want;
}

INSTANTIATE_TEST_SUITE_P(
    Bmp, BmpMasks,
    ::testing::Values(
        // 5-5-5 with the unused top bit set: it must not leak into a channel.
        MaskCase{"Default16", 16, 0, {}, 0xFFFF, 0xFFFFFF},
        // 5-bit 16 -> 16 * 255 / 31 = 131.6 -> 132; 1 -> 8.2 -> 8.
        MaskCase{"Default16Rounding", 16, 0, {}, (16 << 10) | 1, 0x840008},
        MaskCase{"Default32IgnoresTopByte", 32, 0, {}, 0xFF123456, 0x123456},
        MaskCase{"Rgb565", 16, 3, {0xF800, 0x07E0, 0x001F}, 0x07E0, 0x00FF00},
        // One-bit channels are 0 or 255; a zero mask reads 0.
        MaskCase{"OneBitAndZeroMask", 16, 3, {0x1, 0x2, 0x0}, 0x3, 0xFFFF00},
        // 10-bit 512 -> 512 * 255 / 1023 = 127.6 -> 128.
        MaskCase{"TenBits", 32, 3, {0x3FF00000, 0xFFC00, 0x3FF}, 0x3FF00200, 0xFF0080},
        MaskCase{"WholeWordMask", 32, 3, {0xFFFFFFFF, 0, 0}, 0xFFFFFFFF, 0xFF0000},
        // Masks in the opposite order from the default.
        MaskCase{"Swapped", 32, 3, {0xFF, 0xFF00, 0xFF0000}, 0x00112233, 0x332211},
        // Alpha bitfields: the fourth mask is read past and ignored.
        MaskCase{
            "AlphaBitfields", 32, 6, {0xFF0000, 0xFF00, 0xFF, 0xFF000000}, 0x80A0B0C0, 0xA0B0C0}),
    [](const ::testing::TestParamInfo<MaskCase>& info) { return std::string(info.param.name); });

struct SizeCase {
  const char* name;
  uint32_t header_size;
  int32_t width, height;
  bool accepted;
};

void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << c.name;
}

class BmpSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(BmpSize, LimitsAreCheckedBeforeAllocating) {
  const SizeCase& c = GetParam();
  Bmp f;
  f.header_size = c.header_size;
  f.width = c.width;
  f.height = c.height;
  Surface got;
  EXPECT_EQ(decode(build(f), &got), c.accepted);
  if (c.accepted) {
    EXPECT_EQ(got.width, std::abs(c.width));
    EXPECT_EQ(got.height, std::abs(c.height));
    expect_well_formed(got);
  } else {
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(got.pixels.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Bmp, BmpSize,
                         ::testing::Values(SizeCase{"WidestAccepted", 40, 16384, 1, true},
                                           SizeCase{"TallestTopDownAccepted", 40, 1, -16384, true},
                                           SizeCase{"LargestAreaAccepted", 40, 4096, 4096, true},
                                           SizeCase{"AreaTooLarge", 40, 4097, 4096, false},
                                           SizeCase{"WideAndAreaTooLarge", 40, 16384, -1025, false},
                                           SizeCase{"TooWide", 40, 16385, 1, false},
                                           SizeCase{"TooTall", 40, 1, 16385, false},
                                           SizeCase{"TooTallTopDown", 40, 1, -16385, false},
                                           SizeCase{"ZeroWidth", 40, 0, 1, false},
                                           SizeCase{"ZeroHeight", 40, 1, 0, false},
                                           SizeCase{"NegativeWidth", 40, -1, 1, false},
                                           SizeCase{"MinIntHeight", 40, 1, INT_MIN, false},
                                           SizeCase{"MinIntWidth", 40, INT_MIN, 1, false},
                                           // Would need 40 GB: must be refused, not attempted.
                                           SizeCase{"Huge", 40, 100000, 100000, false},
                                           SizeCase{"CoreTooWide", 12, 16385, 1, false},
                                           SizeCase{"CoreZeroHeight", 12, 1, 0, false},
                                           // OS/2 2.x sizes are unsigned: no top-down reading.
                                           SizeCase{"Os2NegativeHeight", 64, 1, -1, false}),
                         [](const ::testing::TestParamInfo<SizeCase>& info) {
                           return std::string(info.param.name);
                         });

struct HeaderCase {
  const char* name;
  std::function<void(Bmp*)> change_fields;
  std::function<void(std::vector<uint8_t>*)> change_bytes;
};

void PrintTo(const HeaderCase& c, std::ostream* os) {
  *os << c.name;
}

class BmpHeader : public ::testing::TestWithParam<HeaderCase> {};

// A valid 2x1 8-bit file that each case breaks in one way.
Bmp header_base() {
  Bmp f;
  f.width = 2;
  f.bpp = 8;
  f.palette = kPalette;
  f.pixels = {1, 2, 0, 0};
  return f;
}

TEST(BmpHeaderBase, Decodes) {
  Surface got;
  ASSERT_TRUE(decode(build(header_base()), &got));
  EXPECT_EQ(difference(got, surface_of({{kC1, kC2}})), "");
}

TEST_P(BmpHeader, Refused) {
  Bmp f = header_base();
  if (GetParam().change_fields) GetParam().change_fields(&f);
  std::vector<uint8_t> bytes = build(f);
  if (GetParam().change_bytes) GetParam().change_bytes(&bytes);
  Surface got;
  EXPECT_FALSE(decode(bytes, &got));
  EXPECT_TRUE(got.empty());
  EXPECT_TRUE(got.pixels.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Bmp, BmpHeader,
    ::testing::Values(
        HeaderCase{"NotBM", nullptr, [](std::vector<uint8_t>* b) { (*b)[1] = 'A'; }},
        HeaderCase{"CutInFileHeader", nullptr, [](std::vector<uint8_t>* b) { b->resize(13); }},
        HeaderCase{"CutInInfoHeader", nullptr, [](std::vector<uint8_t>* b) { b->resize(40); }},
        HeaderCase{"HeaderSize66", [](Bmp* f) { f->header_size = 66; }, nullptr},
        HeaderCase{"HeaderSize8", nullptr, [](std::vector<uint8_t>* b) { put32(b, 14, 8); }},
        HeaderCase{"HeaderSizeHuge", nullptr,
                   [](std::vector<uint8_t>* b) { put32(b, 14, 0xFFFFFFF0u); }},
        HeaderCase{"ZeroPlanes", [](Bmp* f) { f->planes = 0; }, nullptr},
        HeaderCase{"TwoPlanes", [](Bmp* f) { f->planes = 2; }, nullptr},
        HeaderCase{"ZeroBits", [](Bmp* f) { f->bpp = 0; }, nullptr},
        HeaderCase{"ThreeBits", [](Bmp* f) { f->bpp = 3; }, nullptr},
        HeaderCase{"SixtyFourBits", [](Bmp* f) { f->bpp = 64; }, nullptr},
        HeaderCase{"Rle8WithFourBits",
                   [](Bmp* f) {
                     f->bpp = 4;
                     f->compression = 1;
                   },
                   nullptr},
        HeaderCase{"Rle4WithEightBits", [](Bmp* f) { f->compression = 2; }, nullptr},
        HeaderCase{"BitfieldsWithEightBits",
                   [](Bmp* f) {
                     f->compression = 3;
                     f->masks = {0xE0, 0x1C, 0x3};
                   },
                   nullptr},
        HeaderCase{"BitfieldsWith24Bits",
                   [](Bmp* f) {
                     f->bpp = 24;
                     f->compression = 3;
                     f->masks = {0xFF0000, 0xFF00, 0xFF};
                   },
                   nullptr},
        // The three masks a bitfields file needs are not in it.
        HeaderCase{"BitfieldsMasksMissing",
                   [](Bmp* f) {
                     f->bpp = 32;
                     f->compression = 3;
                     f->palette = {};
                     f->pixels = {};
                   },
                   nullptr},
        HeaderCase{"Jpeg", [](Bmp* f) { f->compression = 4; }, nullptr},
        HeaderCase{"Png", [](Bmp* f) { f->compression = 5; }, nullptr},
        HeaderCase{"UnknownCompression", [](Bmp* f) { f->compression = 7; }, nullptr},
        HeaderCase{"TopDownRle",
                   [](Bmp* f) {
                     f->compression = 1;
                     f->height = -1;
                   },
                   nullptr},
        // OS/2 2.x compression 3 is Huffman 1D.
        HeaderCase{"Os2Huffman",
                   [](Bmp* f) {
                     f->header_size = 64;
                     f->bpp = 1;
                     f->compression = 3;
                   },
                   nullptr},
        HeaderCase{"PixelsInsideHeader", nullptr,
                   [](std::vector<uint8_t>* b) { put32(b, 10, 30); }}),
    [](const ::testing::TestParamInfo<HeaderCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace plimko
