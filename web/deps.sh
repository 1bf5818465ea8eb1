#!/usr/bin/env bash
# Builds the game's native libraries for WebAssembly once, from Debian's source packages, into a cache
# outside the source tree (ZINTAR_WEB_CACHE, default ~/.cache/zintar-web). Prints the cache's path.
# A second run with the same sources and build files does nothing.
#
# The sources come through apt with a private deb-src list in the cache, so the machine's own apt
# configuration is left as it is; the mirror is the one the machine's apt already uses.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
cache=${ZINTAR_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/zintar-web}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}

# Source package and the folder its sources unpack to, all from Debian 12: the versions the desktop
# build links. (Only the stable suite: a development suite's index expires within days, and apt refuses
# it on a mirror snapshot or a machine a little behind.)
SUITE=bookworm
PACKAGES=(
  "libsdl2 SDL2"
  "bullet bullet3"
  "freetype freetype"
  "recastnavigation recastnavigation"
)

stamp_of() { cat "$here/deps.sh" "$here"/deps/CMakeLists.txt "$here"/deps/freetype/* | sha256sum | cut -c1-16; }
stamp=$(stamp_of)
case "${1:-}" in
  --stamp) echo "$stamp"; exit 0 ;;
  # The recipe proven on an empty cache: once per stamp, the cache is emptied and built again, so that
  # a download, a tool or a suite that a filled cache no longer needs cannot hide. The mark lives in the
  # cache it proved.
  --from-empty) from_empty=1 ;;
  "") from_empty=0 ;;
  *) echo "usage: web/deps.sh [--stamp | --from-empty]" >&2; exit 2 ;;
esac

# One build at a time per cache: several checkouts of one user share it.
mkdir -p "$(dirname "$cache")"
exec 9>"$cache.lock"
flock 9
if [ "$from_empty" = 1 ]; then
  if [ -f "$cache/proven/$stamp" ]; then
    echo "$cache"
    exit 0
  fi
  echo "deps: building the web libraries from an empty cache (recipe $stamp not yet proven so)" >&2
  rm -rf "$cache"
elif [ -f "$cache/build/$stamp.done" ]; then
  echo "$cache"
  exit 0
fi

mirror() {  # the Debian mirror of the machine's apt configuration
  local uri
  uri=$(grep -hoE '^(URIs:|deb) +[^ ]+' /etc/apt/sources.list.d/*.sources /etc/apt/sources.list 2>/dev/null |
        awk '{print $2}' | grep -v -- '-security' | head -n1)
  echo "${uri:-http://deb.debian.org/debian}"
}

fetch_sources() {
  local apt="$cache/apt"
  mkdir -p "$apt/sources.d" "$apt/lists/partial" "$apt/cache/archives/partial" "$cache/downloads"
  cat > "$apt/sources.d/zintar-web.sources" <<SRC
Types: deb-src
URIs: $(mirror)
Suites: $SUITE
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  local opts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt/sources.d"
              -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o Dir::State::status=/dev/null
              -o APT::Sandbox::User=root -qq)
  apt-get "${opts[@]}" update
  mkdir -p "$cache/src"
  for entry in "${PACKAGES[@]}"; do
    read -r name folder <<<"$entry"
    local uris upstream debian
    uris=$(apt-get "${opts[@]}" --print-uris source "$name/$SUITE")
    # The upstream tarball (not the secondary ones of demos and documentation) and Debian's changes.
    upstream=$(grep -E "\.orig\.tar\.[a-z0-9]+' " <<<"$uris" | head -n1)
    debian=$(grep -E "\.debian\.tar\.[a-z0-9]+' " <<<"$uris" | head -n1)
    [ -n "$upstream" ] || { echo "deps: no upstream tarball of $name in $SUITE" >&2; exit 1; }
    local from
    from="$(awk '{print $2}' <<<"$upstream") $(awk '{print $2}' <<<"$debian")"
    [ -d "$cache/src/$folder" ] && [ "$(cat "$cache/src/$folder.from" 2>/dev/null)" = "$from" ] && continue
    local upstream_file debian_file=""
    upstream_file=$(download "$upstream")
    [ -z "$debian" ] || debian_file=$(download "$debian")
    local unpack="$cache/src/.unpack-$folder"
    rm -rf "$unpack" "$cache/src/$folder" "$cache/src/$folder.from"
    mkdir -p "$unpack/upstream"
    tar -xf "$upstream_file" -C "$unpack/upstream"
    mv "$unpack"/upstream/* "$unpack/tree"
    if [ -n "$debian_file" ]; then
      tar -xf "$debian_file" -C "$unpack"
      apply_debian_patches "$unpack/tree" "$unpack/debian/patches"
    fi
    mv "$unpack/tree" "$cache/src/$folder"
    rm -rf "$unpack"
    echo "$from" >"$cache/src/$folder.from"
  done
}

download() {  # one line of apt's --print-uris; prints the checked file's path
  local uri file sum
  read -r uri file _ sum <<<"$1"
  uri=${uri//\'/}
  sum=${sum#SHA256:}
  # Fetched from where apt's signed index says, and checked against the index's checksum.
  if [ ! -f "$cache/downloads/$file" ]; then
    curl -fsS --retry 3 -o "$cache/downloads/$file.part" "$uri"
    mv "$cache/downloads/$file.part" "$cache/downloads/$file"
  fi
  if ! echo "$sum  $cache/downloads/$file" | sha256sum -c --status; then
    echo "deps: $file does not match the checksum of apt's index; removed it" >&2
    rm -f "$cache/downloads/$file"
    exit 1
  fi
  echo "$cache/downloads/$file"
}

# Debian's own patches, so the page runs the library the desktop links (freetype's security fixes among
# them). A patch to a part of the source package that is not unpacked here (the demos and documentation
# of freetype's secondary tarballs) is left out.
apply_debian_patches() {  # tree, patches folder
  local tree=$1 patches=$2 name options
  [ -f "$patches/series" ] || return 0
  while read -r name options; do
    [[ -z $name || $name == \#* ]] && continue
    local level=${options:--p1} top applies=0
    while read -r top; do
      [ -e "$tree/$top" ] && applies=1
    done < <(grep -E '^\+\+\+ ' "$patches/$name" | awk '{print $2}' | cut -d/ -f"$((${level#-p} + 1))")
    [ "$applies" = 1 ] || continue
    patch -d "$tree" -s -f "$level" --no-backup-if-mismatch <"$patches/$name" ||
      { echo "deps: Debian's $name does not apply" >&2; exit 1; }
  done <"$patches/series"
}

fetch_sources >&2
emcmake cmake -S "$here/deps" -B "$cache/build" -G Ninja -DZINTAR_WEB_SOURCES="$cache/src" >&2
cmake --build "$cache/build" -j "$(nproc)" >&2
rm -f "$cache/build/"*.done
touch "$cache/build/$stamp.done"
if [ "$from_empty" = 1 ]; then
  mkdir -p "$cache/proven"
  touch "$cache/proven/$stamp"
fi
echo "$cache"
