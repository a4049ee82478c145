// The keys and buttons the tests press, in each automation's terms. A test
// names a key by KeyboardEvent.code, as the page reads it.
//   key         KeyboardEvent.key
//   vk          Windows virtual-key code (Chromium's DevTools input)
//   webdriver   the character WebDriver actions send for it; from it the
//               browser makes key and code by WebDriver's own tables
export const KEYS = {
  ArrowUp: { key: 'ArrowUp', vk: 38, webdriver: '\uE013' },
  ArrowDown: { key: 'ArrowDown', vk: 40, webdriver: '\uE015' },
  ArrowLeft: { key: 'ArrowLeft', vk: 37, webdriver: '\uE012' },
  ArrowRight: { key: 'ArrowRight', vk: 39, webdriver: '\uE014' },
  Escape: { key: 'Escape', vk: 27, webdriver: '\uE00C' },
  Space: { key: ' ', vk: 32, webdriver: ' ' },
  Enter: { key: 'Enter', vk: 13, webdriver: '\uE007' },
  KeyQ: { key: 'q', vk: 81, webdriver: 'q' },
};

export function keyOf(code) {
  const k = KEYS[code];
  if (!k) throw new Error(`no key ${JSON.stringify(code)} (known: ${Object.keys(KEYS).join(', ')})`);
  return k;
}

// MouseEvent.button of each button name.
export const BUTTONS = { left: 0, middle: 1, right: 2 };

export function buttonOf(name) {
  if (!(name in BUTTONS)) throw new Error(`no button ${JSON.stringify(name)}`);
  return BUTTONS[name];
}
