#!/usr/bin/env bash
# Trials of the stores and of the files a run writes: damaged and foreign store files, kill -9,
# full and read-only mounts, a store locked by another program, two instances on one folder,
# a trace onto a full disk. Each trial prints "ok" or "FAIL" with what it saw; the last line
# counts them. Mount trials need root (tmpfs and bind mounts) and are skipped otherwise; the
# sqlite3 command-line tool reads the stores back.
# Usage: bench/store-trials.sh [build folder]
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/default}
bin="$(pwd)/$build/beadline"
[ -x "$bin" ] || { echo "no $bin: build first" >&2; exit 1; }
command -v sqlite3 >/dev/null || { echo "needs the sqlite3 tool (apt-get install sqlite3)" >&2; exit 1; }
export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
work=$(mktemp -d)
mounts=()
cleanup() {
  for m in "${mounts[@]}"; do umount "$m" 2>/dev/null; done
  rm -rf "$work"
}
trap cleanup EXIT
pass=0 fail=0
verdict() {  # name, condition result (0 = ok), detail
  if [ "$2" -eq 0 ]; then pass=$((pass + 1)); printf 'ok    %s\n' "$1"
  else fail=$((fail + 1)); printf 'FAIL  %s: %s\n' "$1" "$3"; fi
}
run() {  # data folder, seconds, extra args...; output in $out, exit code in $rc
  local dir=$1 secs=$2; shift 2
  out=$("$bin" --headless --autoplay --seed 5 --data-dir "$dir" --seconds "$secs" "$@" 2>&1)
  rc=$?
}
best() { sqlite3 "$1/prefs.sqlite" "SELECT value FROM prefs WHERE key='HIGHSCORE'" 2>/dev/null; }
asides() { ls "$1" | grep -c -E '\.(corrupt|foreign)-' ; }
fresh() {  # a folder with a store that holds a best score
  local d; d=$(mktemp -d -p "$work"); run "$d" 120 >/dev/null; echo "$d"
}

# --- damaged and foreign files ---
d=$(mktemp -d -p "$work"); head -c 8192 /dev/urandom > "$d/prefs.sqlite"
run "$d" 5; verdict "random bytes as the preference store: set aside, fresh store" \
  $([ "$(asides "$d")" = 1 ] && [ "$(sqlite3 "$d/prefs.sqlite" 'PRAGMA application_id')" != 0 ]; echo $?) "$out"
d=$(mktemp -d -p "$work"); head -c 8192 /dev/urandom > "$d/services.sqlite"
run "$d" 5; verdict "random bytes as the services database: set aside" $([ "$(asides "$d")" = 1 ]; echo $?) "$out"
d=$(fresh); b=$(best "$d"); python3 - "$d/prefs.sqlite" <<'EOF'
import sys
f = open(sys.argv[1], 'r+b'); f.seek(100); f.write(b'\x5a' * 64)
EOF
run "$d" 5; verdict "a store with its first page overwritten: set aside" $([ "$(asides "$d")" = 1 ]; echo $?) "$out"
d=$(fresh); truncate -s 1000 "$d/prefs.sqlite"
run "$d" 5; verdict "a truncated store: set aside" $([ "$(asides "$d")" = 1 ]; echo $?) "$out"
d=$(mktemp -d -p "$work"); sqlite3 "$d/prefs.sqlite" "CREATE TABLE notes(t); INSERT INTO notes VALUES('mine');"
run "$d" 5; verdict "another program's database at the store's path: set aside untouched" \
  $([ "$(ls "$d" | grep -c '\.foreign-')" = 1 ] && [ "$(sqlite3 "$d"/prefs.sqlite.foreign-* 'SELECT t FROM notes')" = mine ] && ! sqlite3 "$d"/prefs.sqlite.foreign-* .tables | grep -q prefs; echo $?) "$out"
