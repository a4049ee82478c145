// The SDL window layer on Windows: DPI awareness, the Windows keys kept from
// the system while the display is active, full screen before the window
// shows, and Ctrl+C in the console instead of terminal stops (Windows has no
// SIGTSTP or SIGPIPE).
#ifdef _WIN32
#include <SDL.h>
#include <windows.h>

#include "window/sdl/sdl_state.h"
#include "window/sdl/sdl_windows_keys.h"

namespace plimko::window::sdl {
namespace {

HHOOK hook() {
  return static_cast<HHOOK>(g_state.keyboard_hook);
}

// Called on our own thread, while SDL pumps its messages.
LRESULT CALLBACK keyboard_hook(int code, WPARAM message, LPARAM data) {
  if (code == HC_ACTION) {
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    if (keep_from_system(key->vkCode, down, g_state.keys_active, &g_state.windows_keys)) return 1;
  }
  return CallNextHookEx(hook(), code, message, data);
}

// On a thread of its own, while the main one may be anywhere in SDL or the
// driver: nothing is tidied, as nothing is when a signal ends the program
// elsewhere. The system takes the hook and the window back with the process.
BOOL WINAPI end_at_once(DWORD event) {
  if (event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT) return FALSE;
  TerminateProcess(GetCurrentProcess(), STATUS_CONTROL_C_EXIT);
  return TRUE;
}

bool a_kept_press_is_down() {
  return g_state.windows_keys.left == Press::kKept || g_state.windows_keys.right == Press::kKept;
}

}  // namespace

// plimko.exe's manifest makes it per-monitor aware before its first line
// runs (cmake/plimko.exe.manifest.in), and SDL's later request then changes
// nothing; a program built on the library without such a manifest gets the
// same awareness from the hint.
void prepare_windows() {
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
}

void hold_windows_keys(bool display_active) {
  g_state.keys_active = display_active;
  if (display_active && !hook()) {
    g_state.windows_keys = {};
    g_state.keyboard_hook =
        SetWindowsHookExW(WH_KEYBOARD_LL, keyboard_hook, GetModuleHandleW(nullptr), 0);
  } else if (!display_active && hook() && !a_kept_press_is_down()) {
    // Kept while a kept press is down, so that its release is kept too.
    release_windows_keys();
  }
}

void release_windows_keys() {
  if (hook()) UnhookWindowsHookEx(hook());
  g_state.keyboard_hook = nullptr;
  g_state.windows_keys = {};
  g_state.keys_active = false;
}

// Nothing here waits for a window manager's answer, and a window full
// screen from the start spares Direct3D the device reset (a third of a
// second under Wine, with input held back) that a later change costs.
void full_screen_before_showing() {
  SDL_SetWindowFullscreen(g_state.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  g_state.full_screen_pending = false;
}

// No SIGPIPE: a write to a lost connection fails with an error instead.
void ignore_broken_pipes() {}

// No terminal stops on Windows (sdl_posix.cpp is for POSIX systems), but
// Ctrl+C and Ctrl+Break in the console it was started from end the program
// at once, as they end a console program: the window ignores close requests,
// so the console is the one way to stop it from outside but a click.
void catch_stop_requests() {
  // A GUI program has no console of its own: it shares its starter's, if any.
  AttachConsole(ATTACH_PARENT_PROCESS);
  SetConsoleCtrlHandler(end_at_once, TRUE);
}
void release_stop_requests() {
  SetConsoleCtrlHandler(end_at_once, FALSE);
}
bool stop_if_asked() {
  return false;
}

}  // namespace plimko::window::sdl
#endif
