// decode_png against PngSuite (compared with ImageMagick renderings made by
// tools/make_png_references.sh) and against small files written here with
// libpng to pin down truncation, damage, alpha and the size limits.
#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <algorithm>
#include <csetjmp>
#include <cstring>
#include <filesystem>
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
// Helpers

bool decode(const std::vector<uint8_t>& bytes, Surface* out) {
  // The surface goes through untouched, so a test can hand over one that already holds something
  // and see what a refusal leaves in it.
  return decode_png(bytes.data(), bytes.size(), out);
}

bool decode_quietly(const std::vector<uint8_t>& bytes, Surface* out) {
  return testing::decode_quietly(decode_png, bytes, out);
}

using testing::leftover_surface;

// Reads a binary PPM with maxval 255 (what make_png_references.sh writes).
Surface read_ppm(const std::string& path) {
  const std::vector<uint8_t> bytes = read_file(path);
  // Only the first 64 bytes are parsed as text, which is ample for a PPM header and keeps the
  // pixel bytes out of the string stream. The `min` covers a file shorter than that.
  std::istringstream header(
      std::string(bytes.begin(), bytes.begin() + std::min<size_t>(64, bytes.size())));
  std::string magic;
  // A header that fails to parse leaves zeros here, so the `maxval != 255` test below rejects it.
  long long width = 0, height = 0, maxval = 0;
  header >> magic >> width >> height >> maxval;
  // Extraction stops right after the digits of maxval, and the format allows exactly one
  // whitespace byte before the pixels. With the header "P6\n32 32\n255\n" the position is 12, so
  // the pixels start at 13. A failed stream reports -1, which gives 0 here and is rejected by the
  // checks below.
  const size_t start = static_cast<size_t>(header.tellg()) + 1;  // one whitespace byte
  Surface s;
  // `allocate_surface` has to run before the length comparison, because that comparison uses the
  // pixel count it sets up. The data must fill the image exactly at three bytes per pixel; if
  // `start` lies past the end, the unsigned difference wraps round and fails to match as well.
  if (magic != "P6" || maxval != 255 || !allocate_surface(width, height, &s) ||
      bytes.size() - start != s.pixels.size() * 3)
    throw std::runtime_error("bad reference " + path);
  for (size_t i = 0; i < s.pixels.size(); ++i)
    s.pixels[i] =
        pack_rgb(bytes[start + 3 * i], bytes[start + 3 * i + 1], bytes[start + 3 * i + 2]);
  return s;
}

// A distinct, never-black colour per pixel, so a kept row, a black row and a
// shifted row can all be told apart.
uint32_t pattern(int x, int y) {
  // Each channel is 1 plus a remainder below 250, so it stays in 1..250 and cannot be 0. For
  // example (1, 0) gives 14, 1, 4. Green depends on the row alone and, within a row, red tells the
  // columns apart. The pattern repeats after 250 rows or columns.
  return pack_rgb(1 + (x * 13 + y) % 250, 1 + (y * 7) % 250, 1 + ((x + 2 * y) * 3) % 250);
}

// An image to be written by libpng. `rows` hold libpng's packed row bytes.
struct PngPicture {
  // `write_png_into` reads `rows[0]` to `rows[height - 1]` without a check, so there must be
  // `height` rows of full packed length. Adam7 pictures use the same layout: libpng picks out the
  // pixels of each pass itself.
  int width = 0;
  int height = 0;
  int color_type = PNG_COLOR_TYPE_RGB;
  int bit_depth = 8;
  bool interlaced = false;
  std::vector<std::vector<uint8_t>> rows;
  std::vector<png_color> palette;
  // May be shorter than the palette; entries without an alpha value count as opaque.
  std::vector<uint8_t> palette_alpha;  // tRNS for a palette image
  bool has_trans_colour = false;       // tRNS for grey or RGB
  png_color_16 trans_colour{};
  double gamma = 0;  // gAMA, when not 0
  bool srgb = false;
  bool text = false;
  // 0 stores the image data uncompressed, which makes a cut at some byte correspond to a known
  // share of the rows.
  int compression = Z_DEFAULT_COMPRESSION;
};

// libpng calls this for each piece of output. The I/O pointer is the vector that `write_png_into`
// registered with `png_set_write_fn`, so the file grows in memory in the order it is written.
void append_bytes(png_structp png, png_bytep data, size_t n) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + n);
}
// Nothing is buffered outside the vector. It is still passed explicitly, since a null flush
// callback makes libpng install its default one, which takes the I/O pointer for a FILE.
void flush_nothing(png_structp) {}

