// Writes small JPEGs of every kind the decoder meets (baseline, progressive,
// arithmetic, restart markers, subsampling, greyscale, RGB, CMYK, YCCK) into
// a directory, as fuzzing seeds. Made here with libjpeg's compressor because
// the fuzz runs must not depend on an image tool being installed.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "jpeg_writer.h"

namespace {

struct Seed {
  const char* name;
  int width, height, components;
  J_COLOR_SPACE in_space, file_space;  // JCS_UNKNOWN: libjpeg's default
  int h_samp, v_samp;                  // of the first component; others 1x1
  bool progressive, arithmetic, optimise, adobe;
  int restart_rows;
};

const Seed kSeeds[] = {
    {"baseline-420", 16, 16, 3, JCS_RGB, JCS_UNKNOWN, 2, 2, false, false, false, false, 0},
    {"baseline-444-odd", 17, 9, 3, JCS_RGB, JCS_UNKNOWN, 1, 1, false, false, false, false, 0},
    {"baseline-422", 24, 8, 3, JCS_RGB, JCS_UNKNOWN, 2, 1, false, false, true, false, 0},
    {"one-pixel", 1, 1, 3, JCS_RGB, JCS_UNKNOWN, 2, 2, false, false, false, false, 0},
    {"grey", 8, 8, 1, JCS_GRAYSCALE, JCS_UNKNOWN, 1, 1, false, false, false, false, 0},
    {"progressive", 24, 16, 3, JCS_RGB, JCS_UNKNOWN, 2, 2, true, false, false, false, 0},
    {"progressive-grey", 16, 16, 1, JCS_GRAYSCALE, JCS_UNKNOWN, 1, 1, true, false, false, false, 0},
    {"arithmetic", 16, 16, 3, JCS_RGB, JCS_UNKNOWN, 2, 2, false, true, false, false, 0},
    {"arithmetic-progressive", 16, 16, 3, JCS_RGB, JCS_UNKNOWN, 1, 1, true, true, false, false, 0},
    {"restarts", 32, 32, 3, JCS_RGB, JCS_UNKNOWN, 2, 2, false, false, false, false, 1},
    {"rgb-colour-space", 16, 8, 3, JCS_RGB, JCS_RGB, 1, 1, false, false, false, false, 0},
    {"cmyk-adobe", 16, 8, 4, JCS_CMYK, JCS_CMYK, 1, 1, false, false, false, true, 0},
    {"cmyk-plain", 8, 8, 4, JCS_CMYK, JCS_CMYK, 1, 1, false, false, false, false, 0},
    {"ycck", 16, 16, 4, JCS_CMYK, JCS_YCCK, 2, 2, false, false, false, true, 0},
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

std::vector<uint8_t> encode(const Seed& s) {
  plimko::testing::JpegEncoding enc;
  enc.width = s.width;
  enc.height = s.height;
  enc.components = s.components;
  enc.in_space = s.in_space;
  enc.file_space = s.file_space;
  enc.quality = 75;
  enc.h_samp = s.h_samp;
  enc.v_samp = s.v_samp;
  enc.progressive = s.progressive;
  enc.arithmetic = s.arithmetic;
  enc.optimise = s.optimise;
  enc.adobe_marker = s.adobe ? 1 : 0;
  enc.restart_rows = s.restart_rows;
  return plimko::testing::encode_jpeg(enc, samples_for(s).data());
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
