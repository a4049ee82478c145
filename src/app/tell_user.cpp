// A line for the user on stderr; on Windows in a message box instead when
// stderr leads nowhere, as for a program started from the desktop, which has
// no console.
#include <cstdio>
#include <string>

#include "demo_state.h"

#ifdef _WIN32
#include <windows.h>
#endif

namespace plimko {

namespace {

#ifdef _WIN32
// Written to the handle itself rather than through the C runtime's stderr,
// which was set up at start: a GUI program started from a console shares it
// only from the window layer's start on (for Ctrl+C), and then the handle
// leads there while the runtime's stderr still leads nowhere.
bool write_to_stderr(const std::string& text) {
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  if (!err || err == INVALID_HANDLE_VALUE || GetFileType(err) == FILE_TYPE_UNKNOWN) return false;
  DWORD written = 0;
  return WriteFile(err, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
         written == text.size();
}
#endif

}  // namespace

void tell_user(const std::string& line) {
#ifdef _WIN32
  std::fflush(stderr);
  if (!write_to_stderr(line + "\n"))
    MessageBoxA(nullptr, line.c_str(), "plimko", MB_OK | MB_ICONERROR);
#else
  std::fprintf(stderr, "%s\n", line.c_str());
#endif
}

}  // namespace plimko
