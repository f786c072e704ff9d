#!/usr/bin/env bash
# End-to-end test of a window taken away at any moment of the start: the program never
# crashes or hangs, it ends through its normal quit path with exit code 0.
#
#   tests/e2e/window_loss.sh [BUILD_FOLDER]     (default: build)
#
# Under a virtual X server (xvfb-run -a) at 1024 x 768, started with "-SHOW_VIDEO 0" (the
# intro, which a close ends with exit code -1 as it should, is skipped) and one profile:
# 1. CLOSES times, the window is destroyed from outside (xdotool windowclose) at a moment
#    from 0 to 3 s after it maps: before the graphics device exists, while the game loads, or
#    at the title. Each time the program ends with exit code 0 and the profile file still
#    holds its profile. The window shows a few milliseconds before its graphics device exists
#    (a full-screen start), so the first CLOSES_AT_ONCE closes come as soon as it is seen
#    mapped, and the random moments of the others lean to the start (a uniform fraction,
#    cubed, of the 3 s: a fifth fall in the first 25 ms).
# 2. Once, the X server itself is killed at such a moment: the program ends with exit code 0
#    within LOST_SECONDS, having used little processor time meanwhile (no spinning on the
#    dead connection), and the profile file still holds its profile.
# The moments come from bash's RANDOM, seeded with WINDOW_LOSS_SEED (default: the time); the
# seed is printed so that a failure can be repeated. Needs xvfb-run and xdotool. Prints
# "N passed, N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

CLOSES=20
CLOSES_AT_ONCE=5
# The latest moment after the window maps at which it is taken away, in milliseconds.
LATEST_MS=3000
# How long the program may take to end once the X server is gone: a second to notice and to
# save, and room for a loaded machine.
LOST_SECONDS=15
# The processor time the program may use from the server's end to its own: saving takes a
# fraction of it; a program spinning on the lost connection uses all of the time it gets.
LOST_CPU_MS=3000

# random_moment: sets `moment` to a moment from 0 to LATEST_MS ms, leaning to 0 (see above).
random_moment() {
  local fraction=$RANDOM
  moment=$((LATEST_MS * fraction * fraction * fraction / (32767 * 32767 * 32767)))
}

# start_until_mapped PROGRAM ARGS...: starts the program (sets `pid`) and looks for its window
# until it shows (sets `wid`), a look every few milliseconds (xdotool's own --sync looks twice
# a second, which would let most closes miss the moments right after the window maps); exits
# with 90 when no window shows.
start_until_mapped() {
  local end=$((SECONDS + START_SECONDS))
  seed_profile
  SDL_VIDEODRIVER=x11 "$@" &
  pid=$!
  wid=""
  while [ -z "$wid" ] && [ "$SECONDS" -lt "$end" ] && kill -0 "$pid" 2>/dev/null; do
    wid=$(xdotool search --onlyvisible --name "Quindle Solitaire" 2>/dev/null | head -n 1)
  done
  [ -n "$wid" ] || give_up 90 "no window appeared"
}

# sleep_ms MS: waits that many milliseconds. Used only to choose the moment of a loss, which
# is what the test varies, never to wait for something to happen.
sleep_ms() { sleep "$(($1 / 1000)).$(printf '%03d' $(($1 % 1000)))"; }

# cpu_ms PID: the processor time the process has used so far, in milliseconds (its own
# threads, user and system).
cpu_ms() {
  local fields
  read -ra fields < <(sed 's/.*) //' "/proc/$1/stat" 2>/dev/null) || return 1
  echo $(((fields[11] + fields[12]) * 1000 / $(getconf CLK_TCK)))
}

# await_end SECONDS: waits that long at most for the program (`pid`) to end; sets `status`
# (124 when it did not end; it is killed then) and `cpu` (its processor time in ms, as last
# seen before it ended).
await_end() {
  local end=$((SECONDS + $1)) seen
  cpu=$(cpu_ms "$pid") || cpu=0
  while [ "$SECONDS" -lt "$end" ] && kill -0 "$pid" 2>/dev/null; do
    seen=$(cpu_ms "$pid") && cpu=$seen
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    kill -KILL "$pid" 2>/dev/null
    wait "$pid" 2>/dev/null
    status=124
    return
  fi
  wait "$pid"
  status=$?
}

