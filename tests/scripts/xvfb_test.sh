#!/usr/bin/env bash
# scripts/lib/xvfb.sh: the private server keeps its state when its last
# client leaves. One that resets then also drops whatever client is
# connecting at that moment, which made a window manager started beside a
# short-lived xdotool fail to open the display now and then.
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
source "$here/scripts/lib/on-exit.sh"
source "$here/scripts/lib/xvfb.sh"
start_xvfb 64x64x24
# Each xprop is a client of its own, the only one while it runs.
xprop -root -f PLIMKO_KEPT 8s -set PLIMKO_KEPT yes
got=$(xprop -root PLIMKO_KEPT)
if [ "$got" != 'PLIMKO_KEPT(STRING) = "yes"' ]; then
  echo "FAIL: the server reset after its last client left: xprop printed '$got'"
  exit 1
fi
