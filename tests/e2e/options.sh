#!/usr/bin/env bash
# End-to-end test of the options screen: the looks chosen there show on the table, and a
# change of the display is confirmed once and left to run out once.
#
#   tests/e2e/options.sh [BUILD_FOLDER]     (default: build)
#
# Under a virtual X server (xvfb-run -a) of 1280 x 1024, whose one display mode the window
# takes (a seeded config.cfg asks for 1024 x 768 in a window; full screen has the same size),
# with "-SHOW_VIDEO 0 -START_VARIANT KLASSIKER/KLONDIKE/KLONDIKE_DRAW_ONE -GAME_NAME 5" and a
# profile whose tutorials are off:
# 1. the dealt table shows the classic cards on the felt;
# 2. given up (Escape, G), back in the main menu, O opens the options; the card set's and the
#    background's next arrows change their previews;
# 3. Escape leaves; F opens the free-game screen, the same game number typed and Enter deals it
#    again: the stock shows the other card set's back, the table the wooden background;
# 4. given up again, in the options the full-screen box is ticked and Escape leaves: the display
#    question shows and counts its seconds down; left alone, the old display comes back and the
#    options show again, the box unticked as before;
# 5. ticked again and left, the question's Keep (Enter) keeps full screen and the main menu
#    shows; its Quit ends the program with exit code 0, and the settings file keeps full screen.
# Screenshots go to BUILD_FOLDER/test-output/e2e/options-*.png. Every step waits for what it
# checks (a picture standing still, a pixel, the window's size), never for a fixed time. Needs
# xvfb-run and xdotool. Prints "N passed, N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

SCREEN=1280x1024
SIZE=1024x768
VARIANT_PATH=KLASSIKER/KLONDIKE/KLONDIKE_DRAW_ONE
VARIANT_FILE=KlondikeDrawOne
GAME=5

# dealt_again FILE: the game is dealt again from the free-game screen: its dialog has gone (the
# table's background covers the menus' green beside it) and the stock shows a card.
dealt_again() { table_shown "$1" && table_dealt "$1"; }

# window_shot FILE: the display changes may give the program a new X window.
window_shot() { window_shot_following "$1"; }

if [ "${1:-}" = "--inside-x" ]; then
  bin=$2 shots=$3 points=$4
  start_program "$bin" -SHOW_VIDEO 0 -START_VARIANT "$VARIANT_PATH" -GAME_NAME "$GAME"
  wait_for_screen "$shots-title.png" "$START_SECONDS" loading_screen_shown || give_up 90 "the title screen did not show"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  echo "window ${WIDTH}x${HEIGHT}"
  xdotool windowfocus --sync "$wid" 2>/dev/null
  xdotool key --window "$wid" Return
  park_mouse

  # 1. The dealt table: classic cards on the felt.
  table_step dealt table_dealt
  dismiss_help_banner "$shots-dealt.png" "$shots-before.png"
  read -r bx by <<< "$(bare_point)"
  [ "$(dominant "$shots-before.png" "$bx" "$by")" = green ] || give_up 92 "the table is not the felt at first"

  # 2. The options' arrows change the previews.
  give_up_game first
  open_options options
  change_looks "$shots-options.png"

  # 3. The same game again shows them.
  xdotool key --window "$wid" Escape
  step back main_menu_shown
  xdotool key --window "$wid" f
  step free main_or_free
  xdotool type --window "$wid" --delay 120 "$GAME"
  xdotool key --window "$wid" Return
  park_mouse
  # (The variant's help banner showed with its first game; it lies clear of the stock anyway.)
  table_step after dealt_again
  [ "$(dominant "$shots-after.png" "$bx" "$by")" = red ] || give_up 93 "the table is not the wood"
  same_crop "$shots-after.png" "$shots-before.png" "$(stock_crop)" && give_up 93 "the stock shows the same back"
  echo "step table shows the looks done"

  # 4-5. Full screen, left alone: the question counts down, then the old display comes back;
  # full screen again, kept.
  give_up_game second
  open_options display
  try_full_screen
  step kept main_menu_shown

  click_quit
  finish_program "a click on the quit button did not end the program"
fi

prepare_run "${1:-build}"
cd "$build"
find_solver
seed_window_config "$SIZE"
# Xvfb offers one display mode, its screen's size: the window takes it, and so does full screen.
echo "" | "$solver" "$VARIANT_FILE" --points "$SCREEN" --first "$GAME" > "$work/points.txt" 2> "$work/points.err"
check "the search tool lays game $GAME out for $SCREEN" test -s "$work/points.txt"

virtual_x -s "-screen 0 ${SCREEN}x24" "$here/options.sh" --inside-x "$bin" "$work/options" "$work/points.txt" \
  > "$work/run.log" 2>&1
status=$?
check "the options' looks show on the table, a display change is left to go back and one kept; Quit ends with exit code 0 (got $status)" \
  test "$status" -eq 0
for done_step in dealt looks "table shows the looks" "question counts down" "reverted with the box unticked" kept; do
  check "... $done_step" grep -q "step $done_step done" "$work/run.log"
done
kept_in_settings() { profile_text "$folder/config.cfg" | grep -q 'FULLSCREEN="1"'; }
check "... the kept full screen is in the settings file" kept_in_settings
for shot in "$work"/options-*.png; do
  [ -s "$shot" ] && case $shot in *.previous.png | *.below.png | *.below-before.png | *.end.png) ;; *) cp "$shot" "$out/" ;; esac
done

show_failure_logs "$work/points.err"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
