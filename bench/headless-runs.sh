#!/usr/bin/env bash
# Whole-game speed: the bot plays every level headless, for several seeds, at the shipped
# tuning and at GameManager.moveBallSpeed=3. Prints, per level and tuning, the median speed
# relative to real time and the largest peak memory; with --old, the same for an older build
# run in turn with this one (so both see the same machine load), and the ratio new / old.
# Also the start-up (wall time to the end of the first headless frame, median of 7) and, with
# --long, one 3,000 s run on the waves level against a 300 s one (a run must not slow down as
# it goes on).
#
# Usage: bench/headless-runs.sh [--old OLD_BINARY] [--long] [build folder] [seconds]
# Budgets: at least 2,000x at the shipped tuning and 1,000x at moveBallSpeed 3 on every level;
# first frame within 120 ms; peak memory at most 50 MB headless.
set -euo pipefail
cd "$(dirname "$0")/.."
old=""
long=0
while [ $# -gt 0 ]; do
  case "$1" in
    --old) old=$(realpath "$2"); shift 2 ;;
    --long) long=1; shift ;;
    *) break ;;
  esac
done
build=${1:-build/default}
seconds=${2:-300}
bin="$(realpath "$build")/beadline"
[ -x "$bin" ] || { echo "no $bin: build first (cmake --build --preset default)" >&2; exit 1; }
[ -z "$old" ] || [ -x "$old" ] || { echo "no program at $old" >&2; exit 1; }
seeds=(1 2 3)
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT

# One run; prints "speed peak_memory_mb".
run() {
  local program=$1 level=$2 seed=$3 tuning=$4 secs=$5 extra=() line
  [ -n "$tuning" ] && extra=(--set "$tuning")
  rm -rf "${data:?}"/*
  line=$(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$program" --headless --autoplay \
    --seed "$seed" --level-file "$level" --seconds "$secs" --data-dir "$data" "${extra[@]}" \
    2>/dev/null | grep '^summary')
  sed -E 's/.* speed=([0-9.]+)x.* peak_memory_mb=([0-9.]+).*/\1 \2/' <<<"$line"
}

median() { sort -g | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}'; }
largest() { sort -g | tail -1; }

printf '%-12s %-8s %10s %8s' level tuning speed mem_mb
[ -n "$old" ] && printf ' %10s %8s %7s' old_speed old_mb ratio
echo
for level in assets/levels/*.json; do
  name=$(basename "$level" .json)
  for tuning in "" "GameManager.moveBallSpeed=3"; do
    new_speeds=() new_mems=() old_speeds=() old_mems=()
    for seed in "${seeds[@]}"; do
      read -r s m < <(run "$bin" "$level" "$seed" "$tuning" "$seconds")
      new_speeds+=("$s"); new_mems+=("$m")
      if [ -n "$old" ]; then
        read -r s m < <(run "$old" "$level" "$seed" "$tuning" "$seconds")
        old_speeds+=("$s"); old_mems+=("$m")
      fi
    done
    ns=$(printf '%s\n' "${new_speeds[@]}" | median)
    nm=$(printf '%s\n' "${new_mems[@]}" | largest)
    label=shipped
    [ -n "$tuning" ] && label=speed3
    printf '%-12s %-8s %9sx %8s' "$name" "$label" "$ns" "$nm"
    if [ -n "$old" ]; then
      os=$(printf '%s\n' "${old_speeds[@]}" | median)
      om=$(printf '%s\n' "${old_mems[@]}" | largest)
      printf ' %9sx %8s %6.2fx' "$os" "$om" "$(awk -v a="$ns" -v b="$os" 'BEGIN {print a / b}')"
    fi
    echo
  done
done

# Start-up: wall time of a run that stops after its first frame.
startup() {
  local program=$1 times=() t0 t1
  for _ in 1 2 3 4 5 6 7; do
    rm -rf "${data:?}"/*
    t0=$(date +%s%N)
    SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$program" --headless --frames 1 \
      --data-dir "$data" >/dev/null 2>&1
    t1=$(date +%s%N)
    times+=("$(((t1 - t0) / 1000000))")
  done
  printf '%s\n' "${times[@]}" | median
}
printf 'first headless frame: %s ms (median of 7)' "$(startup "$bin")"
[ -n "$old" ] && printf '; old build: %s ms' "$(startup "$old")"
echo

if [ "$long" = 1 ]; then
  waves=assets/levels/05-waves.json
  read -r short _ < <(run "$bin" "$waves" 1 "" 300)
  read -r longer m < <(run "$bin" "$waves" 1 "" 3000)
  echo "waves, seed 1: 300 s at ${short}x, 3000 s at ${longer}x (peak ${m} MB)"
fi
