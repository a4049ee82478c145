// Following the file: each save in the editor shows without starting the
// viewer again, and a save that cannot be shown leaves the last good one up.
#include <plimko/platform.h>

#include <fstream>
#include <system_error>

#include "viewer.h"

namespace sheet {
namespace {

// Why the file as it is now cannot be shown; empty once it is loaded into
// `slot`.
std::string load_into(int slot, const std::string& path, const FileStamp& stamp) {
  using std::filesystem::file_type;
  if (stamp.type == file_type::not_found) return "missing";
  if (stamp.type != file_type::regular) return "not a file";
  // load_sprite says only that it failed; a file it cannot open is told
  // apart here. (Only regular files are opened: a FIFO could block.)
  if (!std::ifstream(path, std::ios::binary)) return "cannot be read";
  if (!plimko::load_sprite(slot, path.c_str())) return "not a BMP, PNG or JPEG image";
  return "";
}

}  // namespace

FileStamp stamp_of(const std::string& path) {
  namespace fs = std::filesystem;
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  // An error (no permission to look, say) is as good as missing: nothing
  // can be loaded from it.
  if (error || status.type() == fs::file_type::not_found) return {};
  FileStamp stamp;
  stamp.type = status.type();
  stamp.modified = fs::last_write_time(path, error);
  if (stamp.type == fs::file_type::regular) stamp.size = fs::file_size(path, error);
  // Gone between the looks: the next look tells.
  if (error) return {};
  return stamp;
}

bool follow_file(Viewer* v, std::chrono::steady_clock::time_point now) {
  if (now < v->next_check) return true;
  v->next_check = now + kCheckEvery;
  const FileStamp stamp = stamp_of(v->path);
  // A save in progress is caught growing, or with a new time, from one look
  // to the next: the file is loaded only once two looks agree.
  const bool settled = stamp == v->seen;
  v->seen = stamp;
  if (!settled || stamp == v->tried) return true;
  v->tried = stamp;

  const int spare = v->slot == kSheetSlots[0] ? kSheetSlots[1] : kSheetSlots[0];
  v->reload_error = load_into(spare, v->path, stamp);
  if (!v->reload_error.empty()) return true;
  const int width = v->picture_width, height = v->picture_height;
  take_sheet(v, spare);
  // A sheet of another size may need another picture, and the window with it.
  if (v->picture_width == width && v->picture_height == height) return true;
  return open_viewer_window(*v);
}

}  // namespace sheet
