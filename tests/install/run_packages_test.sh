#!/usr/bin/env bash
# What each ./run command installs: a player's commands take the build and the game's run time and
# nothing of the tests' (no Redis service, no clang, no virtual display, no test libraries, no browser),
# the server not even the GL drivers; the test command takes everything the others do. Then a player's
# configure (tests and benchmarks off) must not look for the test libraries at all, or `./run play` on a
# machine with only its own packages would stop in cmake.
# usage: run_packages_test.sh SOURCE WORK GENERATOR
set -euo pipefail
source=$1 work=$2 generator=$3
failures=0
fail() {
  echo "FAIL: $*" >&2
  failures=$((failures + 1))
}
list() { ZINTAR_SKIP_WEB=${skip_web:-0} "$source/run" --print-packages "$1" | sort -u; }
has() { list "$1" | grep -qxF "$2"; }
within() {  # the packages of $1 are all among those of $2
  local extra
  extra=$(comm -23 <(list "$1") <(list "$2") | tr '\n' ' ')
  [ -z "$extra" ] || fail "./run $1 installs what ./run $2 does not: $extra"
}

for command in play build server test web web-test; do
  [ -n "$(list "$command")" ] || fail "./run $command installs nothing"
done
for name in redis-server clang libgtest-dev libgmock-dev libbenchmark-dev xvfb emscripten chromium; do
  has play "$name" && fail "./run play installs $name"
  has server "$name" && fail "./run server installs $name"
done
for name in libgl1-mesa-dri fonts-dejavu-core; do
  has server "$name" && fail "./run server installs $name, which only the game needs"
  has play "$name" || fail "./run play lacks $name"
done
within server play
cmp -s <(list play) <(list build) || fail "./run play and ./run build install different packages"
for command in play web web-test; do within "$command" test; done
for name in redis-server libgtest-dev libbenchmark-dev clang emscripten chromium; do
  has test "$name" || fail "./run test lacks $name"
done
skip_web=1
has test emscripten && fail "ZINTAR_SKIP_WEB=1 ./run test still installs emscripten"
has test redis-server || fail "ZINTAR_SKIP_WEB=1 ./run test lacks redis-server"
skip_web=0
if "$source/run" --print-packages nonsense >/dev/null 2>&1; then fail "an unknown command has a package list"; fi

# A player's configure, as ./run play makes it.
rm -rf "$work"
if ! cmake -S "$source" -B "$work" -G "$generator" -DZINTAR_TESTS=OFF -DZINTAR_BENCH=OFF >"$work.log" 2>&1; then
  fail "a configure without tests and benchmarks failed: $(tail -5 "$work.log")"
else
  grep -qE '^(GTest|benchmark)_DIR:' "$work/CMakeCache.txt" && fail "a player's configure looks for the test libraries"
  [ -z "$(ctest --test-dir "$work" -N | grep -E '^ *Test +#')" ] || fail "a player's configure has tests"
fi
rm -rf "$work" "$work.log"
[ "$failures" = 0 ] && echo "package lists and a player's configure: as expected"
exit $((failures > 0))
