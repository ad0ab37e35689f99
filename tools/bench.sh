#!/usr/bin/env bash
# Builds the release preset, runs every benchmark in bench/ (each benchmark in a process of
# its own, so that each reports its own peak memory) and prints one table: benchmark and
# figure, value, unit and the goal where there is one, then the machine's load.
#   tools/bench.sh [FILTER]   # FILTER: a regular expression over "binary/benchmark" names
# BENCH_BASELINE=DIR (another checkout's build/release, built beforehand) runs the same
# benchmarks of that build too, each right before this build's, and adds its column: both see
# the same load. LUMI_BENCH_FRAMES=n shortens bench_render's runs (600 frames each).
set -euo pipefail
cd "$(dirname "$0")/.."
filter="${1:-.}"
baseline="${BENCH_BASELINE:-}"
cmake --preset release >/dev/null
cmake --build --preset release -j "${BENCH_JOBS:-4}" | tail -1

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/this" "$work/base"
export SDL_AUDIODRIVER=dummy
# The frame goals hold for two rasteriser threads; LP_NUM_THREADS=n in the caller's
# environment measures another count.
export LP_NUM_THREADS="${LP_NUM_THREADS:-2}"

# One benchmark of one build into DIR/BINARY~BENCHMARK.json.
run() {
  local build="$1" name="$2" bench="$3" dir="$4"
  local out="$dir/$name~$(echo "$bench" | tr '/:' '__').json"
  [ -x "$build/bench/$name" ] || return 0
  "$build/bench/$name" --benchmark_filter="^$(printf '%s' "$bench" | sed 's/[][\.*^$+?(){}|]/\\&/g')\$" \
    --benchmark_out_format=json --benchmark_out="$out" >/dev/null 2>"$out.log" ||
    echo "bench: $name/$bench failed in $build" >&2
}

for bin in build/release/bench/bench_*; do
  [ -x "$bin" ] || continue
  name="$(basename "$bin")"
  for bench in $("$bin" --benchmark_list_tests 2>/dev/null); do
    echo "$name/$bench" | grep -Eq -- "$filter" || continue
    echo "bench: $name/$bench" >&2
    [ -z "$baseline" ] || run "$baseline" "$name" "$bench" "$work/base"
    run build/release "$name" "$bench" "$work/this"
  done
done

# Goals, by benchmark name (a prefix) and figure.
goals="$work/goals"
cat >"$goals" <<'GOALS'
bench_gameplay/GamePlayFrameDriving time 20
bench_gameplay/GamePlayFrameDriving steady_allocs/frame 0
bench_render/LevelSceneFrameSoftware p99_ms 16.7
bench_render/DemoSceneFrameSoftware p99_ms 12
bench_render/LevelSceneFrame draw_calls 120
bench_render/DemoSceneFrame draw_calls 60
bench_render/DemoSceneFrame x_floor 1.3
bench_render/LevelSceneFrame x_floor 1.3
bench_render/BusiestLevelFrame x_floor 1.3
bench_render/LevelSceneFrame peak_rss_mb 150
bench_render/BusiestLevelFrame peak_rss_mb 150
bench_garage/MainMenuGarageFrame time 60
GOALS

# Google Benchmark writes one key a line: each benchmark's time and counters as rows of
# "benchmark figure<TAB>value<TAB>unit".
rows() {
  for out in "$1"/*.json; do
    [ -s "$out" ] || continue
    file="$(basename "$out")"
    awk -v bin="${file%%~*}" '
      BEGIN {
        split("family_index per_family_instance_index repetitions repetition_index threads " \
              "iterations real_time cpu_time", s, " ")
        for (i in s) skip[s[i]] = 1
      }
      function row(figure, value, unit) {
        printf "%s/%s%s %s\t%s\t%s\n", bin, name, label, figure, sprintf("%.4g", value), unit
      }
      /"benchmarks": \[/ { inside = 1; next }
      !inside { next }
      /^    \{/ { name = ""; label = ""; n = 0; delete key; delete val; next }
      /^      "name":/ {
        name = $2; gsub(/[",]/, "", name); sub(/\/iterations:[0-9]+/, "", name); sub(/\/manual_time$/, "", name)
        sub(/^BM_/, "", name)
        next
      }
      /^      "label":/ {
        l = $0; sub(/^[^:]*: "/, "", l); sub(/",?$/, "", l); sub(/ \(.*/, "", l); label = " (" l ")"
        next
      }
      /^      "time_unit":/ { unit = $2; gsub(/[",]/, "", unit); next }
      /^      "[^"]+": -?[0-9][0-9.e+-]*,?$/ {
        k = $0; sub(/^ *"/, "", k); sub(/":.*/, "", k)
        v = $NF; gsub(/,/, "", v)
        key[++n] = k; val[k] = v; next
      }
      /^    \}/ {
        if (name == "") next
        row("time", val["real_time"], unit)
        for (i = 1; i <= n; ++i) {
          k = key[i]
          if (k in skip) continue
          row(k, val[k], k ~ /_ms$/ ? "ms" : k ~ /_mb$/ ? "MB" : k ~ /^x_/ ? "x" : "")
        }
        name = ""
      }
    ' "$out"
  done
}
rows "$work/this" >"$work/this.rows"
rows "$work/base" >"$work/base.rows"

awk -F'\t' -v goals="$goals" -v compare="${baseline:+1}" '
  BEGIN {
    while ((getline line < goals) > 0) {
      split(line, g, " ")
      goal[g[1] SUBSEP g[2]] = g[3]
      prefixes[g[1]] = 1
    }
  }
  FILENAME == ARGV[1] { base[$1] = $2; next }
  {
    split($1, parts, " ")
    figure = parts[length(parts)]
    want = ""
    for (p in prefixes)
      if (index($1, p) == 1 && ((p SUBSEP figure) in goal)) want = "<= " goal[p SUBSEP figure]
    if (!header++) {
      if (compare) printf "%-66s %10s %10s  %-4s %s\n", "benchmark figure", "baseline", "this", "unit", "goal"
      else printf "%-66s %10s  %-4s %s\n", "benchmark figure", "value", "unit", "goal"
    }
    if (compare) printf "%-66s %10s %10s  %-4s %s\n", $1, ($1 in base) ? base[$1] : "-", $2, $3, want
    else printf "%-66s %10s  %-4s %s\n", $1, $2, $3, want
  }
' "$work/base.rows" "$work/this.rows"

for log in "$work"/*/*.log; do
  if grep -qi "error" "$log"; then echo "--- $(basename "$log" .json.log)"; cat "$log"; fi
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores; rasteriser threads: $LP_NUM_THREADS"
