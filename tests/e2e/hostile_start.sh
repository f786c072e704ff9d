#!/usr/bin/env bash
# End-to-end starts that go wrong in ways a player meets, each under a virtual X server
# (xvfb-run -a) with a temporary user data folder.
#
#   tests/e2e/hostile_start.sh [BUILD_FOLDER]     (default: build)
#
# 1. The user data folder cannot be made ($XDG_DATA_HOME lies below a regular file, or
#    "quindle" is a regular file): one line names the folder and the system's reason.
# 2. The data folder is the program's own: started from a folder with a "data" subfolder (as a
#    home folder may have), the program still shows its title from the archive beside it; a
#    copy of the program beside a "data" folder and a quindle.gob that is no archive ends
#    with exit code 1 and one line that names that file and the reason.
# 3. config.cfg holds 64 KiB of random bytes: one log line names the file and says it is
#    damaged, and the player is told in a box (a line on standard error here); the file is
#    kept aside as config.cfg.broken byte for byte, and a sound one is saved at the end.
# In 1, 3 and the first of 2 the program starts anyway and a quit request (SIGTERM) ends it.
# 4. The window is destroyed from outside (xdotool windowclose) or the connection to the X
#    server is closed (xkill) while the main menu shows: the program ends through its normal
#    quit path with exit code 0 and saves its settings.
# Needs xvfb-run, xdotool, xkill and ImageMagick. Prints "N passed, N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

# Waits up to STEP_SECONDS for a line matching the pattern in the file.
wait_for_line() {
  local end=$((SECONDS + STEP_SECONDS))
  while [ "$SECONDS" -lt "$end" ]; do
    grep -q -- "$2" "$1" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  grep -q -- "$2" "$1" 2>/dev/null
}

if [ "${1:-}" = "--inside-x-term" ]; then
  # [SECTION] Inside the virtual X server: start, wait for the line, ask to quit.
  bin=$2 log=$3 pattern=$4
  start_program "$bin"
  wait_for_line "$log" "$pattern" || echo "no line matching: $pattern" >&2
  kill -TERM "$pid"
  finish_program "the quit request did not end the program"
fi

if [ "${1:-}" = "--inside-x-title" ]; then
  # [SECTION] Inside the virtual X server: start, wait for the title, ask to quit.
  bin=$2 shot=$3
  start_program "$bin" -SHOW_VIDEO 0
  wait_for_screen "$shot" "$START_SECONDS" loading_screen_shown || give_up 91 "the title screen did not show"
  kill -TERM "$pid"
  finish_program "the quit request did not end the program"
fi

if [ "${1:-}" = "--inside-x-lose" ]; then
  # [SECTION] Inside the virtual X server: wait for the main menu, then take the window away.
  bin=$2 shot=$3 how=$4
  start_program "$bin"
  xdotool windowfocus --sync "$wid" 2>/dev/null
  xdotool key --window "$wid" Escape # the intro
  end=$((SECONDS + START_SECONDS))
  while [ "$SECONDS" -lt "$end" ]; do
    kill -0 "$pid" 2>/dev/null || break
    xdotool key --window "$wid" space 2>/dev/null # the splash picture, then the title screen
    wingrab grab "$wid" "$shot" 2>/dev/null
    { main_menu_shown "$shot" || tutorial_box "$shot" >/dev/null; } && break
    sleep 0.5
  done
  kill -0 "$pid" 2>/dev/null || { echo "the program ended by itself" >&2; wait "$pid"; exit 91; }
  if [ "$how" = "windowclose" ]; then
    xdotool windowclose "$wid"
  else
    xkill -id "$wid" >/dev/null
  fi
  finish_program "the program did not end when its window was taken away"
fi

prepare_run "${1:-build}"
cd "$build"

# The lines of a log that contain the text (fixed string), the player's boxes left out.
lines_with() { grep -F -- "$2" "$1" | grep -v '^\[message box\]'; }

