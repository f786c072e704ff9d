#!/usr/bin/env bash
# End-to-end test of the menus, driven by keys and clicks as a player drives them.
#
#   tests/e2e/gui_menus.sh [BUILD_FOLDER]     (default: build)
#
# Under a virtual X server (xvfb-run -a) at 1024 x 768 and at 1920 x 1080 the program loads and
# shows its title screen, then:
# 1. Enter leaves the title: the main menu shows, first with its tutorial, clicked through;
# 2. a click on "Options" opens the options (their tutorial clicked through), and Escape goes
#    back to the main menu;
# 3. the shortcut key (O) opens the options again;
# 4. a click on the second card set's box turns it on and the first one's off (one radio group);
#    a click on the first one turns it back;
# 5. back in the main menu, the mouse resting on "Options" shows its tooltip after its delay;
# 6. a click on "Quit" (H_Exit) ends the program with exit code 0.
# Screenshots stay in the build folder: gui-menus-<step>-<width>x<height>.png. Every step
# waits for the picture it checks (the window standing still), never for a fixed time.
# Needs xvfb-run, xdotool and ImageMagick. Prints "N passed, N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
# A profile that has not seen the main menu's and the options' strips.
DEV_PROFILE=$MENU_TUTORIAL_PROFILE

# [SECTION] Where things are, as fractions of the window (see data/GUI/*.gui)

# The options dialog: 0.92 of the height high, 1.34 times that wide, centred.
options_x() { awk -v w="$WIDTH" -v h="$HEIGHT" -v f="$1" 'BEGIN { printf "%d", w / 2 + (f - 0.5) * 1.2328 * h }'; }
options_y() { awk -v h="$HEIGHT" -v f="$1" 'BEGIN { printf "%d", 0.04 * h + f * 0.92 * h }'; }

# The boxes of the two card sets (left part of each check box) and a square inside each.
box_size() { awk -v h="$HEIGHT" 'BEGIN { printf "%d", 0.92 * h * 0.04 }'; }
box_geometry() { # box_geometry Y_FRACTION: the crop of the square inside the card set box at that height
  local s x y
  s=$(box_size) x=$(options_x 0.6587) y=$(options_y "$1")
  echo "${s}x${s}+$((x - s / 2))+$((y - s / 2))"
}

# click_box Y_FRACTION: clicks the card set box at that height and moves the mouse away once the
# program had its chance to take the click: a loaded machine may hand the click and the move
# over together, and the box then stays lit as if the pointer were still on it.
click_box() {
  local stamp
  xdotool mousemove --window "$wid" "$(options_x 0.6587)" "$(options_y "$1")" click 1
  stamp=$(run_stamp)
  sleep 0.1
  until had_its_chance "$stamp"; do sleep 0.1; done
  xdotool mousemove --window "$wid" 2 2
}

# [SECTION] What the window shows

# box_tick FILE Y_FRACTION: "ticked" when the card set box at that height shows the red tick,
# else "unticked". The tick is told by its red pixels, not by the whole box, whose rim glows
# while the box is marked or focused.
box_tick() {
  local red
  red=$(convert "$1" -crop "$(box_geometry "$2")" +repage txt:- |
    sed -n 's/.*: (\([0-9]*\),\([0-9]*\),.*/\1 \2/p' | awk '$1 > $2 + 80 { n++ } END { print n + 0 }')
  [ "$red" -gt $(($(box_size) * $(box_size) / 20)) ] && echo ticked || echo unticked
}

# ticks_are FILE FIRST SECOND: the options show, the first card set's box FIRST and the
# second's SECOND ("ticked" or "unticked"); a step waits for it, however late a loaded machine
# draws the click.
ticks_are() { options_shown "$1" && [ "$(box_tick "$1" 0.4)" = "$2" ] && [ "$(box_tick "$1" 0.46)" = "$3" ]; }

# title_shown FILE: the title picture fills the screen as the loading screen did.
title_shown() { loading_screen_shown "$1"; }

# tooltip_shown FILE BEFORE X Y: below and right of the cursor at X Y, where the tooltip box
# stands, the picture differs from the one taken before the mouse came to rest.
tooltip_shown() {
  [ "$(pixels_at "$1" $(($3 + 30)) $(($4 + 36)) $(($3 + 60)) $(($4 + 36)))" != \
    "$(pixels_at "$2" $(($3 + 30)) $(($4 + 36)) $(($3 + 60)) $(($4 + 36)))" ]
}

