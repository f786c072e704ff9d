#!/usr/bin/env bash
# End-to-end test of the menus by keyboard alone: the arrow keys, Tab and Enter cross the main
# menu and the options, and Escape never loops between the main menu and the campaign map.
#
#   tests/e2e/menu_keys.sh [BUILD_FOLDER]     (default: build)
#
# Under a virtual X server at 1280 x 800 the program loads and shows its title screen (the mouse
# parked in a corner, where no button lies), then:
# 1. Enter leaves the title for the main menu;
# 2. the Down key focuses the top button (its look changes), further Downs walk down to
#    "Options" (its row changes), Enter opens the options;
# 3. Tab walks the options' buttons (every press changes the dialog), Shift+Tab walks back and
#    from the first goes round to the last, "Back", and Enter leaves for the main menu;
# 4. Escape on the main menu goes to the title screen, Enter comes back;
# 5. "c" opens the campaign (past its prologue, which Escape skips): Escape goes back to the main
#    menu, and Escape there to the title screen, not into the map again.
# A second start, with a profile that has not seen the main menu's tutorial strip: Escape closes
# the strip and leaves the main menu.
# Screenshots: menu-keys-<step>.png in build/test-output/e2e. Every step waits for the picture
# it checks (the window standing still), never for a fixed time. Needs xvfb-run, xdotool.
# Prints "N passed, N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

SIZE=1280x800

# The main menu's button row at Y ten-thousandths of the window's height: a band across the
# dialog's middle half.
row_crop() { echo "$((HEIGHT * 3 / 10))x$((HEIGHT * 4 / 100))+$((WIDTH / 2 - HEIGHT * 15 / 100))+$((HEIGHT * $1 / 10000 - HEIGHT * 2 / 100))"; }

# row_changed FILE BEFORE Y: the main menu shows, its button row at Y other than in BEFORE.
row_changed() { main_menu_shown "$1" && ! same_crop "$1" "$2" "$(row_crop "$3")"; }

# menu_changed FILE BEFORE TEST: TEST holds and the picture is not BEFORE.
menu_changed() { "$3" "$1" && ! same_picture "$1" "$2"; }

# key_step NAME KEY TEST [ARGS...]: presses the key, then waits for the step's picture.
key_step() {
  xdotool key --window "$wid" "$2"
  step "$1" "${@:3}"
}

# map_or_story FILE: the campaign map or the story screen before it.
map_or_story() { map_shown "$1" || story_shown "$1"; }

if [ "${1:-}" = "--inside-x" ] && [ "${4:-}" = strip ]; then
  # Escape closes the main menu's tutorial strip.
  bin=$2 shots=$3
  DEV_PROFILE=$MENU_TUTORIAL_PROFILE
  start_program "$bin" -SHOW_VIDEO 0
  wait_for_screen "$shots-title.png" "$START_SECONDS" loading_screen_shown || give_up 91 "the title screen did not show"
  xdotool windowfocus --sync "$wid" 2>/dev/null
  xdotool mousemove --window "$wid" 2 2
  xdotool key --window "$wid" Return
  LAST_BOX=""
  wait_until "$shots-strip.png" "$STEP_SECONDS" box_settled || give_up 91 "the main menu's strip did not show"
  key_step strip-closed Escape main_menu_shown
  no_box "$shots-strip-closed.png" || give_up 91 "Escape left the strip's box"
  click_quit
  finish_program "a click on the quit button did not end the program"
