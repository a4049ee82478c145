// The one JPEG writer of the tests, the fuzz seeds and the benchmarks:
// libjpeg's compressor into memory, with the choices those files need.
#pragma once

#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <vector>

// clang-format off
#include <cstdio>  // jpeglib.h needs size_t and FILE declared before it
#include <jpeglib.h>
// clang-format on

namespace plimko::testing {

struct JpegEncoding {
  int width = 32;
  int height = 32;
  int components = 3;
  J_COLOR_SPACE in_space = JCS_RGB;
  J_COLOR_SPACE file_space = JCS_UNKNOWN;  // libjpeg's default for in_space when unknown
  int quality = 95;
  // False lets a low quality write 16-bit quantisation tables.
  bool baseline_tables = true;
  // Sampling of the first component, the others 1x1; 0 keeps libjpeg's
  // defaults (4:2:0 for colour).
  int h_samp = 1;
  int v_samp = 1;
  bool progressive = false;
  bool arithmetic = false;
  bool optimise = false;
  // The Adobe marker: 1 written, 0 left out, -1 libjpeg's choice (written for
  // RGB, CMYK and YCCK files).
  int adobe_marker = -1;
  int restart_rows = 0;
  int restart_mcus = 0;               // a restart interval in MCUs, used when restart_rows is 0
  int smoothing = 0;                  // libjpeg's input smoothing, 0 to 100
  std::vector<jpeg_scan_info> scans;  // empty: libjpeg's own
};

namespace jpeg_writer_detail {

struct Writer {
  jpeg_compress_struct cinfo;
  jpeg_error_mgr errors;
  std::jmp_buf jump;
  unsigned char* buffer;
  unsigned long size;
};

inline void on_error(j_common_ptr cinfo) {
  std::longjmp(static_cast<Writer*>(cinfo->client_data)->jump, 1);
}

// No C++ object lives across the setjmp: an error longjmps straight back.
inline bool compress(Writer* w, const JpegEncoding& enc, const uint8_t* samples) {
  j_compress_ptr cinfo = &w->cinfo;
  cinfo->err = jpeg_std_error(&w->errors);
  w->errors.error_exit = on_error;
  w->errors.output_message = [](j_common_ptr) {};  // notes such as "tables too coarse for baseline"
  cinfo->client_data = w;
  if (setjmp(w->jump)) return false;
  jpeg_create_compress(cinfo);
  jpeg_mem_dest(cinfo, &w->buffer, &w->size);
  cinfo->image_width = enc.width;
  cinfo->image_height = enc.height;
  cinfo->input_components = enc.components;
  cinfo->in_color_space = enc.in_space;
  jpeg_set_defaults(cinfo);
  if (enc.file_space != JCS_UNKNOWN) jpeg_set_colorspace(cinfo, enc.file_space);
  jpeg_set_quality(cinfo, enc.quality, enc.baseline_tables ? TRUE : FALSE);
  if (enc.h_samp > 0 && enc.v_samp > 0) {
    cinfo->comp_info[0].h_samp_factor = enc.h_samp;
    cinfo->comp_info[0].v_samp_factor = enc.v_samp;
    for (int c = 1; c < cinfo->num_components; ++c)
      cinfo->comp_info[c].h_samp_factor = cinfo->comp_info[c].v_samp_factor = 1;
  }
  if (enc.progressive) jpeg_simple_progression(cinfo);
  if (!enc.scans.empty()) {
    cinfo->scan_info = enc.scans.data();
    cinfo->num_scans = static_cast<int>(enc.scans.size());
  }
  cinfo->arith_code = enc.arithmetic ? TRUE : FALSE;
  cinfo->optimize_coding = enc.optimise ? TRUE : FALSE;
  cinfo->restart_in_rows = enc.restart_rows;
  cinfo->restart_interval = static_cast<unsigned>(enc.restart_mcus);
  cinfo->smoothing_factor = enc.smoothing;
  if (enc.adobe_marker >= 0) cinfo->write_Adobe_marker = enc.adobe_marker ? TRUE : FALSE;
  jpeg_start_compress(cinfo, TRUE);
  const size_t stride = static_cast<size_t>(enc.width) * enc.components;
  while (cinfo->next_scanline < cinfo->image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(samples + cinfo->next_scanline * stride);
    jpeg_write_scanlines(cinfo, &row, 1);
  }
  jpeg_finish_compress(cinfo);
  return true;
}

}  // namespace jpeg_writer_detail

// The file's bytes for width x height pixels of `components` samples each,
// rows from the top; empty when libjpeg refuses the encoding.
inline std::vector<uint8_t> encode_jpeg(const JpegEncoding& enc, const uint8_t* samples) {
  jpeg_writer_detail::Writer w{};
  const bool ok = jpeg_writer_detail::compress(&w, enc, samples);
  std::vector<uint8_t> out;
  if (ok) out.assign(w.buffer, w.buffer + w.size);
  jpeg_destroy_compress(&w.cinfo);
  std::free(w.buffer);
  return out;
}

}  // namespace plimko::testing
