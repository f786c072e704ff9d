#!/usr/bin/env bash
# End-to-end test of the developer console with real key events.
#
#   tests/e2e/console.sh [BUILD_FOLDER]     (default: build)
#
# Under a virtual X server (xvfb-run -a) the program starts with "-ENABLE_INGAME_CONSOLE 1";
# Escape skips the intro, a key the splash picture. The key left of 1 (grave) opens the
# console: the overlay darkens the top of the table. "time_" and Tab complete the line to
# the prefix of the "TIME_" commands; Return runs it, which the console writes to the log
# ("console: TIME_ -> Befehl nicht gefunden!"). Finally "E_Exit 1" and Return end the
# program with exit code 0.
# Needs xvfb-run, xdotool and ImageMagick. Prints "N passed, N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

if [ "${1:-}" = "--inside-x" ]; then
  # [SECTION] Inside the virtual X server: open the console, type, complete, run, exit.
  bin=$2 shots=$3
  start_program "$bin" -ENABLE_INGAME_CONSOLE 1
  xdotool windowfocus --sync "$wid" 2>/dev/null
  sleep 1
  xdotool key --window "$wid" Escape   # the intro
  sleep 1.5
  xdotool key --window "$wid" space    # the splash picture
  # Wait for the table green at the top of the window.
  for _ in $(seq 1 40); do
    sleep 0.5
    kill -0 "$pid" 2>/dev/null || break
    import -window "$wid" "$shots.table.png" 2>/dev/null
    [ "$(pixel_colour "$shots.table.png" 0.5 0.1)" = "srgb(30,100,50)" ] && break
  done
  kill -0 "$pid" 2>/dev/null || { echo "the program ended by itself" >&2; wait "$pid"; exit 91; }
  xdotool key --window "$wid" grave
  sleep 0.5
  xdotool type --window "$wid" --delay 80 "time_"
  xdotool key --window "$wid" Tab
  sleep 1
  import -window "$wid" "$shots.console.png" 2>/dev/null
  xdotool key --window "$wid" Return
  sleep 0.3
  xdotool type --window "$wid" --delay 80 "E_Exit 1"
  xdotool key --window "$wid" Return
  finish_program "E_Exit 1 did not end the program"
fi

prepare_run "${1:-build}"

# The log file the program wrote into the user data folder.
log_text() { find "$XDG_DATA_HOME" -name logfile.log -exec cat {} + 2>/dev/null; }

cd "$build"
xvfb-run -a "$here/console.sh" --inside-x "$bin" "$work/shot" > "$work/run.log" 2>&1
status=$?
check "E_Exit 1 typed into the console ends the program with exit code 0 (got $status)" test "$status" -eq 0
check "the table showed before the console opened" \
  test "$(pixel_colour "$work/shot.table.png" 0.5 0.1)" = "srgb(30,100,50)"
console_top=$(pixel_colour "$work/shot.console.png" 0.5 0.1)
check "the open console darkens the top of the table (got $console_top)" \
  test -n "$console_top" -a "$console_top" != "srgb(30,100,50)"
check "... and leaves the rest of the table as it was" \
  test "$(pixel_colour "$work/shot.console.png" 0.5 0.8)" = "srgb(30,100,50)"
check "time_ and Tab completed to the TIME_ commands' prefix, which then ran" \
  grep -q "console: TIME_ -> Befehl nicht gefunden!" <(log_text; cat "$work/run.log")
check "E_Exit 1 ran through the console" grep -q "console: E_Exit 1 -> " <(log_text; cat "$work/run.log")

if [ "$failed" -ne 0 ]; then
  echo "--- run:"; cat "$work/run.log"
  echo "--- log:"; log_text | tail -n 40
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