d=$(mktemp -d -p "$work"); sqlite3 "$d/services.sqlite" "PRAGMA application_id=99; CREATE TABLE scores(x);"
run "$d" 5; verdict "a foreign stamp at the services path: set aside" $([ "$(ls "$d" | grep -c '\.foreign-')" = 1 ]; echo $?) "$out"
d=$(mktemp -d -p "$work"); : > "$d/prefs.sqlite"
run "$d" 5; verdict "an empty store file: adopted, nothing set aside" $([ "$(asides "$d")" = 0 ] && [ -n "$(best "$d")" ]; echo $?) "$out"
d=$(mktemp -d -p "$work"); sqlite3 "$d/prefs.sqlite" "CREATE TABLE prefs(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value); INSERT INTO prefs VALUES('HIGHSCORE',0,5000);"
run "$d" 5; verdict "a store made before the stamp: adopted, best kept" $([ "$(asides "$d")" = 0 ] && [ "$(best "$d")" = 5000 ]; echo $?) "$out"
d=$(mktemp -d -p "$work"); mkdir "$d/prefs.sqlite"
run "$d" 5; verdict "a folder at the store's path: one message, nothing moved" \
  $([ "$rc" = 0 ] && [ "$(grep -c warning <<<"$out")" = 1 ] && [ "$(asides "$d")" = 0 ]; echo $?) "$out"
d=$(fresh); sqlite3 "$d/prefs.sqlite" "UPDATE prefs SET value=99999999999 WHERE key='HIGHSCORE'; INSERT OR REPLACE INTO prefs VALUES('TARVO_COINS',0,'lots');"
run "$d" 5; verdict "tampered values: defaults with a warning" $(grep -q 'HIGHSCORE, TARVO_COINS are not of their kind' <<<"$out"; echo $?) "$out"

# --- kill -9 ---
kills=0 lost=0
for i in $(seq 1 20); do
  d=$(fresh); b=$(best "$d")
  "$bin" --headless --autoplay --seed "$i" --data-dir "$d" --seconds 100000 >/dev/null 2>&1 &
  pid=$!; sleep "0.$((RANDOM % 9 + 1))"; kill -9 "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  kills=$((kills + 1))
  [ "$(sqlite3 "$d/prefs.sqlite" 'PRAGMA quick_check')" = ok ] && [ "$(best "$d")" -ge "$b" ] && [ "$(asides "$d")" = 0 ] || lost=$((lost + 1))
done
verdict "kill -9 at a random moment ($kills trials): integrity ok, best kept" $([ "$lost" = 0 ]; echo $?) "$lost lost"

# --- a store held by another program, two instances ---
d=$(fresh); b=$(best "$d")
(printf 'PRAGMA locking_mode=EXCLUSIVE; BEGIN EXCLUSIVE; UPDATE prefs SET value=value;\n'; sleep 4; printf 'COMMIT;\n') | sqlite3 "$d/prefs.sqlite" >/dev/null &
sleep 0.5; run "$d" 30; wait
verdict "a store locked past the busy timeout: kept, session in memory" \
  $([ "$(asides "$d")" = 0 ] && [ "$(best "$d")" = "$b" ] && grep -q 'left as it is' <<<"$out"; echo $?) "$out"
both=0 bad=0
for i in $(seq 1 30); do
  d=$(mktemp -d -p "$work")
  "$bin" --headless --autoplay --seed "$i" --data-dir "$d" --seconds 200 > "$work/a.out" 2>&1 &
  "$bin" --headless --autoplay --seed "$i" --data-dir "$d" --seconds 200 > "$work/b.out" 2>&1; wait
  both=$((both + 1))
  [ "$(asides "$d")" = 0 ] && [ "$(sqlite3 "$d/prefs.sqlite" 'PRAGMA quick_check')" = ok ] &&
    [ "$(cat "$work/a.out" "$work/b.out" | grep -c 'another instance')" -le 1 ] || bad=$((bad + 1))
done
verdict "two instances starting at once on an empty folder ($both trials)" $([ "$bad" = 0 ]; echo $?) "$bad bad"

# --- write errors of the run's own files ---
run "$(mktemp -d -p "$work")" 5 --trace /dev/full
verdict "--trace onto a full device: message, exit 1" $([ "$rc" = 1 ] && grep -q 'could not be written whole' <<<"$out"; echo $?) "$rc $out"

# --- mounts ---
if [ "$(id -u)" != 0 ]; then
  echo "skip  mount trials (need root)"