// Everything that can raise a libpng error while writing is in this function, below the `setjmp`.
// An error jumps back there and comes out as false, leaving `write_png` to free the structs. Keep
// locals with destructors out of here: a `longjmp` past them is undefined behaviour. That is why
// the output vector belongs to the caller.
bool write_png_into(const PngPicture& pic, png_structp png, png_infop info,
                    std::vector<uint8_t>* out) {
  if (setjmp(png_jmpbuf(png))) return false;
  png_set_write_fn(png, out, append_bytes, flush_nothing);
  png_set_compression_level(png, pic.compression);
  // Without a filter each stored row is its own pixel bytes behind one filter byte, and no row
  // depends on the one above.
  png_set_filter(png, 0, PNG_FILTER_NONE);
  png_set_check_for_invalid_index(png, 0);  // some fixtures use bad indexes on purpose
  png_set_IHDR(png, info, pic.width, pic.height, pic.bit_depth, pic.color_type,
               pic.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!pic.palette.empty())
    png_set_PLTE(png, info, pic.palette.data(), static_cast<int>(pic.palette.size()));
  if (!pic.palette_alpha.empty())
    png_set_tRNS(png, info, pic.palette_alpha.data(), static_cast<int>(pic.palette_alpha.size()),
                 nullptr);
  if (pic.has_trans_colour) png_set_tRNS(png, info, nullptr, 0, &pic.trans_colour);
  if (pic.gamma != 0) png_set_gAMA(png, info, pic.gamma);
  if (pic.srgb) png_set_sRGB(png, info, PNG_sRGB_INTENT_PERCEPTUAL);
  png_text text{};
  if (pic.text) {
    text.compression = PNG_TEXT_COMPRESSION_NONE;
    // libpng declares these fields as non-const `char*`, hence the casts on string literals.
    text.key = const_cast<char*>("Comment");
    text.text = const_cast<char*>("a fixture");
    png_set_text(png, info, &text, 1);
  }
  png_write_info(png, info);
  // Returns 7 for an Adam7 image and 1 otherwise. With this handling on, libpng expects the full
  // set of rows in each pass and takes from them only the pixels that belong to it, so the loop
  // below is the same for both kinds.
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < pic.height; ++y) png_write_row(png, pic.rows[y].data());
  png_write_end(png, info);
  return true;
}

std::vector<uint8_t> write_png(const PngPicture& pic) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  const bool ok = write_png_into(pic, png, info, &out);
  // The structs are freed before the result is looked at, so the throw below leaks nothing.
  // Throwing also keeps a fixture that could not be written from being mistaken for a decoder
  // failure.
  png_destroy_write_struct(&png, &info);
  if (!ok) throw std::runtime_error("libpng could not write the fixture");
  return out;
}

// Packs samples (already in the image's bit depth) into libpng row bytes.
std::vector<uint8_t> pack_row(const std::vector<unsigned>& samples, int bit_depth) {
  std::vector<uint8_t> row;
  if (bit_depth == 16) {
    for (unsigned v : samples) {
      // PNG stores 16-bit samples with the high byte first.
      row.push_back(static_cast<uint8_t>(v >> 8));
      row.push_back(static_cast<uint8_t>(v));
    }
  } else if (bit_depth == 8) {
    for (unsigned v : samples) row.push_back(static_cast<uint8_t>(v));
  } else {
    // Rounded up to whole bytes: three 4-bit samples are 12 bits, and (12 + 7) / 8 gives 2 bytes.
    // The unused low bits of the last byte stay 0.
    row.assign((samples.size() * bit_depth + 7) / 8, 0);
    for (size_t i = 0; i < samples.size(); ++i) {
      const size_t bit = i * bit_depth;
      // The leftmost sample goes into the highest bits. At 4 bits, sample 0 is shifted by 4,
      // sample 1 by 0, and sample 2 starts the next byte, so {0, 1, 5, 15} becomes 01 5F. A sample
      // too large for the depth would spill into its neighbour, so callers keep within it.
      row[bit / 8] |= static_cast<uint8_t>(samples[i] << (8 - bit_depth - bit % 8));
    }
  }
  return row;
}

// An 8-bit RGB picture of `pattern`.
PngPicture pattern_picture(int width, int height) {
  PngPicture pic;
  pic.width = width;
  pic.height = height;
  for (int y = 0; y < height; ++y) {
    std::vector<unsigned> samples;
    for (int x = 0; x < width; ++x) {
      const uint32_t p = pattern(x, y);
      // Takes the packed 0xRRGGBB colour apart again into the R, G, B order of a PNG row.
      samples.insert(samples.end(), {p >> 16, (p >> 8) & 0xFF, p & 0xFF});
    }
    pic.rows.push_back(pack_row(samples, 8));
  }
  return pic;
}

// What decoding a `pattern_picture` of this size must give, in the order of `Surface::pixels`:
// rows from the top, each from left to right.
std::vector<uint32_t> pattern_pixels(int width, int height) {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) pixels.push_back(pattern(x, y));
  return pixels;
}

// A palette picture: 4-bit indexes cycling through `palette.size()` entries.
PngPicture palette_picture(int width, int height) {
  PngPicture pic;
  pic.width = width;
  pic.height = height;
  pic.color_type = PNG_COLOR_TYPE_PALETTE;
  pic.bit_depth = 4;
  // Four different colours, none of them black. Four bits could index 16 entries, but the `% 4`
  // below keeps each index inside this palette.
  pic.palette = {{200, 10, 10}, {10, 200, 10}, {10, 10, 200}, {90, 90, 90}};
  for (int y = 0; y < height; ++y) {
    std::vector<unsigned> samples;
    for (int x = 0; x < width; ++x) samples.push_back((x + y) % 4);
    pic.rows.push_back(pack_row(samples, 4));
  }
  return pic;
}

std::vector<uint32_t> palette_pixels(const PngPicture& pic) {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) {
      // The same index formula as in `palette_picture`; the two must change together. It holds
      // only for pictures made there, because the packed rows are not read back.
      const png_color c = pic.palette[(x + y) % 4];
      pixels.push_back(pack_rgb(c.red, c.green, c.blue));
    }
  return pixels;
}

// The chunks of a PNG file, for fixtures that need a damaged or odd layout.
struct Chunk {
  // Length and CRC are not kept: `join_chunks` works both out again. A fixture that needs a wrong
  // length or CRC therefore has to be damaged in its final bytes, after joining.
  std::string type;
  std::vector<uint8_t> data;
};

