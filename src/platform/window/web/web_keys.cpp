/*
 * Key events and the page's list write separate tables, merged only on reading, so a key held by
 * both stays down until both let go.
 */
#include "window/web/web_keys.h"

#include "window/shared/key_table.h"

namespace plimko::window::web {

int key_changed(HeldKeys* keys, std::string_view code, bool down) {
  const int scan = scan_code_from_key_code(code);
  if (scan != 0) keys->keyboard[scan] = down;
  return scan;
}

void set_control_keys(HeldKeys* keys, std::string_view names) {
  keys->controls = {};
  // A name counts only once its space is found: a list cut to "KeyW Key" loses the last piece.
  for (size_t space; (space = names.find(' ')) != std::string_view::npos;) {
    if (const int scan = scan_code_from_key_code(names.substr(0, space)))
      keys->controls[scan] = true;
    names.remove_prefix(space + 1);
  }
}

void lose_focus(HeldKeys* keys) {
  keys->keyboard = {};
}

void read_held(const HeldKeys& keys, std::array<bool, 256>* down) {
  for (size_t i = 0; i < down->size(); ++i) (*down)[i] = keys.keyboard[i] || keys.controls[i];
}

}  // namespace plimko::window::web
