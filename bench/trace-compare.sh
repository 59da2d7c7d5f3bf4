#!/usr/bin/env bash
# Same seed, same run: plays every level with two builds of the game and compares the traces
# byte for byte. A change that only makes the game faster must print no difference.
#
# Usage: bench/trace-compare.sh OLD_BINARY NEW_BINARY [seconds] [seeds...]
# Runs each level at the shipped tuning and at GameManager.moveBallSpeed=3, for every seed
# (default 1 2 3), 120 s of game time each, six runs at a time, each with a fresh data folder.
# Exits 1 when any pair of traces differs (and names the first differing line of each).
set -uo pipefail
cd "$(dirname "$0")/.."
[ $# -ge 2 ] || { sed -n '2,9p' "$0" >&2; exit 2; }
old=$(realpath "$1")
new=$(realpath "$2")
seconds=${3:-120}
shift $(($# >= 3 ? 3 : 2))
seeds=("$@")
[ ${#seeds[@]} -gt 0 ] || seeds=(1 2 3)
for bin in "$old" "$new"; do
  [ -x "$bin" ] || { echo "no program at $bin" >&2; exit 2; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# One run: label, binary, level, seed, tuning (may be empty).
run() {
  local out=$1 bin=$2 level=$3 seed=$4 tuning=$5 data
  data=$(mktemp -d "$work/data.XXXXXX")
  local extra=()
  [ -n "$tuning" ] && extra=(--set "$tuning")
  SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "$bin" --headless --autoplay --seed "$seed" \
    --level-file "$level" --seconds "$seconds" --data-dir "$data" --trace "$out" \
    "${extra[@]}" >/dev/null 2>&1
  rm -rf "$data"
}
export -f run
export work seconds

jobs=()
for level in assets/levels/*.json; do
  for seed in "${seeds[@]}"; do
    for tuning in "" "GameManager.moveBallSpeed=3"; do
      name="$(basename "$level" .json)-s$seed${tuning:+-speed3}"
      jobs+=("$name|$level|$seed|$tuning")
    done
  done
done

printf '%s\n' "${jobs[@]}" | xargs -P 6 -I{} bash -c '
  IFS="|" read -r name level seed tuning <<<"{}"
  run "$work/$name.old" "'"$old"'" "$level" "$seed" "$tuning"
  run "$work/$name.new" "'"$new"'" "$level" "$seed" "$tuning"'

status=0
for job in "${jobs[@]}"; do
  name=${job%%|*}
  if [ ! -s "$work/$name.old" ] || [ ! -s "$work/$name.new" ]; then
    echo "MISSING $name (a run wrote no trace)"
    status=1
  elif cmp -s "$work/$name.old" "$work/$name.new"; then
    echo "same    $name ($(wc -l <"$work/$name.new") lines)"
  else
    line=$(cmp "$work/$name.old" "$work/$name.new" | sed -E 's/.* line ([0-9]+).*/\1/')
    echo "DIFFER  $name from line $line"
    echo "   old: $(sed -n "${line}p" "$work/$name.old" | cut -c1-160)"
    echo "   new: $(sed -n "${line}p" "$work/$name.new" | cut -c1-160)"
    status=1
  fi
done
[ $status -eq 0 ] && echo "all ${#jobs[@]} traces identical" || echo "traces differ"
exit $status