uint32_t read_be32(const uint8_t* p) {
  // The bytes are widened before the shift; as plain ints, a top byte of 0x80 or more would be
  // shifted into the sign bit.
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}
void put_be32(std::vector<uint8_t>* out, uint32_t v) {
  // `shift` must be signed, since the loop ends when it reaches -8.
  for (int shift = 24; shift >= 0; shift -= 8) out->push_back(static_cast<uint8_t>(v >> shift));
}

// Expects a well-formed file: the length fields are followed as they stand, so each chunk has to
// lie wholly inside the vector.
std::vector<Chunk> split_chunks(const std::vector<uint8_t>& png) {
  std::vector<Chunk> chunks;
  // The first chunk follows the 8-byte signature. Each one takes 12 bytes besides its data:
  // length, type and CRC, 4 each. IHDR has 13 bytes of data, so the second chunk starts at 8 + 12
  // + 13 = 33.
  size_t pos = 8;
  while (pos + 12 <= png.size()) {
    const uint32_t length = read_be32(&png[pos]);
    Chunk c;
    c.type.assign(reinterpret_cast<const char*>(&png[pos + 4]), 4);
    c.data.assign(png.begin() + pos + 8, png.begin() + pos + 8 + length);
    chunks.push_back(c);
    pos += 12 + length;
  }
  return chunks;
}

// Gives each chunk a correct CRC, whatever was done to its contents. An edited fixture thus gets
// past the checksum test, and what the decoder reacts to is the edit itself.
std::vector<uint8_t> join_chunks(const std::vector<Chunk>& chunks) {
  std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  for (const Chunk& c : chunks) {
    put_be32(&png, static_cast<uint32_t>(c.data.size()));
    const size_t type_at = png.size();
    png.insert(png.end(), c.type.begin(), c.type.end());
    png.insert(png.end(), c.data.begin(), c.data.end());
    // The CRC covers the type and the data but not the length, so it starts at `type_at` and runs
    // over 4 bytes more than the data.
    put_be32(&png, crc32(0, &png[type_at], static_cast<uInt>(4 + c.data.size())));
  }
  return png;
}

// Offset of the first chunk of `type` (its length field).
size_t chunk_offset(const std::vector<uint8_t>& png, const std::string& type) {
  // Steps from chunk to chunk by length instead of searching for the four letters, which could
  // also occur inside some chunk's data.
  size_t pos = 8;
  while (pos + 12 <= png.size()) {
    if (std::memcmp(&png[pos + 4], type.data(), 4) == 0) return pos;
    pos += 12 + read_be32(&png[pos]);
  }
  // Thrown rather than returned, so a test that wants to damage a chunk cannot go on with a
  // fixture that lacks it.
  throw std::runtime_error("fixture has no " + type);
}

// Rewrites IHDR fields (with a correct CRC).
std::vector<uint8_t> with_ihdr(const std::vector<uint8_t>& png, uint32_t width, uint32_t height,
                               int bit_depth = -1, int color_type = -1) {
  std::vector<Chunk> chunks = split_chunks(png);
  std::vector<uint8_t> ihdr;
  put_be32(&ihdr, width);
  put_be32(&ihdr, height);
  // Bytes 8 to 12 follow the two sizes: bit depth, colour type, compression, filter and interlace.
  // They are carried over, and -1 for an argument leaves its byte alone. The image data is not
  // adapted, so the header may claim more than the file delivers.
  ihdr.insert(ihdr.end(), chunks[0].data.begin() + 8, chunks[0].data.end());
  if (bit_depth >= 0) ihdr[8] = static_cast<uint8_t>(bit_depth);
  if (color_type >= 0) ihdr[9] = static_cast<uint8_t>(color_type);
  chunks[0].data = ihdr;
  return join_chunks(chunks);
}

// Expects `got` to hold `want` in rows [0, kept) and black below.
int count_kept_rows(const Surface& got, const std::vector<uint32_t>& want) {
  // Counts full matching rows from the top and stops at the first that differs. A half-written row
  // is therefore not counted, and its coloured pixels fail the check below. `want` needs at least
  // width times height entries. A row that is meant to be black counts as kept, so the count is
  // unambiguous only for images without such rows.
  int kept = 0;
  while (kept < got.height &&
         std::equal(got.row(kept), got.row(kept) + got.width, want.begin() + kept * got.width))
    ++kept;
  for (int y = kept; y < got.height; ++y)
    for (int x = 0; x < got.width; ++x)
      if (got.row(y)[x] != 0) {
        ADD_FAILURE() << "row " << y << " is neither decoded nor black (x " << x << ")";
        return kept;
      }
  return kept;
}

// ---------------------------------------------------------------------------
// PngSuite

std::vector<std::string> suite_names(bool corrupt) {
  // Runs before main, so a missing directory must not throw: an empty list
  // fails the checks below instead.
  std::vector<std::string> names;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(data_path("pngsuite/png"), error)) {
    const std::string name = entry.path().stem().string();
    // The names of the corrupt files start with 'x', so the two values of `corrupt` split the
    // suite into two lists with no overlap.
    if (entry.path().extension() == ".png" && (name[0] == 'x') == corrupt) names.push_back(name);
  }
  // Directory order is unspecified. Sorting keeps the test order stable and lets the corrupt list
  // be compared directly with a table.
  std::sort(names.begin(), names.end());
  return names;
}

