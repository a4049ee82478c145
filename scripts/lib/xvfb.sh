# shellcheck shell=bash
# Sourced by the scripts: a private virtual X server.
#
#   start_xvfb [WxHxD [XVFB_OPTION...]]
#
# Starts Xvfb with one screen of that size and depth (default 640x480x24),
# not listening on TCP and never resetting, and waits until it accepts
# clients. An X server resets when its last client leaves, and drops any
# client still connecting then: a short-lived one (xdotool, xwd) ending just
# as a program starts would make that program fail to open the display.
# Xvfb picks a free display number itself (-displayfd), so servers started
# side by side never race for one. Exports DISPLAY and sets XVFB_PID.
# stop_xvfb ends the server, and runs at exit (on_exit,
# scripts/lib/on-exit.sh) if the script has not called it.
#
# Xvfb's messages go to the file $XVFB_LOG, to this shell's stderr if it is
# "-", or by default to a private file that is shown if the server does not
# start. After three failed attempts start_xvfb says so and fails.

# shellcheck source=scripts/lib/on-exit.sh
source "$(dirname "${BASH_SOURCE[0]}")/on-exit.sh"

XVFB_PID=''
_xvfb_dir=''

start_xvfb() {
  local screen=${1:-640x480x24} log fifo number
  (($#)) && shift
  if [ -n "$XVFB_PID" ]; then
    echo "${0##*/}: start_xvfb: a server runs already on $DISPLAY" >&2
    return 1
  fi
  if ! command -v Xvfb >/dev/null; then
    echo "${0##*/}: Xvfb is not installed (Debian package xvfb)" >&2
    return 1
  fi
  _xvfb_dir=$(mktemp -d) || return 1
  on_exit stop_xvfb
  log=${XVFB_LOG:-$_xvfb_dir/xvfb.log}
  fifo=$_xvfb_dir/display
  [ "$log" = - ] || : >"$log" || return 1
  for _ in 1 2 3; do
    rm -f "$fifo"
    mkfifo "$fifo" || return 1
    if [ "$log" = - ]; then
      Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset "$@" 3>"$fifo" >&2 &
    else
      Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset "$@" 3>"$fifo" >>"$log" 2>&1 &
    fi
    XVFB_PID=$!
    # The number comes once the server accepts clients; if it ends first,
    # the read sees the end of the pipe at once.
    number=''
    read -r -t 15 number <"$fifo" || true
    if [[ $number =~ ^[0-9]+$ ]]; then
      export DISPLAY=:$number
      return 0
    fi
    _xvfb_end_server
  done
  echo "${0##*/}: Xvfb did not start (screen $screen, 3 attempts)" >&2
  if [ "$log" != - ]; then
    echo "${0##*/}: its log, $log:" >&2
    cat "$log" >&2
  fi
  return 1
}

stop_xvfb() {
  _xvfb_end_server
  if [ -n "$_xvfb_dir" ]; then
    rm -rf "$_xvfb_dir"
    _xvfb_dir=''
  fi
}

_xvfb_end_server() {
  if [ -n "$XVFB_PID" ]; then
    kill "$XVFB_PID" 2>/dev/null || true
    wait "$XVFB_PID" 2>/dev/null || true
    XVFB_PID=''
  fi
}
