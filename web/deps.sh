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

# Source package, the suite it comes from, and the folder its upstream tarball unpacks to. The
# navigation library's source is taken from the development suite: the stable suite's upstream tarball
# is not on the mirror.
PACKAGES=(
  "libsdl2 bookworm SDL2"
  "bullet bookworm bullet3"
  "freetype bookworm freetype"
  "recastnavigation sid recastnavigation"
)

stamp_of() { cat "$here/deps.sh" "$here"/deps/CMakeLists.txt "$here"/deps/freetype/* | sha256sum | cut -c1-16; }
stamp=$(stamp_of)
if [ -f "$cache/build/$stamp.done" ]; then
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
Suites: bookworm sid
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  local opts=(-o Dir::Etc::SourceList=/dev/null -o Dir::Etc::SourceParts="$apt/sources.d"
              -o Dir::State::Lists="$apt/lists" -o Dir::Cache="$apt/cache" -o Dir::State::status=/dev/null
              -o APT::Sandbox::User=root -qq)
  apt-get "${opts[@]}" update
  mkdir -p "$cache/src"
  for entry in "${PACKAGES[@]}"; do
    read -r name suite folder <<<"$entry"
    [ -d "$cache/src/$folder" ] && continue
    # Only the upstream tarball is needed, fetched from where apt's signed index says, and checked
    # against the index's checksum.
    local line uri file sum
    line=$(apt-get "${opts[@]}" --print-uris source "$name/$suite" | grep -E "\.orig\.tar\.[a-z0-9]+' " |
           grep -v -- '-ft2' | head -n1)
    [ -n "$line" ] || { echo "deps: no upstream tarball of $name in $suite" >&2; exit 1; }
    read -r uri file _ sum <<<"$line"
    uri=${uri//\'/}
    sum=${sum#SHA256:}
    if [ ! -f "$cache/downloads/$file" ]; then
      curl -fsS --retry 3 -o "$cache/downloads/$file.part" "$uri"
      mv "$cache/downloads/$file.part" "$cache/downloads/$file"
    fi
    if ! echo "$sum  $cache/downloads/$file" | sha256sum -c --status; then
      echo "deps: $file does not match the checksum of apt's index; removed it" >&2
      rm -f "$cache/downloads/$file"
      exit 1
    fi
    local unpack="$cache/src/.unpack-$folder"
    rm -rf "$unpack" && mkdir -p "$unpack"
    tar -xf "$cache/downloads/$file" -C "$unpack"
    mv "$unpack"/* "$cache/src/$folder"
    rmdir "$unpack"
  done
}

fetch_sources >&2
emcmake cmake -S "$here/deps" -B "$cache/build" -G Ninja -DZINTAR_WEB_SOURCES="$cache/src" >&2
cmake --build "$cache/build" -j "$(nproc)" >&2
rm -f "$cache/build/"*.done
touch "$cache/build/$stamp.done"
echo "$cache"