// googletest accepts only letters, digits and underscores in these names, and they must be unique;
// the file stems are used as they are.
std::string param_name(const ::testing::TestParamInfo<std::string>& info) {
  return info.param;
}

class PngSuiteTest : public ::testing::TestWithParam<std::string> {};

TEST_P(PngSuiteTest, MatchesReferencePixelForPixel) {
  const std::vector<uint8_t> bytes = read_file(data_path("pngsuite/png/" + GetParam() + ".png"));
  const Surface want = read_ppm(data_path("pngsuite-ref/" + GetParam() + ".ppm"));
  Surface got;
  ASSERT_TRUE(decode(bytes, &got));
  // The sizes must match before the loops, which index `got` by the reference's dimensions.
  // Comparing pixel by pixel, not as whole vectors, lets the failure name the first wrong
  // position.
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  for (int y = 0; y < want.height; ++y)
    for (int x = 0; x < want.width; ++x)
      ASSERT_EQ(got.row(y)[x], want.row(y)[x]) << "at (" << x << ", " << y << ")";
}

INSTANTIATE_TEST_SUITE_P(Png, PngSuiteTest, ::testing::ValuesIn(suite_names(false)), param_name);

TEST(PngSuiteReferences, OneReferencePerDecodableImage) {
  std::set<std::string> refs;
  for (const auto& entry : std::filesystem::directory_iterator(data_path("pngsuite-ref")))
    if (entry.path().extension() == ".ppm") refs.insert(entry.path().stem().string());
  const std::vector<std::string> names = suite_names(false);
  ASSERT_FALSE(names.empty()) << "PngSuite is missing";
  // Comparing the sets works both ways: it catches an image without a reference and a reference
  // without an image. The check above is needed because two empty sets would be equal too.
  EXPECT_EQ(refs, std::set<std::string>(names.begin(), names.end()));
}

// The deliberately broken files. Whether each may decode follows from what is
// wrong with it: anything wrong up to the image data is a refusal; a bad
// IDAT checksum is found only after the rows were decoded.
struct CorruptCase {
  const char* name;
  bool decodes;
};
// googletest finds `PrintTo` by argument-dependent lookup and shows the name in its messages in
// place of the struct's raw bytes.
void PrintTo(const CorruptCase& c, std::ostream* os) {
  *os << c.name;
}

class PngSuiteCorruptTest : public ::testing::TestWithParam<CorruptCase> {};

TEST_P(PngSuiteCorruptTest, RefusedOrPartial) {
  const std::vector<uint8_t> bytes =
      read_file(data_path(std::string("pngsuite/png/") + GetParam().name + ".png"));
  // Not a plain `Surface`: the emptiness checks after a refusal should show that the decoder
  // cleared what was there, not that it left a new surface alone.
  Surface got = leftover_surface();
  const bool ok = decode_quietly(bytes, &got);
  EXPECT_EQ(ok, GetParam().decodes);
  if (!ok) {
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(got.pixels.empty());
  } else {
    // Only the shape is checked here; the pixels of the one file that decodes have their own test
    // below. The cast makes the product a `size_t` one.
    EXPECT_EQ(got.pixels.size(), static_cast<size_t>(got.width) * got.height);
  }
}

// Keep the entries sorted by name. `TableCoversEveryCorruptFile` compares this table, in its
// order, with the sorted list of files on disk, so an entry that is missing, extra or out of place
// fails it.
const CorruptCase kCorruptCases[] = {
    {"xc1n0g08", false},  // colour type 1
    {"xc9n2c08", false},  // colour type 9
    {"xcrn0g04", false},  // signature mangled by CR-LF conversion
    {"xcsn0g01", true},   // bad IDAT CRC, found after the rows
    {"xd0n2c08", false},  // bit depth 0
    {"xd3n2c08", false},  // bit depth 3
    {"xd9n2c08", false},  // bit depth 99
    {"xdtn0g01", false},  // no IDAT at all
    {"xhdn0g08", false},  // bad IHDR CRC
    {"xlfn0g04", false},  // signature mangled by LF-CR conversion
    {"xs1n0g01", false},  // signature byte 1 wrong
    {"xs2n0g01", false},  // signature byte 2 wrong
    {"xs4n0g01", false},  // signature byte 4 wrong
    {"xs7n0g01", false},  // signature byte 7 wrong
};

