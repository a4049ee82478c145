// The web layer's held keys, driven by made-up key events and control
// lists: the keyboard's and the on-screen controls' together, and what
// losing the focus lets go.
#include "window/web/web_keys.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace plimko::window::web {
namespace {

constexpr int kLeft = 0xCB, kRight = 0xCD, kUp = 0xC8, kEscape = 0x01;

std::vector<int> held(const HeldKeys& keys) {
  std::array<bool, 256> down;
  down.fill(true);  // every key is written, held or not
  read_held(keys, &down);
  std::vector<int> codes;
  for (int code = 0; code < 256; ++code)
    if (down[code]) codes.push_back(code);
  return codes;
}

TEST(WebKeys, KeyboardAndControlsTogether) {
  HeldKeys keys;
  EXPECT_EQ(key_changed(&keys, "ArrowRight", true), kRight);
  EXPECT_EQ(key_changed(&keys, "Escape", true), kEscape);
  EXPECT_EQ(key_changed(&keys, "Escape", false), kEscape);
  EXPECT_EQ(key_changed(&keys, "Unidentified", true), 0);
  EXPECT_EQ(key_changed(&keys, "", true), 0);
  set_control_keys(&keys, "ArrowUp ArrowRight ");
  EXPECT_EQ(held(keys), (std::vector<int>{kUp, kRight}));
  // A key both hold stays held until both let go.
  key_changed(&keys, "ArrowRight", false);
  EXPECT_EQ(held(keys), (std::vector<int>{kUp, kRight}));
  set_control_keys(&keys, "");
  EXPECT_EQ(held(keys), std::vector<int>{});
}

// The list from the page: names that are no key are left out, and a list
// cut short (no space after its last name) loses only that name.
TEST(WebKeys, ControlLists) {
  HeldKeys keys;
  set_control_keys(&keys, "ArrowLeft Bogus  ArrowUp ArrowRi");
  EXPECT_EQ(held(keys), (std::vector<int>{kUp, kLeft}));
  set_control_keys(&keys, "ArrowRight ");
  EXPECT_EQ(held(keys), std::vector<int>{kRight});
}

// Alt+Tab: the keyboard's releases go to another window, so its keys are
// let go and the character stops; the page's controls are the page's, and
// stay as it holds them.
TEST(WebKeys, LosingTheFocusLetsTheKeyboardGo) {
  HeldKeys keys;
  key_changed(&keys, "ArrowRight", true);
  key_changed(&keys, "ArrowUp", true);
  set_control_keys(&keys, "ArrowLeft ");
  lose_focus(&keys);
  EXPECT_EQ(held(keys), std::vector<int>{kLeft});
  // A key still held comes back with its next repeat.
  key_changed(&keys, "ArrowRight", true);
  EXPECT_EQ(held(keys), (std::vector<int>{kLeft, kRight}));
}

}  // namespace
}  // namespace plimko::window::web