# now_ms: the time now in milliseconds.
now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }

if [ "${1:-}" = "--inside-x-close" ]; then
  # [SECTION] Inside the virtual X server: start, close at a random moment, again and again.
  bin=$2 results=$3 seed=$4 log="$XDG_DATA_HOME/quindle/logs/logfile.log"
  RANDOM=$seed
  for run in $(seq 1 "$CLOSES"); do
    rm -f "$log"
    moment=0
    [ "$run" -le "$CLOSES_AT_ONCE" ] || random_moment
    start_until_mapped "$bin" -SHOW_VIDEO 0
    [ "$moment" -eq 0 ] || sleep_ms "$moment"
    xdotool windowclose "$wid" 2>/dev/null
    await_end "$STEP_SECONDS"
    cp "$log" "$results.$run.log" 2>/dev/null
    echo "$run $moment $status" >> "$results"
  done
  exit 0
fi

if [ "${1:-}" = "--inside-x-kill" ]; then
  # [SECTION] Inside the virtual X server: start, then end the server itself.
  bin=$2 results=$3 seed=$4
  RANDOM=$seed
  random_moment
  start_until_mapped "$bin" -SHOW_VIDEO 0
  server=$(tr -d ' \n' < "/tmp/.X${DISPLAY#:}-lock")
  sleep_ms "$moment"
  before=$(cpu_ms "$pid") || before=0
  started=$(now_ms)
  kill -KILL "$server"
  await_end "$LOST_SECONDS"
  echo "$moment $status $(($(now_ms) - started)) $((cpu - before))" > "$results"
  exit 0
fi

prepare_run "${1:-build}"
cd "$build"
seed=${WINDOW_LOSS_SEED:-$((${EPOCHREALTIME/./} % 32768))}
echo "seed $seed (WINDOW_LOSS_SEED=$seed repeats these moments)"

# holds_profile: the profile file still holds the profile the start was seeded with.
holds_profile() { [ "$(profile_names "$profile")" = "Dev" ]; }

# [SECTION] 1. The window closed at random moments.
virtual_x "$here/window_loss.sh" --inside-x-close "$bin" "$work/closes" "$seed" > "$work/closes.out" 2>&1
for run in $(seq 1 "$CLOSES"); do
  read -r _ moment status <<< "$(grep "^$run " "$work/closes" 2>/dev/null)"
  check "closed ${moment:-?} ms after the window mapped: the program ends with exit code 0 (got ${status:-nothing})" \
    test "${status:-x}" = 0
done
check "... and the profile file still holds its profile" holds_profile

# [SECTION] 2. The X server killed at a random moment.
virtual_x "$here/window_loss.sh" --inside-x-kill "$bin" "$work/kill" "$((seed + 1))" > "$work/kill.out" 2>&1
read -r moment status took cpu < "$work/kill" 2>/dev/null
check "the X server killed ${moment:-?} ms after the window mapped: the program ends with exit code 0 (got ${status:-nothing})" \
  test "${status:-x}" = 0
check "... within $LOST_SECONDS s (took ${took:-?} ms)" test "${status:-124}" != 124
check "... using ${cpu:-?} ms of processor time meanwhile, not spinning (at most $LOST_CPU_MS)" \
  test "${cpu:-999999}" -le "$LOST_CPU_MS"
check "... and the profile file still holds its profile" holds_profile

if [ "$failed" -ne 0 ]; then
  echo "--- closes:"; grep -v '^ALSA' "$work/closes.out" 2>/dev/null
  while read -r run moment status; do
    [ "$status" = 0 ] && continue
    echo "--- program log of close $run ($moment ms):"; tail -n 20 "$work/closes.$run.log" 2>/dev/null
  done < "$work/closes"
  echo "--- kill:"; grep -v '^ALSA' "$work/kill.out" 2>/dev/null
  echo "--- program log:"; tail -n 30 "$log" 2>/dev/null
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