INSTANTIATE_TEST_SUITE_P(Png, PngSuiteCorruptTest, ::testing::ValuesIn(kCorruptCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PngSuiteCorrupt, TableCoversEveryCorruptFile) {
  std::vector<std::string> listed;
  for (const CorruptCase& c : kCorruptCases) listed.push_back(c.name);
  EXPECT_EQ(listed, suite_names(true));
}

TEST(PngSuiteCorrupt, BadIdatChecksumKeepsTheDecodedRows) {
  // xcsn0g01 is basn0g01 with a wrong IDAT CRC; the pixels are intact.
  const std::vector<uint8_t> bytes = read_file(data_path("pngsuite/png/xcsn0g01.png"));
  const Surface want = read_ppm(data_path("pngsuite-ref/basn0g01.ppm"));
  Surface got;
  ASSERT_TRUE(decode(bytes, &got));
  ASSERT_EQ(got.width, want.width);
  ASSERT_EQ(got.height, want.height);
  // As the sizes are equal, a count of `want.height` means that every pixel matched.
  EXPECT_EQ(count_kept_rows(got, {want.pixels.begin(), want.pixels.end()}), want.height);
}

// ---------------------------------------------------------------------------
// Pixel rules

// What the file says about alpha (or gamma) must not change the RGB shown.
struct PixelCase {
  const char* name;
  PngPicture picture;
  std::vector<uint32_t> want;
};
void PrintTo(const PixelCase& c, std::ostream* os) {
  *os << c.name;
}

class PngPixelTest : public ::testing::TestWithParam<PixelCase> {};

TEST_P(PngPixelTest, DecodesStoredColour) {
  Surface got;
  // The fixture is written inside the test, so a libpng writing error fails this one case and not
  // the setup of the whole suite.
  ASSERT_TRUE(decode(write_png(GetParam().picture), &got));
  ASSERT_EQ(got.width, GetParam().picture.width);
  ASSERT_EQ(got.height, GetParam().picture.height);
  EXPECT_EQ(got.pixels, GetParam().want);
}

PixelCase rgba_case(int bit_depth) {
  // Fully transparent pixels carry vivid colours that must survive.
  PixelCase c{bit_depth == 8 ? "rgba8_transparent" : "rgba16_transparent", {}, {}};
  c.picture.width = 4;
  c.picture.height = 1;
  c.picture.color_type = PNG_COLOR_TYPE_RGB_ALPHA;
  c.picture.bit_depth = bit_depth;
  // 255 or 65535, which makes `third` 85 or 21845. Both are exactly a third of full scale, so the
  // two depths describe the same colour.
  const unsigned max = (1u << bit_depth) - 1;
  const unsigned third = max / 3;
  c.picture.rows.push_back(
      pack_row({max, 0, 0, 0, 0, max, 0, 0, third, third, max, 0, 0, 0, 0, max}, bit_depth));
  // Scales to 8 bits with rounding: (85 * 255 + 127) / 255 and (21845 * 255 + 32767) / 65535 both
  // give 85. The last pixel is opaque black, hence the plain 0 in `want`.
  const uint32_t t = (third * 255 + max / 2) / max;
  c.want = {pack_rgb(255, 0, 0), pack_rgb(0, 255, 0), pack_rgb(t, t, 255), 0};
  return c;
}

PixelCase grey_alpha_case() {
  PixelCase c{"grey_alpha_transparent", {}, {}};
  c.picture.width = 3;
  c.picture.height = 1;
  c.picture.color_type = PNG_COLOR_TYPE_GRAY_ALPHA;
  // Pairs of grey and alpha, with alphas 0, 255 and 1. Multiplying by alpha would turn the 200 and
  // the 90 into black or nearly so, which the expected values rule out.
  c.picture.rows.push_back(pack_row({200, 0, 17, 255, 90, 1}, 8));
  c.want = {pack_rgb(200, 200, 200), pack_rgb(17, 17, 17), pack_rgb(90, 90, 90)};
  return c;
}

PixelCase palette_trns_case() {
  // Entry 0 fully transparent, entry 1 half: both keep the palette colour.
  PixelCase c{"palette_trns", {}, {}};
  c.picture.width = 3;
  c.picture.height = 1;
  c.picture.color_type = PNG_COLOR_TYPE_PALETTE;
  c.picture.palette = {{250, 20, 30}, {5, 6, 7}, {40, 180, 60}};
  // Two alphas for three colours: the last entry has none and is opaque.
  c.picture.palette_alpha = {0, 128};
  c.picture.rows.push_back(pack_row({0, 1, 2}, 8));
  c.want = {pack_rgb(250, 20, 30), pack_rgb(5, 6, 7), pack_rgb(40, 180, 60)};
  return c;
}

PixelCase colour_key_case(int color_type) {
  // The transparent colour key must still show its own colour.
  PixelCase c{color_type == PNG_COLOR_TYPE_RGB ? "rgb_colour_key" : "grey_colour_key", {}, {}};
  c.picture.width = 2;
  c.picture.height = 1;
  c.picture.color_type = color_type;
  c.picture.has_trans_colour = true;
  if (color_type == PNG_COLOR_TYPE_RGB) {
    // The first pixel is exactly the key colour and the second is one step away in red, so a match
    // and a near miss are both tested. The grey branch does the same with 77 and 78.
    c.picture.trans_colour.red = 10;
    c.picture.trans_colour.green = 220;
    c.picture.trans_colour.blue = 30;
    c.picture.rows.push_back(pack_row({10, 220, 30, 11, 220, 30}, 8));
    c.want = {pack_rgb(10, 220, 30), pack_rgb(11, 220, 30)};
  } else {
    c.picture.trans_colour.gray = 77;
    c.picture.rows.push_back(pack_row({77, 78}, 8));
    c.want = {pack_rgb(77, 77, 77), pack_rgb(78, 78, 78)};
  }
  return c;
}

PixelCase gamma_case(const char* name, double gamma, bool srgb) {
  // Gamma 0.2 would brighten mid grey a lot if anything applied it.
  PixelCase c{name, pattern_picture(5, 3), pattern_pixels(5, 3)};
  // With a gamma of 0 `write_png_into` leaves gAMA out, so the sRGB case has an sRGB chunk alone.
  // The expected pixels are the same in all three cases.
  c.picture.gamma = gamma;
  c.picture.srgb = srgb;
  return c;
}

PixelCase bad_palette_index_case() {
  // Indexes past the end of a 2-entry palette come out black, not as
  // whatever memory follows the palette.
  PixelCase c{"palette_index_past_end", {}, {}};
  c.picture.width = 4;
  c.picture.height = 1;
  c.picture.color_type = PNG_COLOR_TYPE_PALETTE;
  c.picture.bit_depth = 4;
  c.picture.palette = {{1, 2, 3}, {200, 201, 202}};
  // 5 and 15 fit in 4 bits but lie past a palette of two. They can be written only because
  // `write_png_into` turns off libpng's own index check.
  c.picture.rows.push_back(pack_row({0, 1, 5, 15}, 4));
  c.want = {pack_rgb(1, 2, 3), pack_rgb(200, 201, 202), 0, 0};
  return c;
}

INSTANTIATE_TEST_SUITE_P(Png, PngPixelTest,
                         ::testing::Values(rgba_case(8), rgba_case(16), grey_alpha_case(),
                                           palette_trns_case(), colour_key_case(PNG_COLOR_TYPE_RGB),
                                           colour_key_case(PNG_COLOR_TYPE_GRAY),
                                           gamma_case("gamma_0_2", 0.2, false),
                                           gamma_case("gamma_1_0", 1.0, false),
                                           gamma_case("srgb", 0, true), bad_palette_index_case()),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Truncation: the rows decoded before the end are kept, the rest stay black.

enum class Kept { kRefused, kNone, kSome, kAll };

struct CutCase {
  const char* name;
  // A plain function pointer is enough, since the lambdas in the table capture nothing. They get
  // the whole, valid file and return the shortened one.
  std::vector<uint8_t> (*cut)(const std::vector<uint8_t>& png);
  // `kNone` is not a refusal: decoding succeeds with the full size and every pixel black.
  Kept kept;
};
void PrintTo(const CutCase& c, std::ostream* os) {
  *os << c.name;
}

// All the fixtures have one IDAT chunk (stored, so bytes map to rows evenly).
std::vector<uint8_t> prefix(const std::vector<uint8_t>& png, size_t n) {
  // `n` must not exceed the size of the file.
  return std::vector<uint8_t>(png.begin(), png.begin() + n);
}

// Ordered from the start of the file to its end. The boundary is the IDAT header: a file that
// stops before it is refused, while one that stops anywhere later yields an image. In the second
// case, 8 + 8 + 5 is the signature, the length and type of IHDR and five of its 13 data bytes.
const CutCase kCutCases[] = {
    {"signature_only", [](const auto& png) { return prefix(png, 8); }, Kept::kRefused},
    {"inside_ihdr", [](const auto& png) { return prefix(png, 8 + 8 + 5); }, Kept::kRefused},
    {"before_idat", [](const auto& png) { return prefix(png, chunk_offset(png, "IDAT")); },
     Kept::kRefused},
    {"after_idat_header",
     [](const auto& png) { return prefix(png, chunk_offset(png, "IDAT") + 8); }, Kept::kNone},
    {"middle_of_idat",
     [](const auto& png) {
       const size_t idat = chunk_offset(png, "IDAT");
       // Half of the chunk's data. In the 23x40 fixture a row is 1 + 23 * 3 = 70 bytes, so about
       // half of the 40 rows are there when it is not interlaced.
       return prefix(png, idat + 8 + read_be32(&png[idat]) / 2);
     },
     Kept::kSome},
    {"before_zlib_checksum",
     [](const auto& png) {
       // The image data in one IDAT, the last 4 bytes of the zlib stream (its
       // Adler-32) in a second one that is missing: every row was decoded.
       std::vector<Chunk> chunks = split_chunks(png);
       std::vector<Chunk> out;
       for (const Chunk& c : chunks) {
         if (c.type == "IDAT") {
           out.push_back({"IDAT", std::vector<uint8_t>(c.data.begin(), c.data.end() - 4)});
           // Drops everything after the first IDAT, IEND included. `join_chunks` still gives the
           // shortened IDAT a valid CRC, so the file's only trouble is that it ends there.
           break;
         }
         out.push_back(c);
       }
       return join_chunks(out);
     },
     Kept::kAll},
    {"before_iend", [](const auto& png) { return prefix(png, chunk_offset(png, "IEND")); },
     Kept::kAll},
};

class PngCutTest : public ::testing::TestWithParam<std::tuple<CutCase, bool>> {};

TEST_P(PngCutTest, KeepsDecodedRowsOnly) {
  const auto& [cut, interlaced] = GetParam();
  // 23 is not a multiple of 8, so the 8x8 blocks of Adam7 are cut off at the right edge in the
  // interlaced runs.
  PngPicture pic = pattern_picture(23, 40);
  pic.interlaced = interlaced;
  pic.compression = 0;
  const std::vector<uint32_t> want = pattern_pixels(pic.width, pic.height);
  const std::vector<uint8_t> bytes = cut.cut(write_png(pic));

  Surface got = leftover_surface();
  const bool ok = decode_quietly(bytes, &got);
  if (cut.kept == Kept::kRefused) {
    EXPECT_FALSE(ok);
    EXPECT_TRUE(got.pixels.empty());
    return;
  }
  ASSERT_TRUE(ok);
  ASSERT_EQ(got.width, pic.width);
  ASSERT_EQ(got.height, pic.height);

  size_t decoded = 0, black = 0;
  // Counted by pixel, because the rows of a cut interlaced image can mix decoded and black pixels.
  // `pattern` is never 0, so no pixel can pass for both.
  for (size_t i = 0; i < want.size(); ++i) {
    if (got.pixels[i] == want[i])
      ++decoded;
    else if (got.pixels[i] == 0)
      ++black;
    else
      ADD_FAILURE() << "pixel " << i << " is neither decoded nor black";
  }
  if (!interlaced) {
    // Row by row from the top: decoded rows first, then black ones.
    const int rows = count_kept_rows(got, want);
    // Every decoded pixel has to lie in a complete row at the top; 20 kept rows, for instance,
    // mean exactly 20 * 23 = 460 decoded pixels.
    EXPECT_EQ(decoded, static_cast<size_t>(rows) * pic.width);
  }
  switch (cut.kept) {
    case Kept::kNone:
      EXPECT_EQ(black, want.size());
      break;
    case Kept::kSome:
      EXPECT_GT(decoded, 0u);
      EXPECT_GT(black, 0u);
      break;
    case Kept::kAll:
      EXPECT_EQ(decoded, want.size());
      break;
    // Already returned above; listed so that the switch names every enumerator.
    case Kept::kRefused:
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(Png, PngCutTest,
                         ::testing::Combine(::testing::ValuesIn(kCutCases), ::testing::Bool()),
                         [](const auto& info) {
                           // Each cut runs twice, and googletest needs unique names, so the
                           // interlaced run gets a suffix.
                           return std::string(std::get<0>(info.param).name) +
                                  (std::get<1>(info.param) ? "_interlaced" : "");
                         });

// ---------------------------------------------------------------------------
// Damaged headers and chunks

struct DamageCase {
  const char* name;
  std::vector<uint8_t> (*damage)(const std::vector<uint8_t>& png);
  bool decodes;  // if so, to the whole undamaged image
};
void PrintTo(const DamageCase& c, std::ostream* os) {
  *os << c.name;
}

std::vector<uint8_t> flip_crc(const std::vector<uint8_t>& png, const std::string& type) {
  std::vector<uint8_t> out = png;
  const size_t at = chunk_offset(out, type);
  // The CRC follows the 8 bytes of length and type and the data; 3 more leads to its last byte.
  // For IHDR, at 8 with 13 bytes of data, that is byte 32. XOR with a non-zero value is sure to
  // change it, and the data stays intact.
  out[at + 8 + read_be32(&out[at]) + 3] ^= 0x55;
  return out;
}

std::vector<uint8_t> without_chunk(const std::vector<uint8_t>& png, const std::string& type) {
  std::vector<Chunk> chunks = split_chunks(png);
  // Removes all chunks of the type. If there are none, the file comes back unchanged.
  std::erase_if(chunks, [&](const Chunk& c) { return c.type == type; });
  return join_chunks(chunks);
}

std::vector<uint8_t> with_chunk_before_idat(const std::vector<uint8_t>& png, const Chunk& extra) {
  std::vector<Chunk> chunks = split_chunks(png);
  const auto idat =
      std::find_if(chunks.begin(), chunks.end(), [](const Chunk& c) { return c.type == "IDAT"; });
  chunks.insert(idat, extra);
  return join_chunks(chunks);
}

// The entries rely on the fixture in `RefusesOrDecodesWhole`: an 8x6 palette image with tEXt and
// gAMA chunks. `with_ihdr` is given 8 and 6 again, so that only the depth or the colour type is
// wrong. `flip_crc` throws if its chunk is absent.
const DamageCase kDamageCases[] = {
    {"ihdr_crc", [](const auto& png) { return flip_crc(png, "IHDR"); }, false},
    {"plte_crc", [](const auto& png) { return flip_crc(png, "PLTE"); }, false},
    // Ancillary chunks with a bad CRC are dropped, as libpng does by default.
    {"text_crc", [](const auto& png) { return flip_crc(png, "tEXt"); }, true},
    {"gama_crc", [](const auto& png) { return flip_crc(png, "gAMA"); }, true},
    // Found once the single IDAT has been read, so after the last row.
    {"idat_crc", [](const auto& png) { return flip_crc(png, "IDAT"); }, true},
    {"colour_type_1", [](const auto& png) { return with_ihdr(png, 8, 6, 4, 1); }, false},
    {"bit_depth_3", [](const auto& png) { return with_ihdr(png, 8, 6, 3, 3); }, false},
    {"palette_depth_16", [](const auto& png) { return with_ihdr(png, 8, 6, 16, 3); }, false},
    {"no_plte", [](const auto& png) { return without_chunk(png, "PLTE"); }, false},
    {"no_idat", [](const auto& png) { return without_chunk(png, "IDAT"); }, false},
    {"second_ihdr",
     [](const auto& png) { return with_chunk_before_idat(png, split_chunks(png)[0]); }, false},
    {"unknown_critical_chunk",
     [](const auto& png) {
       // An upper-case first letter marks a chunk as critical, which a decoder that does not know
       // it may not skip. `join_chunks` gives it a valid CRC, so the type alone is the reason for
       // the refusal.
       return with_chunk_before_idat(png, {"QUUX", {1, 2, 3}});
     },
     false},
    {"unknown_ancillary_chunk",
     [](const auto& png) {
       // A lower-case first letter makes it ancillary, so it can be ignored. The third letter
       // stays upper case, as PNG requires.
       return with_chunk_before_idat(png, {"quUx", {1, 2, 3}});
     },
     true},
    {"chunk_claims_2gib",
     [](const auto& png) {
       // A length field of 2^31 - 1 with the rest of the file as its "data".
       std::vector<uint8_t> out = prefix(png, chunk_offset(png, "IDAT"));
       // This is the largest length PNG permits, so the field itself is valid and the data simply
       // runs out. It is written by hand because `join_chunks` would put in the true length.
       put_be32(&out, 0x7FFFFFFF);
       out.insert(out.end(), {'t', 'E', 'X', 't'});
       out.insert(out.end(), png.begin() + chunk_offset(png, "IDAT"), png.end());
       return out;
     },
     false},
};

class PngDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(PngDamageTest, RefusesOrDecodesWhole) {
  PngPicture pic = palette_picture(8, 6);
  // The text and the gamma are there so that `text_crc` and `gama_crc` have a chunk to damage.
  pic.text = true;
  pic.gamma = 0.45455;
  const std::vector<uint8_t> bytes = GetParam().damage(write_png(pic));
  Surface got = leftover_surface();
  const bool ok = decode_quietly(bytes, &got);
  ASSERT_EQ(ok, GetParam().decodes);
  if (ok) {
    ASSERT_EQ(got.width, pic.width);
    ASSERT_EQ(got.height, pic.height);
    EXPECT_EQ(got.pixels, palette_pixels(pic));
  } else {
    EXPECT_TRUE(got.empty());
    EXPECT_TRUE(got.pixels.empty());
  }
}

INSTANTIATE_TEST_SUITE_P(Png, PngDamageTest, ::testing::ValuesIn(kDamageCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PngNotPng, RefusedWithEmptySurface) {
  const std::vector<uint8_t> png = write_png(pattern_picture(2, 2));
  const std::vector<std::vector<uint8_t>> inputs = {
      {},
      prefix(png, 7),
      {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F', 0},
      {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& bytes : inputs) {
    Surface got = leftover_surface();
    EXPECT_FALSE(decode(bytes, &got)) << bytes.size() << " bytes";
    EXPECT_TRUE(got.pixels.empty());
    EXPECT_EQ(got.width, 0);
  }
  Surface got = leftover_surface();
  // A null pointer is passed explicitly, since `data()` of the empty vector above may or may not
  // be null.
  EXPECT_FALSE(decode_png(nullptr, 0, &got));
  EXPECT_TRUE(got.pixels.empty());
}

// ---------------------------------------------------------------------------
// Size limits

struct SizeCase {
  // Unsigned, so that 0x80000000, which does not fit in an int, can be put into the header.
  uint32_t width;
  uint32_t height;
  bool accepted;
};
void PrintTo(const SizeCase& c, std::ostream* os) {
  *os << c.width << 'x' << c.height;
}

class PngSizeTest : public ::testing::TestWithParam<SizeCase> {};

TEST_P(PngSizeTest, HeaderSizeDecides) {
  // A 1x1 image whose IHDR claims another size: only the header decides, and
  // an accepted one keeps what little data there is.
  const std::vector<uint8_t> bytes =
      with_ihdr(write_png(pattern_picture(1, 1)), GetParam().width, GetParam().height);
  Surface got = leftover_surface();
  ASSERT_EQ(decode_quietly(bytes, &got), GetParam().accepted);
  if (!GetParam().accepted) {
    EXPECT_TRUE(got.pixels.empty());
    return;
  }
  ASSERT_EQ(got.width, static_cast<int>(GetParam().width));
  ASSERT_EQ(got.height, static_cast<int>(GetParam().height));
  // The data holds at most the first pixel; nothing else may be set.
  EXPECT_TRUE(
      std::all_of(got.pixels.begin() + 1, got.pixels.end(), [](uint32_t p) { return p == 0; }));
}

// The cases sit on both sides of two limits. A side may be 16384 but not 16385. The area may be
// 4096 * 4096 = 16777216 pixels, but 4097 * 4096 = 16781312 and 16384 * 1025 = 16793600 are
// refused, although their sides are allowed. The remaining ones are zero sides and values at or
// beyond the largest that PNG permits.
INSTANTIATE_TEST_SUITE_P(
    Png, PngSizeTest,
    ::testing::Values(SizeCase{16384, 1, true}, SizeCase{1, 16384, true}, SizeCase{16384, 2, true},
                      SizeCase{4096, 4096, true}, SizeCase{16384, 1025, false},
                      SizeCase{4097, 4096, false}, SizeCase{16385, 1, false},
                      SizeCase{1, 16385, false}, SizeCase{100000, 100000, false},
                      SizeCase{0x7FFFFFFF, 1, false}, SizeCase{0x80000000u, 1, false},
                      SizeCase{0, 1, false}, SizeCase{1, 0, false}),
    [](const auto& info) {
      return std::to_string(info.param.width) + "x" + std::to_string(info.param.height);
    });

TEST(PngSize, LargestSidesDecodeEveryPixel) {
  for (const auto& [width, height] : {std::pair{16384, 1}, std::pair{1, 16384}}) {
    SCOPED_TRACE(std::to_string(width) + "x" + std::to_string(height));
    // With a side of 1 some Adam7 passes hold no pixels: 2, 4 and 6 when the image is one pixel
    // wide, 3, 5 and 7 when it is one pixel high. The decoder has to get through these and still
    // fill every pixel.
    for (bool interlaced : {false, true}) {
      PngPicture pic = pattern_picture(width, height);
      pic.interlaced = interlaced;
      Surface got;
      ASSERT_TRUE(decode(write_png(pic), &got));
      ASSERT_EQ(got.width, width);
      ASSERT_EQ(got.height, height);
      EXPECT_EQ(got.pixels, pattern_pixels(width, height)) << "interlaced " << interlaced;
    }
  }
}

}  // namespace
}  // namespace plimko
