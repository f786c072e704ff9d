#!/usr/bin/env bash
# End-to-end test of a second copy of the game started on the same user data folder, under a
# virtual X server (xvfb-run -a) with a temporary user data folder.
#
#   tests/e2e/second_instance.sh [BUILD_FOLDER]     (default: build)
#
# 1. The first copy starts a free game (Klondike draw one, "-START_VARIANT"), which its profile
#    counts as started.
# 2. A second copy started meanwhile, with message boxes on, shows a box that says the folder
#    is in use (or, where the virtual X server lacks the box's font, writes the box's text on
#    standard error); once the box is closed it ends with exit code 1 and says so on standard
#    error, without a window of its own and without touching anything in the folder (every
#    file as it was, the first copy's log file the same file).
# 3. The first copy plays on; asked to quit (SIGTERM), it ends with exit code 0 and its profile
#    keeps the game it started.
# Needs xvfb-run, xdotool and iconv. Prints "N passed, N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

# Every file of the user data folder but the log, with its size, time and checksum, one a line.
folder_state() {
  (cd "$folder" && find . -path ./logs -prune -o -type f -printf '%p %s %T@ ' -exec md5sum {} \;) | sort
}

if [ "${1:-}" = "--inside-x" ]; then
  # [SECTION] Inside the virtual X server: the first copy at its table, the second started.
  bin=$2 work=$3 shots=$3/shot
  folder=$XDG_DATA_HOME/quindle log=$XDG_DATA_HOME/quindle/logs/logfile.log
  start_program "$bin" -SHOW_VIDEO 0 -START_VARIANT KLASSIKER/KLONDIKE/KLONDIKE_DRAW_ONE -GAME_NAME 5
  first=$pid
  leave_title
  table_step dealt table_shown

  folder_state > "$work/before.state"
  stat -c %i "$log" > "$work/before.log-inode"
  cp "$folder/profile.prf" "$work/profile.before"
  env -u QUINDLE_NO_DIALOGS SDL_VIDEODRIVER=x11 "$bin" -SHOW_VIDEO 0 > "$work/second.err" 2>&1 &
  second=$!
  # The second copy ends by itself once its box is closed (Return); one that plays on is ended
  # here.
  pid=$second
  end=$((SECONDS + STEP_SECONDS))
  while kill -0 "$second" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do
    box=$(xdotool search --onlyvisible --name '^Fehler!$' 2>/dev/null | head -n 1)
    if [ -n "$box" ]; then
      [ -e "$work/box-shown" ] || wingrab grab "$box" "$shots-box.png" 2>/dev/null
      : > "$work/box-shown"
      xdotool windowfocus --sync "$box" 2>/dev/null
      xdotool key Return
    fi
    sleep 0.2
  done
  kill "$second" 2>/dev/null
  wait "$second"
  echo $? > "$work/second.status"
  xdotool search --onlyvisible --name "Quindle Solitaire" 2>/dev/null | wc -l > "$work/windows"
  folder_state > "$work/after.state"
  stat -c %i "$log" > "$work/after.log-inode"

  pid=$first
  kill -0 "$pid" 2>/dev/null || give_up 92 "the first copy ended while the second started"
  kill -TERM "$pid"
  finish_program "the quit request did not end the first copy"
fi

prepare_run "${1:-build}"
cd "$build"

virtual_x "$here/second_instance.sh" --inside-x "$bin" "$work" > "$work/run.log" 2>&1
status=$?
check "the first copy dealt its game and ended on a quit request with exit code 0 (got $status)" test "$status" -eq 0
# A box needs a font the virtual X server may lack; the program then writes the box's text on
# standard error instead.
check "a second copy on the same folder showed a box, or its text where none could show" \
  eval 'test -e "$work/box-shown" || grep -qF "[message box] Fehler!: " "$work/second.err"'
check "... and ended with exit code 1 once it was closed (got $(cat "$work/second.status" 2>/dev/null))" \
  test "$(cat "$work/second.status" 2>/dev/null)" = 1
check "... saying on standard error that the folder is in use" \
  grep -qF "already running with the player data in $folder" "$work/second.err"
check "... without a window of its own" test "$(cat "$work/windows" 2>/dev/null)" = 1
check "... touching no file in the folder" cmp -s "$work/before.state" "$work/after.state"
check "... nor the first copy's log" cmp -s "$work/before.log-inode" "$work/after.log-inode"
# started_game FILE: the profile file counts the game the first copy started.
started_game() { profile_text "$1" | grep -q 'NAME="VAR_STATS"[^>]* STARTED="1"'; }
check "the first copy's profile keeps the game it started" started_game "$profile"
check "... which it saved after the second copy had gone" eval '! started_game "$work/profile.before"'
[ -s "$work/shot-box.png" ] && cp "$work/shot-box.png" "$out/second_instance-box.png"

if [ "$failed" -ne 0 ]; then
  echo "--- run:"; cat "$work/run.log"
  echo "--- second copy:"; cat "$work/second.err" 2>/dev/null
  echo "--- folder before and after:"; diff "$work/before.state" "$work/after.state"
  echo "--- program log:"; tail -n 30 "$log" 2>/dev/null
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