elif [ "${1:-}" = "--inside-x" ]; then
  bin=$2 shots=$3
  start_program "$bin" -SHOW_VIDEO 0
  wait_for_screen "$shots-title.png" "$START_SECONDS" loading_screen_shown || give_up 91 "the title screen did not show"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  xdotool windowfocus --sync "$wid" 2>/dev/null
  xdotool mousemove --window "$wid" 2 2

  # 1. The main menu.
  key_step main Return main_menu_shown

  # 2. Down focuses the top button, Downs walk to "Options", Enter opens them.
  key_step focus-first Down menu_changed "$shots-main.png" main_menu_shown
  before=$shots-main.png
  for press in 1 2 3 4 5 6 7 8 9 10; do
    xdotool key --window "$wid" Down
    wait_for_screen "$shots-down.png" "$STEP_SECONDS" menu_changed "$shots-focus-first.png" main_menu_shown ||
      give_up 91 "Down did not move the focus"
    cp "$shots-down.png" "$shots-down-$press.png"
    if row_changed "$shots-down.png" "$before" "$OPTIONS_BUTTON_Y"; then
      echo "step down to options done ($press presses)"
      break
    fi
    [ "$press" = 10 ] && give_up 91 "ten Downs did not reach Options"
  done
  cp "$shots-down.png" "$shots-focus-options.png"
  key_step options Return options_shown

  # 3. Tab walks the options' buttons; Shift+Tab from the first goes round to "Back".
  previous=$shots-options.png
  for press in 1 2 3; do
    key_step "tab-$press" Tab menu_changed "$previous" options_shown
    previous=$shots-tab-$press.png
  done
  key_step tab-back-2 shift+Tab menu_changed "$previous" options_shown
  key_step tab-back-1 shift+Tab menu_changed "$shots-tab-back-2.png" options_shown
  # From the first round to the last, "Back" at the bottom.
  key_step focus-back shift+Tab menu_changed "$shots-tab-back-1.png" options_shown
  key_step back Return main_menu_shown

  # 4. Escape on the main menu goes to the title, Enter back.
  key_step escape-title Escape loading_screen_shown
  key_step main-again Return main_menu_shown

  # 5. The campaign and back: no loop. (The map and the story never stand still: the next
  # level blinks, the stars twinkle.)
  xdotool key --window "$wid" c
  wait_until "$shots-campaign.png" "$STEP_SECONDS" map_or_story || give_up 91 "c did not open the campaign"
  if ! map_shown "$shots-campaign.png"; then
    xdotool key --window "$wid" Escape
    wait_until "$shots-map.png" "$STEP_SECONDS" map_shown || give_up 91 "Escape did not skip the story"
  fi
  echo "step campaign done"
  key_step map-escape Escape main_menu_shown
  key_step main-escape Escape loading_screen_shown
  key_step main-last Return main_menu_shown

  click_quit
  finish_program "a click on the quit button did not end the program"
fi

prepare_run "${1:-build}"
cd "$build"

virtual_x -s "-screen 0 ${SIZE}x24" "$here/menu_keys.sh" --inside-x "$bin" "$work/shot" keys > "$work/run.log" 2>&1
status=$?
virtual_x -s "-screen 0 ${SIZE}x24" "$here/menu_keys.sh" --inside-x "$bin" "$work/shot" strip > "$work/strip.log" 2>&1
strip_status=$?
for name in main focus-first focus-options options tab-1 tab-2 tab-3 focus-back back escape-title campaign map \
  map-escape main-escape strip strip-closed; do
  [ -s "$work/shot-$name.png" ] && cp "$work/shot-$name.png" "$out/menu-keys-$name.png"
done
check "the main menu and the options by keys alone; Escape from the main menu and the map does not loop (got $status)" \
  test "$status" -eq 0
for done_step in main focus-first "down to options" options tab-3 focus-back back escape-title main-again \
  campaign map-escape main-escape; do
  check "... $done_step" grep -q "step $done_step done" "$work/run.log"
done
check "Escape closes the main menu's tutorial strip (got $strip_status)" test "$strip_status" -eq 0

if [ "$failed" -ne 0 ]; then
  cat "$work/run.log" "$work/strip.log"
  echo "--- program log:"; find "$XDG_DATA_HOME" -name logfile.log -exec tail -n 30 {} + 2>/dev/null
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
