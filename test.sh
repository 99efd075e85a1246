#!/usr/bin/env bash
# Installs what is missing, builds everything (tests, benchmarks and fuzz
# targets) and runs every test through CTest. The exit status is the tests'
# verdict. Tests run with AddressSanitizer and UndefinedBehaviorSanitizer
# unless HC_SANITIZE=OFF.
set -euo pipefail
cd "$(dirname "$0")"

./scripts/install-deps.sh

# The feature areas include only what the area map lets them use
# (src/features/areas.cmake); a wrong include fails before anything builds.
cmake -P scripts/check_area_includes.cmake

SANITIZE="${HC_SANITIZE:-ON}"
BUILD_DIR="${HC_TEST_BUILD_DIR:-build-test}"
JOBS="$(nproc)"

# The compiler cache lives outside the clone, so a fresh clone on the same
# machine (and CI runs after the first) reuse it.
export CCACHE_DIR="${CCACHE_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}/healthclient-ccache}"
export CCACHE_MAXSIZE="${CCACHE_MAXSIZE:-5G}"

cmake -S . -B "$BUILD_DIR" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DHC_SANITIZE="$SANITIZE" \
  -DHC_BUILD_TESTS=ON -DHC_BUILD_BENCH=ON
# The fuzz targets build beside the main tree at the lowest priority: they use
# the cores that the main build leaves idle (its last links, the slowest
# batches) and the tests' waits, and get the whole machine once those are done.
FUZZ_LOG="$BUILD_DIR/fuzz-build.log"
fuzz_pid=""
if [ -f fuzz/build.sh ]; then
  HC_FUZZ_JOBS="${HC_FUZZ_JOBS:-$JOBS}" nice -n 19 ./fuzz/build.sh > "$FUZZ_LOG" 2>&1 &
  fuzz_pid=$!
fi
fuzz_done() {
  if [ -n "$fuzz_pid" ] && ! wait "$fuzz_pid"; then
    tail -n 40 "$FUZZ_LOG"
    echo "The fuzz targets failed to build (whole log: $FUZZ_LOG)." >&2
    return 1
  fi
}
if ! cmake --build "$BUILD_DIR" -j "$JOBS"; then
  fuzz_done || true
  exit 1
fi

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:strict_string_checks=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/scripts/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
status=0
ctest --test-dir "$BUILD_DIR" --output-on-failure -j "$JOBS" || status=$?
fuzz_done || status=1
exit "$status"
