// load_sprite: read the whole file, then let the enabled decoders recognise it
// by content.
#include "core/images/loader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <new>
#include <vector>

#include "core/core_state.h"
#include "core/images/decoders.h"
#include "plimko/platform.h"

namespace plimko::core {
namespace {

int enable(const Decoder& d) {
  for (const Decoder& have : CORE.decoders)
    if (have.decode == d.decode) return 1;
  try {
    CORE.decoders.push_back(d);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

// No image we accept needs more than 2 GiB of file; anything larger is refused
// before reading rather than risking the whole address space. In 64 bits:
// off_t has 32 on Windows, where 1 << 31 would be negative.
constexpr int64_t kMaxFileSize = int64_t{1} << 31;

// Not blocking, so that opening a FIFO nobody writes to cannot hang us, and
// not inherited by children. Windows has neither flag, but has a text mode
// that would turn CR LF into LF and stop at Ctrl-Z: binary there.
#ifdef _WIN32
constexpr int kOpenFlags = O_RDONLY | O_BINARY;
using FileStatus = struct _stati64;  // 64-bit sizes
int file_status(int fd, FileStatus* st) {
  return ::_fstati64(fd, st);
}
#else
constexpr int kOpenFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
using FileStatus = struct stat;
int file_status(int fd, FileStatus* st) {
  return ::fstat(fd, st);
}
#endif

enum class ReadResult { kOk, kCannotOpen };

// Reads a regular file whole. FIFOs, devices and directories count as files
// that cannot be opened, so a special file can never make the load block.
ReadResult read_whole_file(const char* path, std::vector<uint8_t>* bytes) {
  const int fd = ::open(path, kOpenFlags);
  if (fd < 0) return ReadResult::kCannotOpen;
  FileStatus st{};
  if (file_status(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      static_cast<int64_t>(st.st_size) > kMaxFileSize) {
    ::close(fd);
    return ReadResult::kCannotOpen;
  }
  try {
    bytes->resize(static_cast<size_t>(st.st_size));
  } catch (const std::bad_alloc&) {
    ::close(fd);
    return ReadResult::kCannotOpen;
  }
  size_t got = 0;
  while (got < bytes->size()) {
    const ssize_t n = ::read(fd, bytes->data() + got, bytes->size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      ::close(fd);
      return ReadResult::kCannotOpen;
    }
    if (n == 0) break;  // the file shrank while we read it
    got += static_cast<size_t>(n);
  }
  ::close(fd);
  bytes->resize(got);
  return ReadResult::kOk;
}

}  // namespace

bool decode_image(const uint8_t* data, size_t size, Surface* out) {
  for (const Decoder& d : CORE.decoders) {
    if (d.recognises(data, size)) {
      // The first decoder that recognises the content decides; no fallback.
      return d.decode(data, size, out);
    }
  }
  return false;
}

int load_sprite_from_memory(int slot, const uint8_t* data, size_t size) {
  if (slot < 0 || slot >= kSpriteSlots) return 0;
  free_sprite(slot);
  Surface image;
  if (!decode_image(data, size, &image)) return 0;
  return install_sprite(slot, std::move(image)) ? 1 : 0;
}

}  // namespace plimko::core

namespace plimko {

int start_bmp_decoder() {
  return core::enable({is_bmp, decode_bmp});
}
int enable_png_decoder() {
  return core::enable({is_png, decode_png});
}
int enable_jpeg_decoder() {
  return core::enable({is_jpeg, decode_jpeg});
}

void release_images() {
  core::CORE.decoders.clear();
}

int load_sprite(int slot, const char* path) {
  if (!core::back_buffer_open() || path == nullptr) return 0;
  if (slot < 0 || slot >= kSpriteSlots) return 0;
  std::vector<uint8_t> bytes;
  if (core::read_whole_file(path, &bytes) != core::ReadResult::kOk) return 0;
  return core::load_sprite_from_memory(slot, bytes.data(), bytes.size());
}

}  // namespace plimko
