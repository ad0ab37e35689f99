#!/usr/bin/env bash
# Fuzzes one input format for real: `tools/fuzz.sh [target] [seconds]` (default: every target,
# 60 s each). Builds the clang `fuzz` preset, runs libFuzzer over a scratch copy of the
# target's corpus and stops at the first crash; a crash is saved in tests/fuzz/crashes/TARGET/
# where the replay tests pick it up once it is committed. Targets run side by side, one per core
# (FUZZ_PARALLEL changes that).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${2:-60}"
targets=()
for src in tests/fuzz/*_fuzz.cpp; do
  name="$(basename "$src" _fuzz.cpp)"
  if [ -z "${1:-}" ] || [ "$1" = "$name" ]; then targets+=("$name"); fi
done
[ ${#targets[@]} -gt 0 ] || { echo "fuzz: no target '$1' (see tests/fuzz/*_fuzz.cpp)"; exit 2; }

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j "${FUZZ_JOBS:-$(nproc)}" | tail -1
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT

# Runs one target; its output and exit status go to $logs/NAME and $logs/NAME.rc.
fuzz_one() {
  local name="$1" work crashes rc=0
  work="$(mktemp -d)"
  crashes="tests/fuzz/crashes/$name"
  mkdir -p "$crashes"
  # New inputs go to a scratch folder, so the checked-in seeds stay few and chosen.
  # A fixed seed (FUZZ_SEED) makes a run repeatable: a slower machine tries a prefix of the
  # same inputs, so what passed here passes in CI. Set FUZZ_SEED=0 for a fresh random run.
  build/fuzz/tests/fuzz/fuzz_"$name" -seed="${FUZZ_SEED:-1}" -max_total_time="$seconds" -print_final_stats=1 \
    -max_len=65536 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$crashes/" \
    "$work" "tests/fuzz/corpus/$name" "$crashes" >"$logs/$name" 2>&1 || rc=$?
  rm -rf "$work"
  echo "$rc" >"$logs/$name.rc"
}

# Each fuzzer is one process on one core: as many run side by side as there are cores, so a
# target gets the same time on a core as it would alone.
parallel="${FUZZ_PARALLEL:-$(nproc)}"
for name in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$parallel" ]; do wait -n || true; done
  fuzz_one "$name" &
done
wait
status=0
for name in "${targets[@]}"; do
  echo "fuzz: $name for ${seconds}s"
  tail -n 12 "$logs/$name"
  rc="$(cat "$logs/$name.rc")"
  if [ "$rc" -ne 0 ]; then echo "fuzz: $name failed (exit $rc)"; status=1; fi
done
exit "$status"
