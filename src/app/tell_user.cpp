// A line for the user on stderr; on Windows also in a message box when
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
bool stderr_leads_somewhere() {
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  return err && err != INVALID_HANDLE_VALUE && GetFileType(err) != FILE_TYPE_UNKNOWN;
}
#endif

}  // namespace

void tell_user(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
#ifdef _WIN32
  if (!stderr_leads_somewhere()) MessageBoxA(nullptr, line.c_str(), "plimko", MB_OK | MB_ICONERROR);
#endif
}

}  // namespace plimko