# [SECTION] Inside the virtual X server

# step NAME TEST [ARGS]: waits for the window to stand still showing what TEST checks (called with
# the screenshot and ARGS); the screenshot is kept as gui-menus-NAME-<size>.png. Gives up with 91
# when it does not come.
step() {
  wait_for_screen "$shots-$1.png" "$STEP_SECONDS" "${@:2}" || give_up 91 "step $1: the screen did not come"
  echo "step $1 done"
}

if [ "${1:-}" = "--inside-x" ]; then
  bin=$2 shots=$3
  start_program "$bin"
  wait_for_screen "$shots-title.png" "$START_SECONDS" title_shown || give_up 91 "the title screen did not show"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  echo "window ${WIDTH}x${HEIGHT}"
  xdotool windowfocus --sync "$wid" 2>/dev/null
  xdotool mousemove --window "$wid" 2 2

  # 1. Enter leaves the title.
  xdotool key --window "$wid" Return
  dismiss_strip "$shots-main-strip" || give_up 91 "the main menu's tutorial did not show or did not end"
  step main main_menu_shown

  # 2. A click opens the options; Escape goes back.
  options_button_y=$((HEIGHT * OPTIONS_BUTTON_Y / 10000))
  click_at $((WIDTH / 2)) "$options_button_y"
  dismiss_strip "$shots-options-strip" || give_up 91 "the options' tutorial did not show or did not end"
  step options options_shown
  xdotool key --window "$wid" Escape
  step back main_menu_shown

  # 3. The shortcut key opens them again.
  xdotool key --window "$wid" o
  step shortcut options_shown

  # 4. The card sets: one radio group.
  click_box 0.4
  step cardset-first ticks_are ticked unticked
  click_box 0.46
  step cardset-second ticks_are unticked ticked
  click_box 0.4
  step cardset-again ticks_are ticked unticked
  echo "step radio group done"

  # 5. The tooltip of the options button after resting on it.
  xdotool key --window "$wid" Escape
  step main-again main_menu_shown
  hover_x=$((WIDTH / 2 + WIDTH / 40))
  xdotool mousemove --window "$wid" "$hover_x" "$options_button_y"
  wait_until "$shots-tooltip.png" "$STEP_SECONDS" tooltip_shown "$shots-main-again.png" "$hover_x" \
    "$options_button_y" || give_up 96 "no tooltip came while the mouse rested on the options button"
  wait_for_screen "$shots-tooltip.png" "$STEP_SECONDS" tooltip_shown "$shots-main-again.png" "$hover_x" \
    "$options_button_y" || give_up 96 "the tooltip did not settle"
  echo "step tooltip done"

  # 6. Quit.
  click_quit
  finish_program "a click on the quit button did not end the program"
fi

prepare_run "${1:-build}"
cd "$build"

steps="title main options back shortcut cardset-first cardset-second cardset-again tooltip"

# run SIZE: one start on a virtual screen of that size; the screenshots go to the build folder.
run() {
  virtual_x -s "-screen 0 ${1}x24" "$here/gui_menus.sh" --inside-x "$bin" "$work/$1" > "$work/$1.log" 2>&1
  local status=$?
  for name in $steps; do
    [ -s "$work/$1-$name.png" ] && cp "$work/$1-$name.png" "$build/gui-menus-$name-$1.png"
  done
  return $status
}

for size in 1024x768 1920x1080; do
  rm -f "$XDG_DATA_HOME/quindle/config.cfg"
  run "$size"
  status=$?
  check "$size: the title, the main menu, the options by click and key, the card sets, a tooltip; Quit ends with exit code 0 (got $status)" \
    test "$status" -eq 0
  for done_step in main options back shortcut "radio group" tooltip; do
    check "... $size: $done_step" grep -q "step $done_step done" "$work/$size.log"
  done
done

if [ "$failed" -ne 0 ]; then
  for size in 1024x768 1920x1080; do
    echo "--- $size:"; cat "$work/$size.log" 2>/dev/null
  done
  echo "--- program log:"; find "$XDG_DATA_HOME" -name logfile.log -exec tail -n 30 {} + 2>/dev/null
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
