#!/usr/bin/env bash
# Records the demo with its default art on a virtual X server and writes
# docs/demo.gif for the README: a walk right, a jump, the in-place animation
# and a walk left, at twice the size, looping.
#
# Usage: tools/make_readme_animation.sh [plimko binary]
# Without a binary it builds with scripts/build first. Needs Xvfb, xdotool
# and ImageMagick, installed here if missing (Debian 12, as root).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"
source scripts/lib/packages.sh
source scripts/lib/on-exit.sh
source scripts/lib/xvfb.sh

if [ $# -ge 1 ]; then
  plimko=$(realpath "$1")
else
  scripts/build
  plimko="$root/build/plimko"
fi

ensure_packages imagemagick xvfb xdotool

# On a busy machine the demo would lose its pace and the screenshots would
# come seldom, so root runs the server, the demo and import ahead of the rest.
boost=()
if [ "$(id -u)" -eq 0 ]; then boost=(nice -n -15); fi

work=$(mktemp -d)
plimko_pid=""
import_pid=""
cleanup() {
  for pid in $import_pid $plimko_pid; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
on_exit cleanup

# Waits up to $1 tenths of a second for the command after it to succeed.
wait_for() {
  local tenths=$1 i
  shift
  for ((i = 0; i < tenths; i++)); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}

start_xvfb 320x240x24
if ((${#boost[@]})); then renice -n -15 -p "$XVFB_PID" >/dev/null; fi

(cd assets && exec "${boost[@]}" "$plimko") 2>"$work/plimko.log" &
plimko_pid=$!
timeout 15 xdotool search --sync --onlyvisible --pid "$plimko_pid" >/dev/null
# The demo drops motion from before it took the mouse, so move until the dot
# is seen where it should be: from the top-left corner to (60, 165).
dot_placed() {
  xdotool mousemove_relative -- -1000 -1000 sleep 0.1 mousemove_relative 60 165 sleep 0.2
  import -silent -window root -crop 1x1+60+165 txt:- | grep -qw cyan
}
wait_for 20 dot_placed || echo "make_readme_animation: the dot is not where it should be" >&2

# One import can take many screenshots quickly, keeping them in memory until
# it writes them all (starting an import per screenshot is far slower). Its
# pace wanders on a busy machine, so its debug log says when each was taken:
# a pixel cache is opened for each, the log line giving the time since start.
# Sets $shot_ms to the times in ms of the screenshots import $1 took into $2.
screenshots() {
  local snaps=$1 file=$2 line m rest
  "${boost[@]}" import -silent -window root -debug Cache -log '%r %e' -snaps "$snaps" "$file" \
    2>"$file.log" &
  import_pid=$!
  if [ "${3:-}" ]; then "$3"; fi
  wait "$import_pid"
  import_pid=""
  shot_ms=()
  while read -r line; do
    m=${line%%:*}
    rest=${line#*:}
    rest=${rest%% *}
    shot_ms+=($((10#$m * 60000 + 10#${rest%.*} * 1000 + 10#${rest#*.})))
  done < <(grep 'open \[0\] (.* 320x240 ' "$file.log" | head -n "$snaps")
  if ((${#shot_ms[@]} != snaps)); then
    echo "make_readme_animation: no time for each screenshot in $file.log" >&2
    exit 1
  fi
}

# How often import takes a screenshot here, in ms; 5 at least, so that a
# freak measurement cannot ask for a huge number of them.
mkdir "$work/rate"
screenshots 101 "$work/rate/s.png"
per_snap=$(((shot_ms[100] - shot_ms[0]) / 100))
per_snap=$((per_snap < 5 ? 5 : per_snap))

# Records one scene while the function $2 acts, for about $1 ms in all, and
# puts the screenshot on show every 40 ms on the list $frames.
frames=()
scenes=0
record() {
  local length=$1 act=$2 dir snaps i t
  dir="$work/scene$scenes"
  scenes=$((scenes + 1))
  mkdir "$dir"
  # Twice as many as the pace asks for: it can slow down.
  snaps=$((2 * length / per_snap + 10))
  screenshots "$snaps" "$dir/s.png" "$act"
  if ((shot_ms[-1] - shot_ms[0] < length)); then
    echo "make_readme_animation: the screenshots of $act ended early" >&2
  fi
  i=0
  for ((t = shot_ms[0]; t <= shot_ms[0] + length && t <= shot_ms[-1]; t += 40)); do
    while ((i + 1 < snaps && shot_ms[i + 1] <= t)); do i=$((i + 1)); done
    frames+=("$dir/s-$i.png")
  done
}

# Each starts with a still moment, while import starts.
walk_right() { xdotool sleep 0.3 keydown Right sleep 1.0 keyup Right; }
# Both keys at once: Up seen alone first would start the in-place animation.
jump() { xdotool sleep 0.3 keydown --delay 0 Right Up sleep 0.1 keyup --delay 0 Right Up; }
wave() { xdotool sleep 0.3 keydown Up sleep 0.1 keyup Up; }
walk_left() { xdotool sleep 0.3 keydown Left sleep 1.8 keyup Left; }
record 1900 walk_right
record 1800 jump
record 2100 wave
record 2800 walk_left

# A held click is the way out.
xdotool mousedown 1 sleep 0.15 mouseup 1
plimko_gone() { ! kill -0 "$plimko_pid" 2>/dev/null; }
wait_for 50 plimko_gone || echo "make_readme_animation: the demo did not end on a click" >&2

# 25 frames a second; the last one lingers before the loop starts again.
# Frames that repeat the one before are merged into it.
last=$((${#frames[@]} - 1))
mkdir -p docs
convert -delay 4 "${frames[@]:0:last}" -delay 150 "${frames[last]}" -layers RemoveDups \
  +dither +remap -scale 200% -layers Optimize -loop 0 docs/demo.gif
echo "wrote docs/demo.gif: ${#frames[@]} frames, $(stat -c %s docs/demo.gif) bytes"