else
  m=$(mktemp -d -p "$work"); mount -t tmpfs -o size=300k tmpfs "$m" && mounts+=("$m")
  src=$(fresh); b=$(best "$src"); cp "$src"/prefs.sqlite "$src"/services.sqlite "$m"/
  dd if=/dev/zero of="$m/fill" bs=4k >/dev/null 2>&1
  run "$m" 30; rm -f "$m/fill"
  verdict "a full disk at start: store kept untouched, best kept" \
    $([ "$(asides "$m")" = 0 ] && [ "$(best "$m")" = "$b" ]; echo $?) "$out"
  run "$m" 5 --trace "$m/t.jsonl"
  dd if=/dev/zero of="$m/fill" bs=4k >/dev/null 2>&1
  run "$m" 60 --trace "$m/t2.jsonl"; rm -f "$m/fill"
  verdict "a trace onto a full disk: message, exit 1" $([ "$rc" = 1 ] && grep -q 'could not be written whole' <<<"$out"; echo $?) "$rc"
  verdict "a full disk during a run: store intact" \
    $([ "$(asides "$m")" = 0 ] && [ "$(sqlite3 "$m/prefs.sqlite" 'PRAGMA quick_check')" = ok ] && [ "$(best "$m")" -ge "$b" ]; echo $?) "$out"
  umount "$m"
  ro=$(mktemp -d -p "$work"); src=$(fresh); b=$(best "$src")
  mount --bind "$src" "$ro" && mount -o remount,bind,ro "$ro" && mounts+=("$ro")
  run "$ro" 60 --trace "$work/ro.jsonl"
  verdict "a read-only mount with a store: read, says changes are not kept" \
    $(grep -q 'its values are loaded' <<<"$out" && [ "$(best "$src")" = "$b" ]; echo $?) "$out"
  umount "$ro"
  empty=$(mktemp -d -p "$work"); mount --bind "$empty" "$ro" && mount -o remount,bind,ro "$ro"
  run "$ro" 5
  verdict "an empty read-only mount: one message, no false move" \
    $([ "$(grep -c warning <<<"$out")" = 1 ] && ! grep -q moved <<<"$out"; echo $?) "$out"
  umount "$ro"
fi
f=$(mktemp -p "$work"); run "$f" 5
verdict "the data folder is a file: one message, the file untouched" \
  $([ "$(grep -c warning <<<"$out")" = 1 ] && [ ! -s "$f" ]; echo $?) "$out"

# --- command lines: each ends with exit 0, or 1 or 2 and a "beadline:" line; never a signal ---
d=$(mktemp -d -p "$work"); nonutf=$(printf 'caf\xe9')
printf '{"seed":1,"frames":18446744073709551615,"events":[[5,"press",0,0]]}' > "$work/huge.rec"
printf '{"seed":1,"events":[[5,"press",1e300,0]]}' > "$work/far.rec"
cmdlines=(
  "--frames" "--frames -1" "--frames 0" "--frames 1e9x" "--seconds nan" "--seconds -5"
  "--seconds 1e400" "--seed -1" "--seed 18446744073709551616" "--runs 0" "--at -1"
  "--frames 5 --seconds 5" "--no-such-option" "--set" "--set x" "--set .=" "--set A.b=1"
  "--set GameManager.speedUp=1e15" "--set GameManager.moveBallSpeed=1e16"
  "--set GameManager.moveBackSpeed=0" "--set BallController.reachDistance=-1"
  "--set GameManager.shootBallSpeed=0" "--set GameManager.timeSpeedUp=1e30"
  "--set GameManager.targetFrameRate=1000000" "--set AppInfo.APP_NAME=$nonutf"
  "--level-file /nonexistent.json" "--level-file /tmp" "--level-file /dev/null"
  "--replay /nonexistent.rec" "--replay /tmp" "--replay $work/huge.rec" "--replay $work/far.rec"
  "--game-data /nonexistent" "--game-data /tmp" "--trace /nonexistent/dir/t.jsonl"
  "--trace /tmp" "--record /nonexistent/dir/r.rec" "--screenshot /nonexistent/dir/s.png --at 0.1"
  "--data-dir /dev/null" "--clock-start 99999999999999" "--watch" "--level-file $work/$nonutf.json"
)
cp assets/levels/03-zigzag.json "$work/$nonutf.json"
bad=0
for c in "${cmdlines[@]}"; do
  # shellcheck disable=SC2086
  o=$(timeout 60 "$bin" --headless --data-dir "$d" --seconds 5 $c 2>&1); r=$?
  if [ "$r" -ge 3 ] || { [ "$r" != 0 ] && ! grep -q '^beadline' <<<"$o"; }; then
    bad=$((bad + 1)); echo "  bad command line ($r): $c"; fi
done
verdict "bad command lines (${#cmdlines[@]} cases): a message and exit 1 or 2, or a run" \
  $([ "$bad" = 0 ]; echo $?) "$bad without a clear end"

echo "trials: $((pass + fail)), failures: $fail"
[ "$fail" = 0 ]
