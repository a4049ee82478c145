// Damaged, hostile and impossible image files: with any of them as either
// image the program starts, draws its frames, follows the mouse and ends on a
// click with status 0, printing nothing. Two kinds per run keep the number of
// runs small.
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <climits>
#include <fstream>
#include <random>

#include "program_on_x.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;

void write_bytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream file(path, std::ios::binary);
  file.write(reinterpret_cast<const char*>(bytes.data()),
             static_cast<std::streamsize>(bytes.size()));
  if (!file) throw std::runtime_error("cannot write " + path.string());
}

void put_be32(std::vector<uint8_t>& out, uint32_t v) {
  for (int shift : {24, 16, 8, 0}) out.push_back(static_cast<uint8_t>(v >> shift));
}

uint32_t crc32(const uint8_t* data, size_t size) {
  uint32_t crc = 0xFFFFFFFFu;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void put_chunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
  put_be32(out, static_cast<uint32_t>(body.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  put_be32(out, crc32(out.data() + start, out.size() - start));
}

// An 8-bit RGB PNG declaring width x height, holding `image`'s rows (if any)
// in stored deflate blocks, so no compressor is needed.
std::vector<uint8_t> png_file(uint32_t width, uint32_t height, const Image* image) {
  std::vector<uint8_t> raw;
  if (image) {
    for (int y = 0; y < image->height; ++y) {
      raw.push_back(0);  // no filter
      for (int x = 0; x < image->width; ++x)
        for (int shift : {16, 8, 0}) raw.push_back(static_cast<uint8_t>(image->at(x, y) >> shift));
    }
  }
  std::vector<uint8_t> zlib = {0x78, 0x01};
  size_t at = 0;
  do {
    const size_t n = std::min<size_t>(raw.size() - at, 65535);
    zlib.push_back(at + n == raw.size() ? 1 : 0);
    for (uint32_t v : {static_cast<uint32_t>(n), static_cast<uint32_t>(~n & 0xFFFF)}) {
      zlib.push_back(static_cast<uint8_t>(v));
      zlib.push_back(static_cast<uint8_t>(v >> 8));
    }
    zlib.insert(zlib.end(), raw.begin() + static_cast<long>(at),
                raw.begin() + static_cast<long>(at + n));
    at += n;
  } while (at < raw.size());
  uint32_t a = 1, b = 0;
  for (uint8_t byte : raw) {
    a = (a + byte) % 65521;
    b = (b + a) % 65521;
  }
  put_be32(zlib, (b << 16) | a);

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> header;
  put_be32(header, width);
  put_be32(header, height);
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, not interlaced
  put_chunk(out, "IHDR", header);
  put_chunk(out, "IDAT", zlib);
  put_chunk(out, "IEND", {});
  return out;
}

// A BMP header for a 24-bit image of the given size, with a few pixel bytes.
std::vector<uint8_t> bmp_header(int32_t width, int32_t height) {
  std::vector<uint8_t> out = {'B', 'M'};
  auto put32 = [&](uint32_t v) {
    for (int shift : {0, 8, 16, 24}) out.push_back(static_cast<uint8_t>(v >> shift));
  };
  put32(54 + 16);
  put32(0);
  put32(54);
  put32(40);
  put32(static_cast<uint32_t>(width));
  put32(static_cast<uint32_t>(height));
  out.insert(out.end(), {1, 0, 24, 0});
  for (int i = 0; i < 6; ++i) put32(0);
  out.insert(out.end(), 16, 0x7F);
  return out;
}

// The first 300 of 438 bytes of a 48x48 greyscale JPEG made with libjpeg: the
// headers whole, the scan cut off part-way.
const std::vector<uint8_t> kCutJpeg = {
    0xff, 0xd8, 0xff, 0xdb, 0x00, 0x43, 0x00, 0x10, 0x0b, 0x0c, 0x0e, 0x0c, 0x0a, 0x10, 0x0e, 0x0d,
    0x0e, 0x12, 0x11, 0x10, 0x13, 0x18, 0x28, 0x1a, 0x18, 0x16, 0x16, 0x18, 0x31, 0x23, 0x25, 0x1d,
    0x28, 0x3a, 0x33, 0x3d, 0x3c, 0x39, 0x33, 0x38, 0x37, 0x40, 0x48, 0x5c, 0x4e, 0x40, 0x44, 0x57,
    0x45, 0x37, 0x38, 0x50, 0x6d, 0x51, 0x57, 0x5f, 0x62, 0x67, 0x68, 0x67, 0x3e, 0x4d, 0x71, 0x79,
    0x70, 0x64, 0x78, 0x5c, 0x65, 0x67, 0x63, 0xff, 0xc0, 0x00, 0x0b, 0x08, 0x00, 0x30, 0x00, 0x30,
    0x01, 0x01, 0x11, 0x00, 0xff, 0xc4, 0x00, 0x18, 0x00, 0x01, 0x01, 0x01, 0x01, 0x01, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x05, 0x06, 0x07, 0x04, 0x03, 0xff, 0xc4,
    0x00, 0x24, 0x10, 0x00, 0x01, 0x04, 0x02, 0x02, 0x01, 0x05, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x01, 0x00, 0x02, 0x03, 0x04, 0x11, 0x31, 0x05, 0x21, 0x41, 0x06, 0x12, 0x32,
    0x61, 0x71, 0x52, 0x72, 0xff, 0xda, 0x00, 0x08, 0x01, 0x01, 0x00, 0x00, 0x3f, 0x00, 0x8d, 0xaf,
    0x16, 0x92, 0x95, 0xe2, 0xd2, 0x52, 0xbc, 0x5a, 0x4a, 0x57, 0x8b, 0x49, 0x4a, 0xf1, 0x69, 0x25,
    0x18, 0x64, 0x51, 0xba, 0x49, 0x1c, 0xd6, 0x31, 0x80, 0xb9, 0xce, 0x71, 0xc0, 0x68, 0x1b, 0x24,
    0xac, 0xa6, 0xbc, 0x5a, 0x4a, 0x57, 0x8b, 0x49, 0x4a, 0xf1, 0x69, 0x29, 0x5e, 0x2d, 0x25, 0x2b,
    0xc5, 0xa5, 0x3f, 0xeb, 0xde, 0x65, 0xd4, 0xe9, 0xb3, 0x8a, 0xaf, 0xd4, 0xb6, 0x99, 0xee, 0x95,
    0xc0, 0x90, 0x5b, 0x1e, 0x74, 0x3f, 0xd6, 0x08, 0xfc, 0x07, 0xae, 0xd4, 0xdd, 0x78, 0xb4, 0x94,
    0xaf, 0x16, 0x92, 0x95, 0xe2, 0xd2, 0x52, 0xbc, 0x5a, 0x5d, 0x56, 0xed, 0xc1, 0xc5, 0xf1, 0xf2,
    0xdd, 0xb4, 0x5c, 0x22, 0x88, 0x64, 0xfb, 0x46, 0x49, 0xc9, 0xc0, 0x03, 0xf4, 0x90, 0x16, 0x4b,
    0x3d, 0x89, 0xb9, 0x1b, 0xd3, 0x5c, 0xb0, 0x73, 0x2c, 0xcf, 0x2e, 0x77, 0x67, 0x03, 0xe8, 0x67,
    0xc0, 0xd0, 0xfa, 0x0a, 0x82, 0xbc, 0x5a, 0x4a, 0x57, 0x8b, 0x49, 0x4a};

enum class Kind {
  kEmpty,
  kRandomBytes,
  kCutPng,
  kCutJpeg,
  kHugeBmp,
  kNegativeBmp,
  kHugePng,
  kDirectory,
  kUnreadable,
  kFifo,
  kDanglingSymlink,
  kDevice,
};

// Makes `path` the bad input of the given kind.
void make(Kind kind, const fs::path& path) {
  switch (kind) {
    case Kind::kEmpty:
      write_bytes(path, {});
      break;
    case Kind::kRandomBytes: {
      std::mt19937 rng(7);
      std::vector<uint8_t> bytes(4096);
      for (uint8_t& b : bytes) b = static_cast<uint8_t>(rng());
      write_bytes(path, bytes);
      break;
    }
    case Kind::kCutPng: {
      const Image sheet = test_sheet();
      std::vector<uint8_t> png = png_file(sheet.width, sheet.height, &sheet);
      png.resize(png.size() / 2);
      write_bytes(path, png);
      break;
    }
    case Kind::kCutJpeg:
      write_bytes(path, kCutJpeg);
      break;
    case Kind::kHugeBmp:
      write_bytes(path, bmp_header(100000, 100000));
      break;
    case Kind::kNegativeBmp:
      write_bytes(path, bmp_header(-320, INT_MIN));
      break;
    case Kind::kHugePng:
      write_bytes(path, png_file(100000, 100000, nullptr));
      break;
    case Kind::kDirectory:
      fs::create_directory(path);
      break;
    case Kind::kUnreadable:
      // Tests usually run as root, whom permissions do not stop: then the
      // image simply loads, and what is left to test is that nothing breaks.
      write_bmp(path, test_sheet());
      fs::permissions(path, fs::perms::none);
      break;
    case Kind::kFifo:
      // Nobody ever writes to it: opening or reading it blindly would block.
      if (::mkfifo(path.c_str(), 0644) != 0) throw std::runtime_error("mkfifo failed");
      break;
    case Kind::kDanglingSymlink:
      fs::create_symlink(path.parent_path() / "nowhere" / "none.png", path);
      break;
    case Kind::kDevice:
      // Endless zeros: reading it whole would never finish.
      fs::create_symlink("/dev/zero", path);
      break;
  }
}

struct Case {
  const char* name;
  Kind sheet, background;
  // The sheet keeps the rows before the damage, the rest pose among them.
  bool rest_pose_shows = false;
};

void PrintTo(const Case& c, std::ostream* os) {
  *os << c.name;
}

class BadImages : public ProgramOnX, public ::testing::WithParamInterface<Case> {};

TEST_P(BadImages, ProgramRunsAndAClickEndsIt) {
  make(GetParam().sheet, dir() / "plimko1.png");
  make(GetParam().background, dir() / "plimko pic.png");
  start();
  const Image first = settled_numbers();
  if (GetParam().rest_pose_shows) {
    const Image sheet = test_sheet();
    const Image scene = scene_picture(nullptr, &sheet);
    const Box hero{kHeroX, kHeroY, 23, 47};
    EXPECT_EQ(differences(first, scene, [&](int x, int y) { return !hero.contains(x, y); }), "");
  }
  move_mouse(40, 30);
  settled_dot(40, 30);
  click_and_expect_status_zero();
  EXPECT_EQ(program_stderr(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadImages,
    ::testing::Values(Case{"EmptyAndRandomBytes", Kind::kEmpty, Kind::kRandomBytes},
                      Case{"CutPngAndCutJpeg", Kind::kCutPng, Kind::kCutJpeg, true},
                      Case{"CutJpegAndCutPng", Kind::kCutJpeg, Kind::kCutPng},
                      Case{"HugeBmpAndHugePng", Kind::kHugeBmp, Kind::kHugePng},
                      Case{"NegativeBmpAndDirectory", Kind::kNegativeBmp, Kind::kDirectory},
                      Case{"FifoAndDanglingSymlink", Kind::kFifo, Kind::kDanglingSymlink},
                      Case{"DeviceAndUnreadable", Kind::kDevice, Kind::kUnreadable}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace e2e
