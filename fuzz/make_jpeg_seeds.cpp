// Writes small JPEGs of every kind the decoder meets (baseline, progressive,
// arithmetic, restart markers, subsampling, greyscale, RGB, CMYK, YCCK) into
// a directory, as fuzzing seeds. Made here with libjpeg's compressor because
// the fuzz runs must not depend on an image tool being installed.
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

// clang-format off
#include <cstdio>  // jpeglib.h needs size_t and FILE declared before it
#include <jpeglib.h>
// clang-format on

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

struct Writer {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  jmp_buf jump;
  unsigned char* buffer;
  unsigned long size;
};

void on_error(j_common_ptr cinfo) {
  std::longjmp(static_cast<Writer*>(cinfo->client_data)->jump, 1);
}

// Smooth ramps with channels that differ, so the seeds carry real detail.
std::vector<JSAMPLE> samples_for(const Seed& s) {
  std::vector<JSAMPLE> out;
  for (int y = 0; y < s.height; ++y)
    for (int x = 0; x < s.width; ++x)
      for (int c = 0; c < s.components; ++c)
        out.push_back(static_cast<JSAMPLE>((x * 37 + y * 23 + c * 71) % 256));
  return out;
}

bool compress(Writer* w, const Seed& s, const std::vector<JSAMPLE>& samples) {
  j_compress_ptr cinfo = &w->cinfo;
  cinfo->err = jpeg_std_error(&w->errors);
  w->errors.error_exit = on_error;
  cinfo->client_data = w;
  if (setjmp(w->jump)) return false;
  jpeg_create_compress(cinfo);
  jpeg_mem_dest(cinfo, &w->buffer, &w->size);
  cinfo->image_width = s.width;
  cinfo->image_height = s.height;
  cinfo->input_components = s.components;
  cinfo->in_color_space = s.in_space;
  jpeg_set_defaults(cinfo);
  if (s.file_space != JCS_UNKNOWN) jpeg_set_colorspace(cinfo, s.file_space);
  jpeg_set_quality(cinfo, 75, TRUE);
  cinfo->comp_info[0].h_samp_factor = s.h_samp;
  cinfo->comp_info[0].v_samp_factor = s.v_samp;
  for (int c = 1; c < cinfo->num_components; ++c)
    cinfo->comp_info[c].h_samp_factor = cinfo->comp_info[c].v_samp_factor = 1;
  if (s.progressive) jpeg_simple_progression(cinfo);
  cinfo->arith_code = s.arithmetic ? TRUE : FALSE;
  cinfo->optimize_coding = s.optimise ? TRUE : FALSE;
  cinfo->restart_in_rows = s.restart_rows;
  cinfo->write_Adobe_marker = s.adobe ? TRUE : FALSE;
  jpeg_start_compress(cinfo, TRUE);
  const size_t stride = static_cast<size_t>(s.width) * s.components;
  while (cinfo->next_scanline < cinfo->image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() + cinfo->next_scanline * stride);
    jpeg_write_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_compress(cinfo);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s DIRECTORY\n", argv[0]);
    return 2;
  }
  int failures = 0;
  for (const Seed& s : kSeeds) {
    Writer w{};
    const bool ok = compress(&w, s, samples_for(s));
    const std::string path = std::string(argv[1]) + "/" + s.name + ".jpg";
    std::FILE* f = ok ? std::fopen(path.c_str(), "wb") : nullptr;
    if (!f || std::fwrite(w.buffer, 1, w.size, f) != w.size) {
      std::fprintf(stderr, "make_jpeg_seeds: cannot make %s\n", path.c_str());
      ++failures;
    }
    if (f) std::fclose(f);
    jpeg_destroy_compress(&w.cinfo);
    std::free(w.buffer);
  }
  return failures == 0 ? 0 : 1;
}