# Exactly one line of the log names the subject, and it says the reason.
one_clear_line() { # one_clear_line LOG SUBJECT REASON
  local found
  found=$(lines_with "$1" "$2")
  [ -n "$found" ] && [ "$(printf '%s\n' "$found" | wc -l)" -eq 1 ] && printf '%s\n' "$found" | grep -qF -- "$3"
}

# Runs the program under the virtual X server until it has printed the pattern, then asks it
# to quit; the output goes to LOG.
run_until_line() { # run_until_line LOG PATTERN
  virtual_x "$here/hostile_start.sh" --inside-x-term "$bin" "$1" "$2" > "$1" 2>&1
}

# [SECTION] 1. A user data folder that cannot be made.
: > "$work/plainfile"
XDG_DATA_HOME="$work/plainfile/share" run_until_line "$work/below-file.log" "cannot create the user data folder"
check "a user data folder below a regular file: one line names it and says why" \
  one_clear_line "$work/below-file.log" "$work/plainfile/share/quindle" "Not a directory"

mkdir -p "$work/taken" && : > "$work/taken/quindle"
XDG_DATA_HOME="$work/taken" run_until_line "$work/taken.log" "cannot create the user data folder"
check "\"quindle\" is a regular file: one line names it and says why" \
  one_clear_line "$work/taken.log" "$work/taken/quindle:" "a file of that name is in the way (File exists)"

# [SECTION] 2. The data folder beside the program, never the working folder.
mkdir -p "$work/home/data"
(cd "$work/home" && virtual_x "$here/hostile_start.sh" --inside-x-title "$bin" "$work/home-title.png" > "$work/home.log" 2>&1)
status=$?
check "started from a folder with a data subfolder, the title shows from the archive beside the program (exit $status)" \
  test "$status" -eq 0

# A copy of the program in a folder of its own (it finds its libraries by the build's absolute
# paths), run outside the X server: it ends before it opens a window.
mkdir -p "$work/game/data"
cp "$bin" "$work/game/quindle"
echo "no archive" > "$work/game/quindle.gob"
(cd "$work/game" && ./quindle -SHOW_VIDEO 0 > "$work/no-archive.log" 2>&1)
status=$?
check "a program beside a quindle.gob that is no archive ends with exit code 1 (got $status)" test "$status" -eq 1
check "... one line names the file and says why" \
  one_clear_line "$work/no-archive.log" "$work/game/quindle.gob" "not an archive"

# [SECTION] 3. A config.cfg of random bytes.
config="$XDG_DATA_HOME/quindle/config.cfg"
mkdir -p "$(dirname "$config")"
head -c 65536 /dev/urandom > "$work/random.cfg"
cp "$work/random.cfg" "$config"
run_until_line "$work/random.log" "^\[message box\]"
check "a random config.cfg: one line names it and says it is damaged" \
  one_clear_line "$work/random.log" "$config " "cannot be used: it is damaged"
check "... the player is told in a box" \
  grep -qF "[message box] Error: The file $config could not be read: it is damaged" "$work/random.log"
check "... it is kept aside byte for byte" cmp -s "$work/random.cfg" "$config.broken"
check "... and a sound config.cfg is saved in its place" \
  grep -q "<ENGINE_PARAMS>" <(iconv -f UTF-16LE -t UTF-8 "$config" 2>/dev/null)

# [SECTION] 4. The window taken away from outside.
for how in windowclose xkill; do
  rm -f "$config"
  virtual_x "$here/hostile_start.sh" --inside-x-lose "$bin" "$work/$how.png" "$how" > "$work/$how.log" 2>&1
  status=$?
  check "$how while the main menu shows ends the program with exit code 0 (got $status)" test "$status" -eq 0
  check "... after it saved the settings" test -s "$config"
done

if [ "$failed" -ne 0 ]; then
  for log in below-file taken home no-archive random windowclose xkill; do
    echo "--- $log:"; grep -v '^ALSA' "$work/$log.log" 2>/dev/null
  done
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
