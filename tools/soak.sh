#!/usr/bin/env bash
# Plays levels headless with the autopilot for MINUTES of wall time in one process of the
# release build, then reports the levels played, the peak and final resident memory (and the
# memory minute by minute, to see it stay flat), the log's size and any line that says
# something went wrong. `tools/soak.sh MINUTES` (default 10).
set -euo pipefail
cd "$(dirname "$0")/.."
minutes="${1:-10}"
cmake --preset release >/dev/null
cmake --build --preset release -j "${SOAK_JOBS:-4}" --target lumiroad | tail -1

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
lever="Canvas1/gameplaypanel/rightgm/GearLever/Track"
# Levels 1 to 104 of Easy, Hard, Time and Random in turn, round and round: more than any soak
# gets through. Each one is started by hand, driven by the autopilot and given 45 s, won or not.
{
  echo "set-pref int carUnlocked_Permanent 0"
  for round in $(seq 1 40); do
    echo "set-pref int modeselectionz $(( (round - 1) % 4 + 1 ))"
    for level in $(seq 1 104); do
      cat <<LEVEL
log soak: level $level
play-level $level
wait-frames 2
wait-seconds 3.2
click Prompts/seatbel/SeatbeltButton
click Prompts/Key_Car_start/Box/Card/KeyButton
wait-seconds 2.3
drag $lever 0
autopilot on
wait-seconds 45
LEVEL
    done
  done
} > "$work/soak.txt"

build/release/lumiroad --headless --scene GamePlay --data-dir "$work/data" \
  --script "$work/soak.txt" >/dev/null 2>"$work/stderr.txt" &
pid=$!
rss() { awk -v k="$1" '$1 == k":" { print $2 }' "/proc/$pid/status" 2>/dev/null || true; }
start=$SECONDS
peak=0 final=0 first=""
trend=()  # resident memory at the end of each minute
while kill -0 "$pid" 2>/dev/null && [ $((SECONDS - start)) -lt $((minutes * 60)) ]; do
  sleep 2
  now="$(rss VmRSS)"
  [ -n "$now" ] || break
  final=$now
  hwm="$(rss VmHWM)"
  [ -n "$hwm" ] && [ "$hwm" -gt "$peak" ] && peak=$hwm
  [ -z "$first" ] && [ $((SECONDS - start)) -ge 60 ] && first=$now
  minute=$(((SECONDS - start) / 60))
  [ "$minute" -gt "${#trend[@]}" ] && trend+=("$now")
done
ended="still running"
if kill -0 "$pid" 2>/dev/null; then
  kill "$pid"
  wait "$pid" 2>/dev/null || true
else
  wait "$pid" && ended="the script ended" || ended="it exited with $?"
fi

levels="$(grep -c '^script: soak: level' "$work/stderr.txt" || true)"
logsize=$(( $(stat -c %s "$work/data/lumiroad.log" 2>/dev/null || echo 0) ))
older=$(( $(stat -c %s "$work/data/lumiroad.log.1" 2>/dev/null || echo 0) ))
echo "soak: $((SECONDS - start)) s, $ended"
echo "soak: levels started: $levels"
echo "soak: resident memory: after 1 min ${first:-?} kB, peak $peak kB, final $final kB"
echo "soak: resident memory minute by minute (kB): ${trend[*]}"
echo "soak: log: lumiroad.log $logsize bytes, lumiroad.log.1 $older bytes"
# The autopilot giving up is its planner's limit on a course, not a fault: counted apart.
echo "soak: autopilot gave up on $(grep -c '^autopilot: gave up' "$work/stderr.txt" || true) levels"
# What the game says when something is wrong, counted; the level's own chatter is not.
warnings="$(grep -viE '^script: soak: level|^autopilot: ' "$work/stderr.txt" |
  grep -iE 'warn|error|cannot|fail|refus|damag|gave up|runtime|leak|script line' |
  sed -E 's/[0-9]+/N/g' | sort | uniq -c | sort -rn | head -20 || true)"
if [ -n "$warnings" ]; then
  echo "soak: warnings:"
  echo "$warnings"
else
  echo "soak: warnings: none"
fi
