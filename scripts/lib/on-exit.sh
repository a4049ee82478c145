# shellcheck shell=bash
# Sourced by the scripts (and by the libraries that clean up after
# themselves): the one way to have something done when the script exits.
#
#   on_exit COMMAND [ARGUMENT...]
#
# runs COMMAND with those arguments, as they are now, when the shell exits,
# however it exits; the last command added runs first. COMMAND may be one of
# the script's functions.
#
# Every command runs, even when one before it fails, and the script's exit
# status stays what it was. A command added again is not added twice, so a
# library may add its own each time it is used. Nothing may set the EXIT trap
# itself: that would drop the commands added here (tests/scripts/ checks that
# no script does). A subshell that adds a command starts a list of its own,
# run when the subshell ends; the parent's stay for the parent.

if [ "${_on_exit_shell:-}" != "$BASHPID" ]; then
  _on_exit_shell=$BASHPID
  _on_exit_commands=()
fi

on_exit() {
  local line command
  if [ "$_on_exit_shell" != "$BASHPID" ]; then  # in a subshell
    _on_exit_shell=$BASHPID
    _on_exit_commands=()
  fi
  line=$(printf '%q ' "$@")
  for command in ${_on_exit_commands[@]+"${_on_exit_commands[@]}"}; do
    [ "$command" != "$line" ] || return 0
  done
  _on_exit_commands+=("$line")
  trap _on_exit_run EXIT
}

_on_exit_run() {
  local i
  for ((i = ${#_on_exit_commands[@]} - 1; i >= 0; i--)); do
    # Tested by ||, so that set -e neither stops a command half done nor
    # skips the rest.
    eval "${_on_exit_commands[i]}" || true
  done
}
