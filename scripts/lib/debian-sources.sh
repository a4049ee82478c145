# shellcheck shell=bash
# Sourced by the scripts that build dependencies from Debian's own sources
# (scripts/lib/build-deps):
#
#   debian_sources_init APT_FOLDER   a private APT folder with the machine's
#                                    Debian sources as deb-src entries; false
#                                    when the lists cannot be read (offline)
#   offered PACKAGE                  the source versions offered, newest first
#   fetch_newest DEST LOG LINE...    fetches each NAME=VERSION source into DEST,
#                                    or the next older one a mirror has, and
#                                    appends what was fetched to LOG
#
# The machine's configuration and package lists stay as they were: the
# private folder is removed when the calling script exits (on_exit).

# shellcheck source=scripts/lib/on-exit.sh
source "$(dirname "${BASH_SOURCE[0]}")/on-exit.sh"

debian_sources_init() {
  local apt=$1 f
  apt_options=(-o "Dir::Etc::SourceList=/dev/null" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache::pkgcache=" -o "Dir::Cache::srcpkgcache="
    -o "Dir::Cache::Archives=$apt/archives" -o "APT::Sandbox::User=root")
  on_exit rm -rf "$apt"
  rm -rf "$apt"
  mkdir -p "$apt/sources.list.d" "$apt/lists/partial" "$apt/archives/partial"
  for f in /etc/apt/sources.list.d/*.sources; do
    if [ ! -e "$f" ] || ! grep -q '^URIs:.*debian' "$f"; then continue; fi
    sed -e 's/^Types:.*/Types: deb-src/' -e '/^#/d' "$f" >"$apt/sources.list.d/${f##*/}"
  done
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -e "$f" ] || continue
    sed -n 's/^deb \(.*debian.*\)/deb-src \1/p' "$f" >"$apt/sources.list.d/${f##*/}.list"
  done
  apt-get "${apt_options[@]}" update -qq >/dev/null
}

offered() {
  apt-cache "${apt_options[@]}" showsrc --only-source "$1" | sed -n 's/^Version: //p' |
    sort -u -V -r
}

# A mirror that lacks the newest source (one that does not carry the security
# archive's pool) gets the next older one, and a line says so.
fetch_newest() {
  local dest=$1 log=$2 line name version
  shift 2
  for line in "$@"; do
    name=${line%%=*}
    while IFS= read -r version; do
      if (cd "$dest" && apt-get "${apt_options[@]}" source -qq --download-only "$name=$version" \
        >/dev/null 2>&1); then
        [ "$name=$version" = "$line" ] ||
          echo "${0##*/}: $line cannot be fetched; built from $version" >&2
        echo "$name=$version" >>"$log"
        continue 2
      fi
    done < <(offered "$name")
    echo "${0##*/}: no source of $name can be fetched" >&2
    return 1
  done
}
