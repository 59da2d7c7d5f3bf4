#!/usr/bin/env bash
# Whole-game speed: the bot plays 300 s of game time on each level, headless. Prints the
# summary line of each run (wall time, speed relative to real time, peak memory) and the
# median speed over the levels. Usage: bench/headless-runs.sh [build folder] [seconds]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
seconds=${2:-300}
bin="$build/beadline"
[ -x "$bin" ] || { echo "no $bin: build first (cmake --build --preset default)" >&2; exit 1; }
data=$(mktemp -d)
trap 'rm -rf "$data"' EXIT
speeds=()
for level in assets/levels/*.json; do
  rm -rf "$data"/*
  line=$(SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$bin" --headless --autoplay --seed 1 \
    --level-file "$level" --seconds "$seconds" --data-dir "$data" 2>/dev/null | grep '^summary')
  speed=$(sed -E 's/.* speed=([0-9.]+)x.*/\1/' <<<"$line")
  speeds+=("$speed")
  printf '%-28s %s\n' "$(basename "$level")" "$line"
done
median=$(printf '%s\n' "${speeds[@]}" | sort -n | awk '{a[NR]=$1} END {print (NR%2 ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2)}')
echo "median speed over ${#speeds[@]} levels: ${median}x real time (aim: 1000x)"
