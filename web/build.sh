#!/usr/bin/env bash
# Builds the game as a web page into build-web/ (or $1): the libraries once (web/deps.sh), then the
# game with emscripten. Prints the folder that holds zintar.html. ZINTAR_WEB_DEPS_FROM_EMPTY=1 proves the
# libraries' recipe on an empty cache first, once per recipe (web/deps.sh --from-empty).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/build-web}
export NODE_PATH=${NODE_PATH:-/usr/share/nodejs}
deps_args=()
[ "${ZINTAR_WEB_DEPS_FROM_EMPTY:-0}" = 1 ] && deps_args=(--from-empty)
deps=$("$root/web/deps.sh" "${deps_args[@]}")
if [ ! -f "$out/build.ninja" ]; then
  launcher=()
  command -v ccache >/dev/null && launcher=(-DCMAKE_C_COMPILER_LAUNCHER=ccache -DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  # Release at -O2: -O3 and link-time optimisation make a larger download for no measured gain here.
  # JavaScript-based exception handling: the toolchain's libraries come prebuilt for it.
  emcmake cmake -S "$root" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_FLAGS_RELEASE=-O2 \
    -DCMAKE_C_FLAGS_RELEASE=-O2 -DCMAKE_CXX_FLAGS=-fexceptions -DCMAKE_EXE_LINKER_FLAGS=-fexceptions \
    -DZINTAR_BENCH=OFF -DZINTAR_WEB_DEPS="$deps" "${launcher[@]}" >&2
fi
cmake --build "$out" --target zintar -j "$(nproc)" >&2
echo "$out/src/app"
