#!/usr/bin/env bash
# The committed art is what tools/make_art draws, byte for byte: the sheet,
# the background, the icon in every form and the window's built-in icon.
#
#   tests/art/check_art.sh MAKE_ART ROOT
set -euo pipefail
make_art=$1
root=$2
source "$root/scripts/lib/on-exit.sh"
out=$(mktemp -d)
on_exit rm -rf "$out"

"$make_art" "$out" "$out/sdl_icon_pixels.cpp"
status=0
check() {  # made, committed
  if ! cmp -s "$1" "$2"; then
    echo "check_art: $2 is not what make_art draws (build/make_art assets" \
      "src/platform/window/sdl/sdl_icon_pixels.cpp makes it again)" >&2
    status=1
  fi
}
for f in plimko1.png "plimko pic.png" plimko.ico icons/plimko-16.png icons/plimko-32.png \
  icons/plimko-48.png icons/plimko-256.png icons/plimko-192.png icons/plimko-512.png; do
  check "$out/$f" "$root/assets/$f"
done
check "$out/sdl_icon_pixels.cpp" "$root/src/platform/window/sdl/sdl_icon_pixels.cpp"
# Nothing made that is not committed, nor the other way round.
extra=$(cd "$out" && find icons -type f | sort)
kept=$(cd "$root/assets" && find icons -type f | sort)
if [ "$extra" != "$kept" ]; then
  echo "check_art: assets/icons/ holds other files than make_art makes:" >&2
  diff <(echo "$kept") <(echo "$extra") >&2 || true
  status=1
fi
[ "$status" -eq 0 ] && echo "check_art: the committed art is what make_art draws"
exit "$status"
