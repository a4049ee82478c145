// The SDL window layer on Windows: DPI awareness, the Windows keys kept from
// the system while the display is active, and no terminal stops (Windows has
// no SIGTSTP).
#ifdef _WIN32
#include "window/sdl/sdl_windows.h"

#include <SDL.h>
#include <windows.h>

#include "core/input/windows_keys.h"
#include "window/sdl/sdl_state.h"

namespace plimko::window::sdl {
namespace {

HHOOK g_hook = nullptr;
core::WindowsKeys g_keys;
bool g_active = false;

// Called on our own thread, while SDL pumps its messages.
LRESULT CALLBACK keyboard_hook(int code, WPARAM message, LPARAM data) {
  if (code == HC_ACTION) {
    const auto* key = reinterpret_cast<const KBDLLHOOKSTRUCT*>(data);
    const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
    if (core::keep_from_system(key->vkCode, down, g_active, &g_keys)) return 1;
  }
  return CallNextHookEx(g_hook, code, message, data);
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
  return g_keys.left == core::Press::kKept || g_keys.right == core::Press::kKept;
}

}  // namespace

void prepare_windows() {
  SDL_SetHint(SDL_HINT_WINDOWS_DPI_AWARENESS, "permonitorv2");
}

void hold_windows_keys(bool display_active) {
  g_active = display_active;
  if (display_active && !g_hook) {
    g_keys = {};
    g_hook = SetWindowsHookExW(WH_KEYBOARD_LL, keyboard_hook, GetModuleHandleW(nullptr), 0);
  } else if (!display_active && g_hook && !a_kept_press_is_down()) {
    // Kept while a kept press is down, so that its release is kept too.
    release_windows_keys();
  }
}

void release_windows_keys() {
  if (g_hook) UnhookWindowsHookEx(g_hook);
  g_hook = nullptr;
  g_keys = {};
  g_active = false;
}

// Nothing here waits for a window manager's answer, and a window full
// screen from the start spares Direct3D the device reset (a third of a
// second under Wine, with input held back) that a later change costs.
void full_screen_before_showing() {
  SDL_SetWindowFullscreen(g_state.window, SDL_WINDOW_FULLSCREEN_DESKTOP);
  g_state.fullscreen_asked = true;
}

// No terminal stops on Windows (sdl_stop.cpp is for POSIX systems), but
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
