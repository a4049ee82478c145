# shellcheck shell=bash
# Sourced by the scripts: installs the Debian packages they need (Debian 12).
#
#   ensure_packages PACKAGE...
#
# Installs those of the packages that are not installed yet, saying which,
# with apt-get (non-interactive, without recommended packages). Needs root
# for that and refuses clearly without it; fails if apt-get does. The package
# lists are fetched once: scripts started from a script that already did so
# skip it too.

ensure_packages() {
  local missing=() p
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
  done
  ((${#missing[@]})) || return 0
  if [ "$(id -u)" -ne 0 ]; then
    echo "${0##*/}: missing Debian packages: ${missing[*]}" >&2
    echo "${0##*/}: run as root to have them installed, or: apt-get install ${missing[*]}" >&2
    return 1
  fi
  echo "${0##*/}: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  if [ -z "${PLIMKO_APT_UPDATED:-}" ]; then
    apt-get update -qq || return 1
    export PLIMKO_APT_UPDATED=1
  fi
  apt-get install -y -qq --no-install-recommends "${missing[@]}" || return 1
}
