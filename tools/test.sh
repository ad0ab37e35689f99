#!/usr/bin/env bash
# Sets up, builds and runs every test. The default build is the sanitizer one (ASan and
# UBSan, warnings as errors); `tools/test.sh debug` or `tools/test.sh release` picks another.
# Where clang is installed, each fuzz target then runs for LUMI_FUZZ_SECONDS (30 s).
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-asan}"
tools/setup.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export LSAN_OPTIONS="${LSAN_OPTIONS:-suppressions=$PWD/tools/lsan.supp:print_suppressions=0}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# As many tests at once as there are cores (the game-spawning ones take two each): more only
# makes the sanitizer runs fight over the cores and the memory.
ctest --preset "$preset" -j "$(nproc)" --output-on-failure
if command -v clang++ >/dev/null; then
  tools/fuzz.sh "" "${LUMI_FUZZ_SECONDS:-30}"
fi
