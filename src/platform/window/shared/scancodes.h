// Keyboard scan codes in the classic PC numbering (set 1, with the E0-prefixed
// keys at 0x80 + code), from USB HID usage IDs, which SDL's scancodes equal.
#pragma once

namespace plimko::window {

// The scan code for a USB HID keyboard usage, or 0 for a key a standard PC
// keyboard does not have.
int scan_code_from_usb_usage(int usage);

}  // namespace plimko::window
