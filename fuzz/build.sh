#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer in a build folder of their own (build-fuzz/ unless
# HC_FUZZ_BUILD_DIR says otherwise). Builds only; README.md says how to run them.
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD_DIR="${HC_FUZZ_BUILD_DIR:-build-fuzz}"
if [ ! -f "$BUILD_DIR/build.ninja" ]; then
  CC=clang CXX=clang++ cmake -S fuzz -B "$BUILD_DIR" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
fi
cmake --build "$BUILD_DIR" ${HC_FUZZ_JOBS:+-j "$HC_FUZZ_JOBS"}
