// Writes small JPEGs of every kind the decoder meets into a directory, as
// fuzzing seeds: baseline, progressive and arithmetic coding; every common
// subsampling, partial MCUs at the edges; restart markers by rows and by MCU
// counts; greyscale, RGB, CMYK and YCCK; optimised tables, 16-bit
// quantisation tables, input smoothing; multi-scan sequential files and hand
// made progressive scripts; comment and application segments. Made here with
// libjpeg's compressor because the fuzz runs must not depend on an image tool
// being installed.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "jpeg_writer.h"

namespace {

struct Seed {
  const char* name;
  int width = 16, height = 16, components = 3;
  J_COLOR_SPACE in_space = JCS_RGB, file_space = JCS_UNKNOWN;  // JCS_UNKNOWN: libjpeg's default
  int h_samp = 2, v_samp = 2;                                  // of the first component; others 1x1
  bool progressive = false, arithmetic = false, optimise = false;
  bool adobe = false;
  int restart_rows = 0, restart_mcus = 0;
  int smoothing = 0;
  int quality = 75;
  bool baseline_tables = true;
  std::vector<jpeg_scan_info> scans = {};  // empty: libjpeg's own
  bool extra_segments = false;             // COM, APP1 and APP2 after SOI
};

// One scan of components `c` (up to three, -1 for none) over coefficients
// ss..se, at successive approximation bits ah/al.
jpeg_scan_info scan(int c0, int c1, int c2, int ss, int se, int ah, int al) {
  jpeg_scan_info s{};
  s.comps_in_scan = 1 + (c1 >= 0) + (c2 >= 0);
  s.component_index[0] = c0;
  s.component_index[1] = c1;
  s.component_index[2] = c2;
  s.Ss = ss;
  s.Se = se;
  s.Ah = ah;
  s.Al = al;
  return s;
}

const Seed kSeeds[] = {
    // Sampling: 4:2:0, 4:4:4, 4:2:2, 4:1:1, 4:4:0, and sides that leave part MCUs.
    {.name = "baseline-420"},
    {.name = "baseline-444-odd", .width = 17, .height = 9, .h_samp = 1, .v_samp = 1},
    {.name = "baseline-422", .width = 24, .height = 8, .h_samp = 2, .v_samp = 1, .optimise = true},
    {.name = "baseline-411", .width = 32, .height = 16, .h_samp = 4, .v_samp = 1},
    {.name = "baseline-411-odd", .width = 37, .height = 9, .h_samp = 4, .v_samp = 1},
    {.name = "baseline-440", .h_samp = 1, .v_samp = 2},
    {.name = "baseline-420-odd", .width = 33, .height = 17},
    {.name = "baseline-444-optimised", .h_samp = 1, .v_samp = 1, .optimise = true},
    {.name = "one-pixel", .width = 1, .height = 1},
    {.name = "larger-420", .width = 64, .height = 48},
    // Colour spaces.
    {.name = "grey",
     .width = 8,
     .height = 8,
     .components = 1,
     .in_space = JCS_GRAYSCALE,
     .h_samp = 1,
     .v_samp = 1},
    {.name = "rgb-colour-space",
     .width = 16,
     .height = 8,
     .file_space = JCS_RGB,
     .h_samp = 1,
     .v_samp = 1},
    {.name = "rgb-adobe",
     .width = 16,
     .height = 8,
     .file_space = JCS_RGB,
     .h_samp = 1,
     .v_samp = 1,
     .adobe = true},
    {.name = "cmyk-adobe",
     .width = 16,
     .height = 8,
     .components = 4,
     .in_space = JCS_CMYK,
     .file_space = JCS_CMYK,
     .h_samp = 1,
     .v_samp = 1,
     .adobe = true},
    {.name = "cmyk-plain",
     .width = 8,
     .height = 8,
     .components = 4,
     .in_space = JCS_CMYK,
     .file_space = JCS_CMYK,
     .h_samp = 1,
     .v_samp = 1},
    {.name = "ycck", .components = 4, .in_space = JCS_CMYK, .file_space = JCS_YCCK, .adobe = true},
    // Progressive: libjpeg's script for each colour space and sampling.
    {.name = "progressive", .width = 24, .height = 16, .progressive = true},
    {.name = "progressive-grey",
     .components = 1,
     .in_space = JCS_GRAYSCALE,
     .h_samp = 1,
     .v_samp = 1,
     .progressive = true},
    {.name = "progressive-411",
     .width = 32,
     .height = 8,
     .h_samp = 4,
     .v_samp = 1,
     .progressive = true},
    {.name = "progressive-cmyk",
     .width = 16,
     .height = 8,
     .components = 4,
     .in_space = JCS_CMYK,
     .file_space = JCS_CMYK,
     .h_samp = 1,
     .v_samp = 1,
     .progressive = true,
     .adobe = true},
    {.name = "progressive-restarts",
     .width = 32,
     .height = 16,
     .progressive = true,
     .restart_mcus = 2},
    // Hand-made scripts: spectral selection only; and several scans of one
    // sequential (not progressive) file, a component each.
    {.name = "progressive-spectral",
     .h_samp = 1,
     .v_samp = 1,
     .scans = {scan(0, 1, 2, 0, 0, 0, 0), scan(0, -1, -1, 1, 9, 0, 0),
               scan(0, -1, -1, 10, 63, 0, 0), scan(1, -1, -1, 1, 63, 0, 0),
               scan(2, -1, -1, 1, 63, 0, 0)}},
    {.name = "progressive-refinement",
     .components = 1,
     .in_space = JCS_GRAYSCALE,
     .h_samp = 1,
     .v_samp = 1,
     .scans = {scan(0, -1, -1, 0, 0, 0, 2), scan(0, -1, -1, 0, 0, 2, 1),
               scan(0, -1, -1, 0, 0, 1, 0), scan(0, -1, -1, 1, 63, 0, 3),
               scan(0, -1, -1, 1, 63, 3, 2), scan(0, -1, -1, 1, 63, 2, 1),
               scan(0, -1, -1, 1, 63, 1, 0)}},
    {.name = "sequential-scan-per-component",
     .scans = {scan(0, -1, -1, 0, 63, 0, 0), scan(1, -1, -1, 0, 63, 0, 0),
               scan(2, -1, -1, 0, 63, 0, 0)}},
    // Arithmetic coding, sequential and progressive.
    {.name = "arithmetic", .arithmetic = true},
    {.name = "arithmetic-progressive",
     .h_samp = 1,
     .v_samp = 1,
     .progressive = true,
     .arithmetic = true},
    {.name = "arithmetic-grey",
     .components = 1,
     .in_space = JCS_GRAYSCALE,
     .h_samp = 1,
     .v_samp = 1,
     .arithmetic = true},
    {.name = "arithmetic-411",
     .width = 32,
     .height = 8,
     .h_samp = 4,
     .v_samp = 1,
     .arithmetic = true},
    {.name = "arithmetic-cmyk",
     .width = 8,
     .height = 8,
     .components = 4,
     .in_space = JCS_CMYK,
     .file_space = JCS_CMYK,
     .h_samp = 1,
     .v_samp = 1,
     .arithmetic = true,
     .adobe = true},
    {.name = "arithmetic-restarts",
     .width = 32,
     .height = 16,
     .arithmetic = true,
     .restart_mcus = 3},
    {.name = "arithmetic-progressive-restarts",
     .width = 24,
     .height = 16,
     .progressive = true,
     .arithmetic = true,
     .restart_mcus = 1},
    // Restart markers every MCU row, and every few MCUs (mid-row).
    {.name = "restarts", .width = 32, .height = 32, .restart_rows = 1},
    {.name = "restarts-every-3-mcus", .width = 40, .height = 24, .restart_mcus = 3},
    {.name = "restarts-every-mcu-grey",
     .components = 1,
     .in_space = JCS_GRAYSCALE,
     .h_samp = 1,
     .v_samp = 1,
     .restart_mcus = 1},
    // Tables and encoder options.
    {.name = "quality-5-16-bit-tables", .quality = 5, .baseline_tables = false},
    {.name = "quality-100", .h_samp = 1, .v_samp = 1, .quality = 100},
    {.name = "smoothed", .width = 24, .height = 24, .smoothing = 50},
    {.name = "comment-and-app-segments", .extra_segments = true},
};

// Smooth ramps with channels that differ, so the seeds carry real detail.
std::vector<uint8_t> samples_for(const Seed& s) {
  std::vector<uint8_t> out;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      for (int c = 0; c < s.components; ++c)
        out.push_back(static_cast<uint8_t>((x * 37 + y * 23 + c * 71) % 256));
  return out;
}

// A comment, an Exif and an ICC profile segment right after SOI, the first
// behind fill bytes, all of them for the decoder to skip.
void add_segments(std::vector<uint8_t>* jpeg) {
  const auto segment = [](uint8_t marker, const std::string& body) {
    std::vector<uint8_t> out = {0xFF, marker, static_cast<uint8_t>((body.size() + 2) >> 8),
                                static_cast<uint8_t>(body.size() + 2)};
    out.insert(out.end(), body.begin(), body.end());
    return out;
  };
  std::vector<uint8_t> extra = {0xFF, 0xFF};
  for (const auto& s :
       {segment(0xFE, "fuzz seed"), segment(0xE1, std::string("Exif\0\0MM\0*\0\0\0\x08\0\0", 16)),
        segment(0xE2, std::string("ICC_PROFILE\0\x01\x01\0\0\0\0", 18))})
    extra.insert(extra.end(), s.begin(), s.end());
  jpeg->insert(jpeg->begin() + 2, extra.begin(), extra.end());
}

std::vector<uint8_t> encode(const Seed& s) {
  plimko::testing::JpegEncoding enc;
  enc.width = s.width;
  enc.height = s.height;
  enc.components = s.components;
  enc.in_space = s.in_space;
  enc.file_space = s.file_space;
  enc.quality = s.quality;
  enc.baseline_tables = s.baseline_tables;
  enc.h_samp = s.h_samp;
  enc.v_samp = s.v_samp;
  enc.progressive = s.progressive;
  enc.arithmetic = s.arithmetic;
  enc.optimise = s.optimise;
  enc.adobe_marker = s.adobe ? 1 : 0;
  enc.restart_rows = s.restart_rows;
  enc.restart_mcus = s.restart_mcus;
  enc.smoothing = s.smoothing;
  enc.scans = s.scans;
  std::vector<uint8_t> bytes = plimko::testing::encode_jpeg(enc, samples_for(s).data());
  if (s.extra_segments && !bytes.empty()) add_segments(&bytes);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  int failures = 0;
  for (const Seed& s : kSeeds) {
    const std::vector<uint8_t> bytes = encode(s);
    const std::string path = std::string(argv[1]) + "/" + s.name + ".jpg";
    std::FILE* f = bytes.empty() ? nullptr : std::fopen(path.c_str(), "wb");
    if (!f || std::fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size()) {
      std::fprintf(stderr, "make_jpeg_seeds: cannot make %s\n", path.c_str());
      ++failures;
    }
    if (f) std::fclose(f);
  }
  return failures == 0 ? 0 : 1;
}
