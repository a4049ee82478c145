// JPEG through libjpeg. libjpeg's own error handler ends the process, so ours
// longjmps back instead; every call into libjpeg happens inside read_header,
// start_decoding or read_rows, which hold no C++ objects that need destroying.
#include <algorithm>
#include <csetjmp>
#include <new>
#include <vector>

// clang-format off
#include <cstdio>  // jpeglib.h needs size_t and FILE declared before it
#include <jpeglib.h>
#include <jerror.h>
// clang-format on

#include "core/images/decoders.h"
#include "core/images/jpeg_block_arrays.h"

namespace plimko {

bool is_jpeg(const uint8_t* data, size_t size) {
  return size >= 2 && data[0] == 0xFF && data[1] == 0xD8;
}

namespace {

// Every scan walks all the blocks of its components again, so a small file
// made of many scans can cost far more time than its size suggests: libjpeg
// goes through each block of a scan even when the scan holds no data, which
// for arithmetic coding is about 80 ns a block on our machine. The work of a
// scan is counted as blocks x (coefficients in its band + kVisitWork): the
// coefficients it refines, plus a fixed cost for visiting the block at all,
// as large as a whole band, because that visit is what a scan without data
// still pays. A file whose scans add up to more than kWorkBudget is refused:
// from its scan headers, read ahead before anything is decoded, or at the
// latest when libjpeg starts the scan that passes the budget.
//
// The budget is 8 passes of that measure over the largest image we take
// (2^24 pixels, three components at full resolution: 786432 blocks of 128
// units each). libjpeg's own progressive script (cjpeg -progressive and most
// encoders) needs 3.5 of them at that size, fewer with chroma subsampling;
// the budget allows more than twice that there, and is the same for every
// size, so a 4-megapixel image may use 32 passes and a small one thousands
// of scans. A file that spends it all on scans without data costs about
// 0.12 s to load with Huffman coding and about 0.24 s with arithmetic coding
// on a quiet machine (docs/performance.md, "Hostile files").
constexpr uint64_t kVisitWork = 64;
constexpr uint64_t kWorkBudget = 8 * (kMaxImagePixels / 64) * 3 * (DCTSIZE2 + kVisitWork);

uint64_t scan_work(uint64_t blocks, int first, int last, bool progressive) {
  // Sequential scans decode whole blocks whatever their band says.
  const int band = progressive ? last - first + 1 : DCTSIZE2;
  return blocks * (static_cast<uint64_t>(std::clamp(band, 1, DCTSIZE2)) + kVisitWork);
}

uint64_t blocks_of(const jpeg_component_info& c) {
  return static_cast<uint64_t>(c.width_in_blocks) * c.height_in_blocks;
}

// The work of the scan libjpeg has just read the header of.
uint64_t current_scan_work(j_decompress_ptr cinfo) {
  uint64_t blocks = 0;
  for (int i = 0; i < cinfo->comps_in_scan && i < MAX_COMPS_IN_SCAN; ++i)
    if (cinfo->cur_comp_info[i] != nullptr) blocks += blocks_of(*cinfo->cur_comp_info[i]);
  return scan_work(blocks, cinfo->Ss, cinfo->Se, cinfo->progressive_mode);
}

// The work of all the scans whose headers the file holds, read ahead of
// libjpeg by stepping over the markers and the scan data between them, so
// that a file over the budget is refused before any memory is spent on it.
// (libjpeg still counts each scan as it reads it: whatever this walk makes
// of a mangled file, the budget holds.)
uint64_t work_of_all_scans(j_decompress_ptr cinfo, const uint8_t* data, size_t size) {
  uint64_t work = 0;
  size_t pos = 2;
  while (pos + 4 <= size) {
    const uint8_t code = data[pos + 1];
    if (data[pos] != 0xFF || code == 0xFF) {
      ++pos;  // scan data, or a fill byte before a marker
      continue;
    }
    if (code == 0x00 || code == 0x01 || (code >= 0xD0 && code <= 0xD7)) {
      pos += 2;  // a stuffed 0xFF in scan data, TEM, or a restart marker: no length
      continue;
    }
    if (code == 0xD9) break;  // EOI
    const size_t length = (size_t{data[pos + 2]} << 8) | data[pos + 3];
    const size_t count = pos + 4 < size ? data[pos + 4] : 0;
    if (code == 0xDA && length == 6 + 2 * count && pos + 2 + length <= size) {
      uint64_t blocks = 0;
      for (size_t i = 0; i < count; ++i)
        for (int c = 0; c < cinfo->num_components; ++c)
          if (cinfo->comp_info[c].component_id == data[pos + 5 + 2 * i])
            blocks += blocks_of(cinfo->comp_info[c]);
      const size_t spectral = pos + 5 + 2 * count;
      work += scan_work(blocks, data[spectral], data[spectral + 1], cinfo->progressive_mode);
    }
    pos += 2 + length;
  }
  return work;
}

// libjpeg's working memory (a progressive image keeps all its coefficients)
// never needs to exceed the largest output surface we would allocate.
constexpr long kMaxLibjpegMemory = 1L << 30;

struct JpegJob {
  jpeg_decompress_struct cinfo;
  jpeg_error_mgr errors;
  jpeg_progress_mgr progress;
  jmp_buf jump;
  int scans_counted;  // scans whose work is in `work`
  uint64_t work;
  bool over_budget;
  // Where a single scan's data ended: the decoder needed data past an end
  // marker (the file's, or the one libjpeg puts where the input ends), or
  // the input itself ended, while block row input_end_row was decoded.
  bool data_missing;
  bool input_ended;
  JDIMENSION input_end_row;
  JpegBlockArrays block_arrays;
};

JpegJob* job_of(j_common_ptr cinfo) {
  return static_cast<JpegJob*>(cinfo->client_data);
}

}  // namespace

JpegBlockArrays* block_arrays_of(j_common_ptr cinfo) {
  return &job_of(cinfo)->block_arrays;
}

namespace {

void on_error(j_common_ptr cinfo) {
  std::longjmp(job_of(cinfo)->jump, 1);
}

// Damaged files are an expected input: libjpeg's warnings must not be printed.
void on_output_message(j_common_ptr) {}

// Counts warnings as libjpeg's own handler does, and notes the ones that say
// the data ran out: the rest of the image would be made up of nothing.
void on_message(j_common_ptr cinfo, int level) {
  if (level >= 0) return;  // trace messages
  cinfo->err->num_warnings++;
  if (!cinfo->is_decompressor) return;
  const j_decompress_ptr d = reinterpret_cast<j_decompress_ptr>(cinfo);
  JpegJob* job = job_of(cinfo);
  const int code = cinfo->err->msg_code;
  // The Huffman decoder warns once when a marker stops data it still needs
  // (and leaves the marker unread): if that is the end marker, nothing more
  // of the scan will come.
  if (code == JWRN_HIT_MARKER && d->unread_marker == JPEG_EOI) job->data_missing = true;
  // The input ran out. The decoder reads ahead, so the block row it was on
  // may still have had all its data (a file that lacks only its end
  // marker); the rows after it have none.
  if (code == JWRN_JPEG_EOF && !job->input_ended) {
    job->input_ended = true;
    job->input_end_row = d->input_iMCU_row;
  }
}

// libjpeg calls this before each piece of input it takes in (an iMCU row of
// a scan, or the markers up to the next scan), so a scan is counted after
// its header was read and before any of its blocks.
void on_progress(j_common_ptr common) {
  if (!common->is_decompressor) return;
  const j_decompress_ptr cinfo = reinterpret_cast<j_decompress_ptr>(common);
  JpegJob* job = job_of(common);
  if (cinfo->input_scan_number <= job->scans_counted) return;
  job->scans_counted = cinfo->input_scan_number;
  job->work += current_scan_work(cinfo);
  if (job->work > kWorkBudget) {
    job->over_budget = true;
    std::longjmp(job->jump, 1);
  }
}

// Creates the decompressor and reads the markers up to the first scan. False
// when libjpeg refuses them.
bool read_header(JpegJob* job, const uint8_t* data, size_t size) {
  j_decompress_ptr cinfo = &job->cinfo;
  cinfo->err = jpeg_std_error(&job->errors);
  job->errors.error_exit = on_error;
  job->errors.output_message = on_output_message;
  job->errors.emit_message = on_message;
  cinfo->client_data = job;
  if (setjmp(job->jump)) return false;

  jpeg_create_decompress(cinfo);  // keeps err and client_data
  job->progress.progress_monitor = on_progress;
  cinfo->progress = &job->progress;
  cinfo->mem->max_memory_to_use = kMaxLibjpegMemory;
  use_own_block_arrays(reinterpret_cast<j_common_ptr>(cinfo), &job->block_arrays);
  jpeg_mem_src(cinfo, data, static_cast<unsigned long>(size));
  return jpeg_read_header(cinfo, TRUE) == JPEG_HEADER_OK;
}

enum class StartResult { kStarted, kRefused, kDamaged };

StartResult start_decoding(JpegJob* job) {
  if (setjmp(job->jump)) {
    if (job->over_budget) return StartResult::kRefused;
    const int code = job->errors.msg_code;
    if (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE) return StartResult::kRefused;
    return StartResult::kDamaged;
  }
  // Progressive and multi-scan files are read whole here.
  jpeg_start_decompress(&job->cinfo);
  return StartResult::kStarted;
}

uint8_t cmyk_channel(unsigned ink, unsigned black, bool inverted) {
  // Adobe writes CMYK inverted (0 = full ink); everyone else writes it plain.
  if (!inverted) {
    ink = 255 - ink;
    black = 255 - black;
  }
  return static_cast<uint8_t>((ink * black + 127) / 255);
}

void to_pixels(const JSAMPLE* samples, int width, int components, bool adobe, uint32_t* pixels) {
  if (components == 4) {
    for (int x = 0; x < width; ++x) {
      const JSAMPLE* s = samples + 4 * x;
      pixels[x] = pack_rgb(cmyk_channel(s[0], s[3], adobe), cmyk_channel(s[1], s[3], adobe),
                           cmyk_channel(s[2], s[3], adobe));
    }
    return;
  }
  for (int x = 0; x < width; ++x) {
    const JSAMPLE* s = samples + 3 * x;
    pixels[x] = pack_rgb(s[0], s[1], s[2]);
  }
}

// Decodes scanlines into `out` until the image is done or libjpeg stops with
// an error; rows not reached stay black. A file that just ends early, or
// whose end marker comes before its data does, is not an error to libjpeg,
// which would go on making up flat grey rows for the rest: a single-scan
// file stops at the end of the block row where its data ended. libjpeg
// decodes a block row ahead of the rows it hands out where chroma is
// subsampled vertically (4:2:0), so there the rows stop at the end of the
// last block row whose data is complete. (A
// progressive file's scans were all read before the first row, so its rows
// are what the scans that arrived make of them.)
void read_rows(JpegJob* job, Surface* out, JSAMPLE* samples) {
  if (setjmp(job->jump)) return;
  j_decompress_ptr cinfo = &job->cinfo;
  const int components = cinfo->output_components;
  const bool adobe = cinfo->saw_Adobe_marker;
  const bool single_scan = !jpeg_has_multiple_scans(cinfo);
  const JDIMENSION block_rows = static_cast<JDIMENSION>(cinfo->max_v_samp_factor) * DCTSIZE;
  while (cinfo->output_scanline < cinfo->output_height) {
    const int y = static_cast<int>(cinfo->output_scanline);
    JSAMPROW row = samples;
    if (jpeg_read_scanlines(cinfo, &row, 1) != 1) return;  // no more input; not with memory
    to_pixels(samples, out->width, components, adobe, out->row(y));
    if (single_scan && cinfo->output_scanline % block_rows == 0 &&
        (job->data_missing ||
         (job->input_ended && cinfo->output_scanline / block_rows > job->input_end_row)))
      return;
  }
}

bool choose_output(j_decompress_ptr cinfo) {
  switch (cinfo->jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
      cinfo->out_color_space = JCS_RGB;
      return true;
    case JCS_CMYK:
    case JCS_YCCK:
      // libjpeg has no CMYK to RGB conversion; it gives CMYK and we convert.
      cinfo->out_color_space = JCS_CMYK;
      return true;
    default:
      return false;
  }
}

}  // namespace

bool decode_jpeg(const uint8_t* data, size_t size, Surface* out) {
  *out = Surface{};
  if (data == nullptr || !is_jpeg(data, size)) return false;

  JpegJob job{};
  bool ok = read_header(&job, data, size);
  size_t count = 0;
  ok = ok && checked_pixel_count(job.cinfo.image_width, job.cinfo.image_height, &count) &&
       choose_output(&job.cinfo);

  if (ok && jpeg_has_multiple_scans(&job.cinfo))
    ok = work_of_all_scans(&job.cinfo, data, size) <= kWorkBudget;
  // The output first: a file that memory cannot hold is refused before
  // libjpeg reads its scans, which for a progressive file is most of the work.
  if (ok) ok = allocate_surface(job.cinfo.image_width, job.cinfo.image_height, out);
  StartResult started = StartResult::kRefused;
  if (ok) {
    started = start_decoding(&job);
    ok = started != StartResult::kRefused;
    if (!ok) *out = Surface{};
  }
  // From here on the file is accepted: damage only costs rows.
  std::vector<JSAMPLE> samples;
  if (ok && started == StartResult::kStarted) {
    const int components = job.cinfo.output_components;
    ok = job.cinfo.output_width == job.cinfo.image_width &&
         job.cinfo.output_height == job.cinfo.image_height && (components == 3 || components == 4);
    try {
      if (ok) samples.resize(static_cast<size_t>(job.cinfo.output_width) * components);
    } catch (const std::bad_alloc&) {
      ok = false;
    }
    if (ok)
      read_rows(&job, out, samples.data());
    else
      *out = Surface{};
  }
  jpeg_destroy_decompress(&job.cinfo);
  free_block_arrays(&job.block_arrays);
  return ok;
}

}  // namespace plimko
