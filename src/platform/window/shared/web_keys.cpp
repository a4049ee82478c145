/*
 * Turns a browser's key name into a PC scan code in two steps: a table here gives the USB usage,
 * and scan_code_from_usb_usage turns that into the scan code. Zero means "no such key" at both
 * steps, so a caller has one value to test. The table is constant and nothing else is kept, so
 * calls do not depend on each other.
 */
#include "window/shared/web_keys.h"

#include "window/shared/scancodes.h"

namespace plimko::window {
namespace {

// Several names may share one usage, as "MetaLeft" and "OSLeft" share 227, but each name should
// appear once, since the search stops at the first match.
struct CodeUsage {
  std::string_view code;
  int usage;
};

// The names of the UI Events KeyboardEvent.code values for a 105-key PC
// keyboard, with the USB usage of each; scancodes.cpp takes it from there.
constexpr CodeUsage kKeys[] = {
    {"KeyA", 4},
    {"KeyB", 5},
    {"KeyC", 6},
    {"KeyD", 7},
    {"KeyE", 8},
    {"KeyF", 9},
    {"KeyG", 10},
    {"KeyH", 11},
    {"KeyI", 12},
    {"KeyJ", 13},
    {"KeyK", 14},
    {"KeyL", 15},
    {"KeyM", 16},
    {"KeyN", 17},
    {"KeyO", 18},
    {"KeyP", 19},
    {"KeyQ", 20},
    {"KeyR", 21},
    {"KeyS", 22},
    {"KeyT", 23},
    {"KeyU", 24},
    {"KeyV", 25},
    {"KeyW", 26},
    {"KeyX", 27},
    {"KeyY", 28},
    {"KeyZ", 29},
    {"Digit1", 30},
    {"Digit2", 31},
    {"Digit3", 32},
    {"Digit4", 33},
    {"Digit5", 34},
    {"Digit6", 35},
    {"Digit7", 36},
    {"Digit8", 37},
    {"Digit9", 38},
    {"Digit0", 39},
    {"Enter", 40},
    {"Escape", 41},
    {"Backspace", 42},
    {"Tab", 43},
    {"Space", 44},
    {"Minus", 45},
    {"Equal", 46},
    {"BracketLeft", 47},
    {"BracketRight", 48},
    // Browsers name the ISO keyboard's # key "Backslash" too (usage 50 is
    // the same scan code).
    {"Backslash", 49},
    {"Semicolon", 51},
    {"Quote", 52},
    {"Backquote", 53},
    {"Comma", 54},
    {"Period", 55},
    {"Slash", 56},
    {"CapsLock", 57},
    {"F1", 58},
    {"F2", 59},
    {"F3", 60},
    {"F4", 61},
    {"F5", 62},
    {"F6", 63},
    {"F7", 64},
    {"F8", 65},
    {"F9", 66},
    {"F10", 67},
    {"F11", 68},
    {"F12", 69},
    {"PrintScreen", 70},
    {"ScrollLock", 71},
    {"Pause", 72},
    {"Insert", 73},
    {"Home", 74},
    {"PageUp", 75},
    {"Delete", 76},
    {"End", 77},
    {"PageDown", 78},
    {"ArrowRight", 79},
    {"ArrowLeft", 80},
    {"ArrowDown", 81},
    {"ArrowUp", 82},
    {"NumLock", 83},
    {"NumpadDivide", 84},
    {"NumpadMultiply", 85},
    {"NumpadSubtract", 86},
    {"NumpadAdd", 87},
    {"NumpadEnter", 88},
    {"Numpad1", 89},
    {"Numpad2", 90},
    {"Numpad3", 91},
    {"Numpad4", 92},
    {"Numpad5", 93},
    {"Numpad6", 94},
    {"Numpad7", 95},
    {"Numpad8", 96},
    {"Numpad9", 97},
    {"Numpad0", 98},
    {"NumpadDecimal", 99},
    {"IntlBackslash", 100},
    {"ContextMenu", 101},
    {"NumpadEqual", 103},
    {"F13", 104},
    {"F14", 105},
    {"F15", 106},
    {"ControlLeft", 224},
    {"ShiftLeft", 225},
    {"AltLeft", 226},
    {"MetaLeft", 227},
    {"ControlRight", 228},
    {"ShiftRight", 229},
    {"AltRight", 230},
    {"MetaRight", 231},
    // Older Firefox names the Windows keys so.
    {"OSLeft", 227},
    {"OSRight", 231},
};

}  // namespace

// The match is exact and case-sensitive: "KeyA" gives 4, while "keya" or an empty name gives 0. No
// entry uses 0 as its usage, which leaves it free to mean "not found".
int usb_usage_from_key_code(std::string_view code) {
  for (const CodeUsage& key : kKeys)
    if (key.code == code) return key.usage;
  return 0;
}

// An unknown name stops here without a second lookup. on_key in the web layer relies on the 0: it
// leaves such an event to the browser and records no key for it.
int scan_code_from_key_code(std::string_view code) {
  const int usage = usb_usage_from_key_code(code);
  return usage ? scan_code_from_usb_usage(usage) : 0;
}

}  // namespace plimko::window
