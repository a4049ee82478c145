// Writes the hostile image files of tests/data/adversarial/: small files that
// declare huge images, make a decoder repeat work, or inflate far beyond
// their size. tests/data/adversarial/README.md says what each one is for and
// what loading it must give.
//
//   make_adversarial_corpus OUTDIR
//
// The output is the same byte for byte on every run. JPEG headers without
// scan data are written here marker by marker (libjpeg's compressor refuses
// the scan scripts they need); files with real data come from libjpeg, and
// PNG data from zlib, fed a row at a time so that nothing near the declared
// size is ever held in memory.
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "jpeg_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

void put_be16(Bytes& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v >> 8));
  b.push_back(static_cast<uint8_t>(v));
}
void put_be32(Bytes& b, uint32_t v) {
  put_be16(b, v >> 16);
  put_be16(b, v & 0xFFFF);
}
void put_le(Bytes& b, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void append(Bytes& b, const Bytes& more) {
  b.insert(b.end(), more.begin(), more.end());
}

bool write_file(const std::string& path, const Bytes& bytes) {
  FILE* f = std::fopen(path.c_str(), "wb");
  if (f == nullptr) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// ---------------------------------------------------------------------------
// JPEG headers with scans that carry no data

constexpr uint8_t kBaseline = 0xC0, kProgressive = 0xC2, kArithmeticProgressive = 0xCA;

void jpeg_segment(Bytes& b, uint8_t marker, const Bytes& body) {
  b.push_back(0xFF);
  b.push_back(marker);
  put_be16(b, static_cast<uint32_t>(body.size() + 2));
  append(b, body);
}

struct Scan {
  std::vector<int> components;  // indexes into the frame's components
  int ss, se, ah, al;
};

// SOI, one quantisation table, the frame, Huffman tables when the coding
// needs them, a restart interval when asked, the scan headers one after the
// other with nothing between them, and EOI.
Bytes jpeg_without_data(uint8_t sof, int width, int height, int components, int restart,
                        const std::vector<Scan>& scans) {
  Bytes b = {0xFF, 0xD8};
  Bytes dqt = {0x00};
  dqt.insert(dqt.end(), 64, 1);
  jpeg_segment(b, 0xDB, dqt);

  Bytes frame = {8};
  put_be16(frame, static_cast<uint32_t>(height));
  put_be16(frame, static_cast<uint32_t>(width));
  frame.push_back(static_cast<uint8_t>(components));
  for (int c = 0; c < components; ++c) frame.insert(frame.end(), {uint8_t(c + 1), 0x11, 0x00});
  jpeg_segment(b, sof, frame);

  if (sof != kArithmeticProgressive) {
    // DC: the usual luminance table. AC: five short codes, enough to be valid.
    Bytes dht = {0x00, 0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
    for (uint8_t v = 0; v < 12; ++v) dht.push_back(v);
    dht.insert(dht.end(), {0x10, 0, 3, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    dht.insert(dht.end(), {0x00, 0x01, 0x11, 0xF0, 0x02});
    jpeg_segment(b, 0xC4, dht);
  }
  if (restart > 0) {
    Bytes dri;
    put_be16(dri, static_cast<uint32_t>(restart));
    jpeg_segment(b, 0xDD, dri);
  }
  for (const Scan& s : scans) {
    Bytes sos = {static_cast<uint8_t>(s.components.size())};
    for (int c : s.components) sos.insert(sos.end(), {uint8_t(c + 1), 0x00});
    sos.insert(sos.end(), {uint8_t(s.ss), uint8_t(s.se), uint8_t((s.ah << 4) | s.al)});
    jpeg_segment(b, 0xDA, sos);
  }
  b.insert(b.end(), {0xFF, 0xD9});
  return b;
}

// A DC scan of all three components, then `count` refinement scans of the
// whole AC band, taking the components in turn. After the first round the
// refinements repeat a bit already sent, which libjpeg only warns about: each
// one still walks every block of its component.
std::vector<Scan> refinement_scans(int count) {
  std::vector<Scan> scans = {{{0, 1, 2}, 0, 0, 0, 1}};
  for (int i = 0; i < count; ++i) scans.push_back({{i % 3}, 1, 63, 1, 0});
  return scans;
}

// A DC scan of all three components, then `count` refinement scans of one
// coefficient each: the most block visits for the least coefficient work.
std::vector<Scan> narrow_refinement_scans(int count) {
  std::vector<Scan> scans = {{{0, 1, 2}, 0, 0, 0, 1}};
  for (int i = 0; i < count; ++i) scans.push_back({{i % 3}, 1, 1, 1, 0});
  return scans;
}

// ---------------------------------------------------------------------------
// JPEG files with real data, from libjpeg

// A flat colour all over; width x height x 3 samples.
Bytes flat_jpeg(plimko::testing::JpegEncoding enc, uint8_t r, uint8_t g, uint8_t b) {
  std::vector<uint8_t> samples(static_cast<size_t>(enc.width) * enc.height * 3);
  for (size_t i = 0; i < samples.size(); i += 3) {
    samples[i] = r;
    samples[i + 1] = g;
    samples[i + 2] = b;
  }
  return plimko::testing::encode_jpeg(enc, samples.data());
}

// Where the first scan's entropy-coded data starts.
size_t first_scan_data(const Bytes& jpeg) {
  size_t pos = 2;
  while (pos + 4 <= jpeg.size() && jpeg[pos] == 0xFF) {
    const size_t length = (jpeg[pos + 2] << 8) | jpeg[pos + 3];
    if (jpeg[pos + 1] == 0xDA) return pos + 2 + length;
    pos += 2 + length;
  }
  return jpeg.size();
}

// ---------------------------------------------------------------------------
// PNG

void png_chunk(Bytes& b, const char* type, const Bytes& body) {
  put_be32(b, static_cast<uint32_t>(body.size()));
  const size_t start = b.size();
  b.insert(b.end(), type, type + 4);
  append(b, body);
  put_be32(b,
           static_cast<uint32_t>(crc32(0, b.data() + start, static_cast<uInt>(b.size() - start))));
}

Bytes png_header(int width, int height, int bit_depth, int colour_type, bool interlaced) {
  Bytes b = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  Bytes ihdr;
  put_be32(ihdr, static_cast<uint32_t>(width));
  put_be32(ihdr, static_cast<uint32_t>(height));
  ihdr.insert(ihdr.end(), {uint8_t(bit_depth), uint8_t(colour_type), 0, 0, uint8_t(interlaced)});
  png_chunk(b, "IHDR", ihdr);
  return b;
}

// zlib at its strongest, fed a piece at a time.
class Deflater {
 public:
  Deflater() { deflateInit(&z_, Z_BEST_COMPRESSION); }
  ~Deflater() { deflateEnd(&z_); }
  Deflater(const Deflater&) = delete;
  Deflater& operator=(const Deflater&) = delete;

  void add(const Bytes& data) { run(data, Z_NO_FLUSH); }
  Bytes finish() {
    run({}, Z_FINISH);
    return std::move(out_);
  }

 private:
  void run(const Bytes& data, int flush) {
    z_.next_in = const_cast<Bytef*>(data.data());
    z_.avail_in = static_cast<uInt>(data.size());
    uint8_t buffer[1 << 16];
    do {
      z_.next_out = buffer;
      z_.avail_out = sizeof buffer;
      deflate(&z_, flush);
      out_.insert(out_.end(), buffer, buffer + (sizeof buffer - z_.avail_out));
    } while (z_.avail_out == 0);
  }
  z_stream z_{};
  Bytes out_;
};

// A PNG of one colour all over. `pixel` is one pixel's bytes as the file
// stores them, whole bytes (8 bits per sample or more). Each row of each
// pass is filtered so that it holds only zeros after the first pixel of the
// first row: Sub on the first row of a pass, Up on the rest, and so the data
// deflates about a thousand to one.
Bytes flat_png(int width, int height, int bit_depth, int colour_type, bool interlaced,
               const Bytes& pixel) {
  Bytes b = png_header(width, height, bit_depth, colour_type, interlaced);
  struct Pass {
    int x0, y0, dx, dy;
  };
  const std::vector<Pass> passes =
      interlaced ? std::vector<Pass>{{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                     {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}}
                 : std::vector<Pass>{{0, 0, 1, 1}};
  Deflater z;
  for (const Pass& p : passes) {
    const int columns = width > p.x0 ? (width - p.x0 + p.dx - 1) / p.dx : 0;
    const int rows = height > p.y0 ? (height - p.y0 + p.dy - 1) / p.dy : 0;
    if (columns == 0) continue;  // an empty pass has no rows at all
    for (int y = 0; y < rows; ++y) {
      Bytes row(1 + static_cast<size_t>(columns) * pixel.size(), 0);
      row[0] = y == 0 ? 1 : 2;
      if (y == 0) std::copy(pixel.begin(), pixel.end(), row.begin() + 1);
      z.add(row);
    }
  }
  png_chunk(b, "IDAT", z.finish());
  png_chunk(b, "IEND", {});
  return b;
}

// A 1-bit greyscale PNG whose every byte is `fill` (0 black, 0xFF white): the
// first row plain, the others Up, which makes them all zeros.
Bytes one_bit_png(int width, int height, uint8_t fill) {
  Bytes b = png_header(width, height, 1, 0, false);
  Deflater z;
  const size_t row_bytes = (static_cast<size_t>(width) + 7) / 8;
  for (int y = 0; y < height; ++y) {
    Bytes row(1 + row_bytes, 0);
    if (y == 0)
      std::fill(row.begin() + 1, row.end(), fill);
    else
      row[0] = 2;
    z.add(row);
  }
  png_chunk(b, "IDAT", z.finish());
  png_chunk(b, "IEND", {});
  return b;
}

// A small PNG with a zTXt chunk before its image data that inflates to
// `text_bytes` bytes of zeros.
Bytes png_with_text_bomb(size_t text_bytes) {
  const Bytes image = flat_png(16, 16, 8, 2, false, {0x20, 0x90, 0xE0});
  Bytes b(image.begin(), image.begin() + 8 + 25);  // signature and IHDR
  Bytes ztxt = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
  Deflater z;
  const Bytes zeros(1 << 20, 0);
  for (size_t done = 0; done < text_bytes; done += zeros.size()) z.add(zeros);
  append(ztxt, z.finish());
  png_chunk(b, "zTXt", ztxt);
  b.insert(b.end(), image.begin() + 8 + 25, image.end());
  return b;
}

// ---------------------------------------------------------------------------
// BMP

// The 14-byte file header and a 40-byte info header, then `palette` (BGRA
// entries), then `pixels`. The header's own sizes are those of the image
// declared, whatever follows.
Bytes bmp(int width, int height, int bpp, uint32_t compression, const Bytes& palette,
          const Bytes& pixels) {
  Bytes b = {'B', 'M'};
  const uint32_t offset = 54 + static_cast<uint32_t>(palette.size());
  put_le(b, offset + static_cast<uint32_t>(pixels.size()), 4);
  put_le(b, 0, 4);
  put_le(b, offset, 4);
  put_le(b, 40, 4);
  put_le(b, static_cast<uint32_t>(width), 4);
  put_le(b, static_cast<uint32_t>(height), 4);
  put_le(b, 1, 2);
  put_le(b, static_cast<uint32_t>(bpp), 2);
  put_le(b, compression, 4);
  put_le(b, static_cast<uint32_t>(pixels.size()), 4);
  put_le(b, 2835, 4);
  put_le(b, 2835, 4);
  put_le(b, static_cast<uint32_t>(palette.size() / 4), 4);
  put_le(b, 0, 4);
  append(b, palette);
  append(b, pixels);
  return b;
}

// RLE8 over a side x side image: from the bottom-left corner, delta escapes
// (at most 255 rows each) straight up to the top row, one run of palette
// entry 1 across that whole row, then end of bitmap.
Bytes rle8_jump_to_top(int side) {
  Bytes rle;
  for (int y = 0; y < side - 1;) {
    const int step = std::min(255, side - 1 - y);
    rle.insert(rle.end(), {0, 2, 0, uint8_t(step)});
    y += step;
  }
  for (int x = 0; x < side;) {
    const int run = std::min(255, side - x);
    rle.insert(rle.end(), {uint8_t(run), 1});
    x += run;
  }
  rle.insert(rle.end(), {0, 1});
  const Bytes palette = {0, 0, 0, 0, 0x30, 0xC0, 0xF0, 0};  // black, then 0xF0C030
  return bmp(side, side, 8, 1, palette, rle);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTDIR\n", argv[0]);
    return 2;
  }
  const std::string dir = argv[1];
  struct File {
    const char* name;
    Bytes bytes;
  };
  std::vector<File> files;

  // JPEG: headers and scan headers only.
  files.push_back(
      {"jpeg-arith-progressive-16384x16384-100-refinements.jpg",
       jpeg_without_data(kArithmeticProgressive, 16384, 16384, 3, 0, refinement_scans(100))});
  files.push_back({"jpeg-baseline-16384x16384-restart.jpg",
                   jpeg_without_data(kBaseline, 16384, 16384, 1, 1, {{{0}, 0, 63, 0, 0}})});
  files.push_back({"jpeg-progressive-16384x16384-100-refinements.jpg",
                   jpeg_without_data(kProgressive, 16384, 16384, 3, 0, refinement_scans(100))});
  files.push_back({"jpeg-progressive-16384x16384-101-refinements.jpg",
                   jpeg_without_data(kProgressive, 16384, 16384, 3, 0, refinement_scans(101))});
  files.push_back({"jpeg-progressive-4096x4096-1000-refinements.jpg",
                   jpeg_without_data(kProgressive, 4096, 4096, 3, 0, refinement_scans(1000))});
  // At 4096x4096 the decoder's work budget holds the first DC scan and 44
  // one-coefficient refinements, not 45.
  for (int count : {44, 45}) {
    files.push_back(
        {count == 44 ? "jpeg-progressive-4096x4096-44-narrow-refinements.jpg"
                     : "jpeg-progressive-4096x4096-45-narrow-refinements.jpg",
         jpeg_without_data(kProgressive, 4096, 4096, 3, 0, narrow_refinement_scans(count))});
    files.push_back({count == 44 ? "jpeg-arith-progressive-4096x4096-44-narrow-refinements.jpg"
                                 : "jpeg-arith-progressive-4096x4096-45-narrow-refinements.jpg",
                     jpeg_without_data(kArithmeticProgressive, 4096, 4096, 3, 0,
                                       narrow_refinement_scans(count))});
  }
  files.push_back(
      {"jpeg-arith-progressive-4096x4096-1000-refinements.jpg",
       jpeg_without_data(kArithmeticProgressive, 4096, 4096, 3, 0, refinement_scans(1000))});

  // JPEG with data: the largest image we take, written by libjpeg.
  plimko::testing::JpegEncoding enc;
  enc.width = enc.height = 4096;
  enc.quality = 90;
  enc.optimise = true;
  enc.h_samp = enc.v_samp = 0;  // 4:2:0
  Bytes cut = flat_jpeg(enc, 0x40, 0xA0, 0xD0);
  cut.resize(first_scan_data(cut) + 16 * 1024);  // a sixteen-kilobyte start of the data
  files.push_back({"jpeg-baseline-4096x4096-cut.jpg", cut});
  enc.h_samp = enc.v_samp = 1;  // 4:4:4: the most blocks an image can have
  enc.progressive = true;
  files.push_back({"jpeg-progressive-4096x4096-whole.jpg", flat_jpeg(enc, 0xD0, 0x60, 0x30)});

  // BMP.
  files.push_back({"bmp-16384x16384-no-data.bmp", bmp(16384, 16384, 24, 0, {}, {})});
  files.push_back({"bmp-4096x4096-no-data.bmp", bmp(4096, 4096, 24, 0, {}, {})});
  files.push_back({"bmp-rle8-4096x4096-jump-to-top.bmp", rle8_jump_to_top(4096)});

  // PNG.
  files.push_back({"png-1bit-16384x16384.png", one_bit_png(16384, 16, 0)});
  {
    // The header of a 16384x16384 image over the data of a 16384x16 one:
    // refused from the header, never inflated.
    Bytes& b = files.back().bytes;
    Bytes head = png_header(16384, 16384, 1, 0, false);
    std::copy(head.begin(), head.end(), b.begin());
  }
  files.push_back({"png-1bit-4096x4096-white.png", one_bit_png(4096, 4096, 0xFF)});
  files.push_back({"png-16bit-rgba-interlaced-4096x4096.png",
                   flat_png(4096, 4096, 16, 6, true, {0xC8, 0xC8, 0x64, 0x64, 0x20, 0x20, 0, 0})});
  Bytes idat_cut = flat_png(4096, 4096, 8, 2, false, {0x50, 0xB0, 0x30});
  idat_cut.resize(8 + 25 + 8 + (idat_cut.size() - 8 - 25 - 8 - 12 - 12) / 2);
  files.push_back({"png-4096x4096-idat-cut.png", idat_cut});
  files.push_back({"png-ztxt-bomb.png", png_with_text_bomb(size_t{64} << 20)});

  bool ok = true;
  for (const File& f : files) {
    if (f.bytes.empty() || !write_file(dir + "/" + f.name, f.bytes)) {
      std::fprintf(stderr, "%s: cannot write %s\n", argv[0], f.name);
      ok = false;
    }
  }
  return ok ? 0 : 1;
}
