#!/usr/bin/env bash
# End-to-end test of the developer console with real key events.
#
#   tests/e2e/console.sh [BUILD_FOLDER]     (default: build)
#
# Under a virtual X server (xvfb-run -a) of 1024 x 768 the program starts with
# "-ENABLE_INGAME_CONSOLE 1"; after the intro and the splash picture the title screen shows, and a key (space) leaves it
# for the main menu. Every step waits for what the window shows. The key left of 1 (grave)
# opens the console: the overlay darkens the top of the table. Letters typed into it are not for
# the menus: "qb" (the first letters of Quit in English and German) and two BackSpaces leave
# the program running. "time_" and Tab complete the line to
# the prefix of the "TIME_" commands; Return runs it, which the console writes to the log
# ("console: TIME_ -> Befehl nicht gefunden!"). "SUN_SetTime 12 0 0" and Return set the 3D
# scene's time of day ("Tageszeit geändert auf:12:0:0"). Finally "E_Exit 1" and Return end the
# program with exit code 0.
# Needs xvfb-run, xdotool and ImageMagick. Prints "N passed, N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

# console_open FILE: the console's band darkens the top of the table.
console_open() { local c; c=$(pixel_colour "$1" 0.5 0.1); [ -n "$c" ] && [ "$c" != "$TABLE_GREEN" ]; }

if [ "${1:-}" = "--inside-x" ]; then
  # [SECTION] Inside the virtual X server: open the console, type, complete, run, exit.
  bin=$2 shots=$3
  start_program "$bin" -ENABLE_INGAME_CONSOLE 1
  # After the intro and the splash picture the title screen shows; a key leaves it.
  wait_for_screen "$shots.loading.png" "$START_SECONDS" loading_screen_shown || give_up 91 "the title screen did not show"
  xdotool windowfocus --sync "$wid" 2>/dev/null
  xdotool key --window "$wid" space
  wait_for_main_menu "$shots.table.png" 30 || give_up 91 "the main menu did not show"
  xdotool key --window "$wid" grave
  wait_until "$shots.open.png" 30 console_open || give_up 92 "the console did not open"
  xdotool type --window "$wid" --delay 80 "qb"
  xdotool key --window "$wid" --delay 80 BackSpace BackSpace
  xdotool type --window "$wid" --delay 80 "time_"
  xdotool key --window "$wid" Tab
  window_shot "$shots.console.png"
  xdotool key --window "$wid" Return
  xdotool type --window "$wid" --delay 80 "SUN_SetTime 12 0 0"
  xdotool key --window "$wid" Return
  xdotool type --window "$wid" --delay 80 "E_Exit 1"
  xdotool key --window "$wid" Return
  finish_program "E_Exit 1 did not end the program"
fi

prepare_run "${1:-build}"

# The log file the program wrote into the user data folder.
log_text() { find "$XDG_DATA_HOME" -name logfile.log -exec cat {} + 2>/dev/null; }

cd "$build"
virtual_x "$here/console.sh" --inside-x "$bin" "$work/shot" > "$work/run.log" 2>&1
status=$?
check "E_Exit 1 typed into the console ends the program with exit code 0 (got $status)" test "$status" -eq 0
check "the main menu showed over the table before the console opened" main_menu_shown "$work/shot.table.png"
console_top=$(pixel_colour "$work/shot.console.png" 0.5 0.1)
check "the open console darkens the top of the table (got $console_top)" \
  test -n "$console_top" -a "$console_top" != "$TABLE_GREEN"
check "... and leaves the rest of the table as it was" \
  test "$(pixel_colour "$work/shot.console.png" 0.1 0.8)" = "$TABLE_GREEN"
check "time_ and Tab completed to the TIME_ commands' prefix, which then ran" \
  grep -q "console: TIME_ -> Befehl nicht gefunden!" <(log_text; cat "$work/run.log")
check "SUN_SetTime 12 0 0 set the sun's time of day" \
  grep -q "console: SUN_SetTime 12 0 0 -> Tageszeit geändert auf:12:0:0" <(log_text; cat "$work/run.log")
check "E_Exit 1 ran through the console (the letters typed before did not reach the menus)" grep -q "console: E_Exit 1 -> " <(log_text; cat "$work/run.log")

if [ "$failed" -ne 0 ]; then
  echo "--- run:"; cat "$work/run.log"
  echo "--- log:"; log_text | tail -n 40
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
