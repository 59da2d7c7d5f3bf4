#!/usr/bin/env bash
# The game's frame against the chain's length, through the real frame loop: the game plays
# headless with nobody shooting on a level whose track holds about 1,200 balls
# (bench/levels/long-chain.json: two layers of rows, the second nearer the camera). The
# opening rush, made longer or shorter with GameManager.timeSpeedUp, fills the track with
# about 100, 300 or 1,000 balls; the chain then rolls on at the shipped speed and the frames
# of the next six seconds are timed around the world's step (no drawing). Prints the median
# frame of each run, the median of five runs, and the cost of 1,000 balls against 100; with
# --old, the same for an older build run in turn with this one, so both see the same load.
#
# Usage: bench/chain-length.sh [--old OLD_BINARY] [build folder]
# Budget: 1,000 balls at most 8 times the cost of 100.
set -euo pipefail
cd "$(dirname "$0")/.."
old=""
if [ "${1:-}" = "--old" ]; then old=$(realpath "$2"); shift 2; fi
build=${1:-build/default}
bin="$(realpath "$build")/beadline"
[ -x "$bin" ] || { echo "no $bin: build first (cmake --build --preset default)" >&2; exit 1; }
[ -z "$old" ] || [ -x "$old" ] || { echo "no program at $old" >&2; exit 1; }
level=bench/levels/long-chain.json
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

# rush (timeSpeedUp), window start and end in game seconds: the chain holds about 100, 300
# and 1,000 balls through the window (a ball joins every 0.6 s once the rush is over).
cases=("100 3.3 6 12" "300 10.8 13.5 19.5" "1000 36 38.6 44.6")

# One run; prints the median frame in milliseconds and the balls on the track at the end.
run() {
  local program=$1 rush=$2 from=$3 to=$4 line
  rm -rf "${data:?}"/*
  line=$(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$program" --headless --autostart \
    --seed 3 --level-file "$level" --seconds "$to" --measure-from "$from" --data-dir "$data" \
    --set "GameManager.timeSpeedUp=$rush" 2>/dev/null | grep '^summary')
  sed -E 's/.* peak_balls=([0-9]+).* step_median_ms=([0-9.]+).*/\2 \1/' <<<"$line"
}
median() { sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }

declare -A new_ms old_ms
printf '%-6s %6s %10s %-40s' balls peak median_ms runs
[ -n "$old" ] && printf ' %10s %7s' old_ms ratio
echo
for c in "${cases[@]}"; do
  read -r balls rush from to <<<"$c"
  news=() olds=() peak=0
  for _ in 1 2 3 4 5; do
    read -r ms peak < <(run "$bin" "$rush" "$from" "$to")
    news+=("$ms")
    if [ -n "$old" ]; then
      read -r ms _ < <(run "$old" "$rush" "$from" "$to")
      olds+=("$ms")
    fi
  done
  new_ms[$balls]=$(printf '%s\n' "${news[@]}" | median)
  printf '%-6s %6s %10s %-40s' "$balls" "$peak" "${new_ms[$balls]}" "${news[*]}"
  if [ -n "$old" ]; then
    old_ms[$balls]=$(printf '%s\n' "${olds[@]}" | median)
    printf ' %10s %7.2f' "${old_ms[$balls]}" "$(awk "BEGIN {print ${new_ms[$balls]} / ${old_ms[$balls]}}")"
  fi
  echo
done
printf '1,000 balls against 100: %.2fx (budget 8x)' "$(awk "BEGIN {print ${new_ms[1000]} / ${new_ms[100]}}")"
[ -n "$old" ] && printf '; old build %.2fx' "$(awk "BEGIN {print ${old_ms[1000]} / ${old_ms[100]}}")"
echo
