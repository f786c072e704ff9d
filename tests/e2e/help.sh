#!/usr/bin/env bash
# End-to-end test of the help screen and of a card's tooltip on the table, as a player meets
# them.
#
#   tests/e2e/help.sh [BUILD_FOLDER]     (default: build)
#
# Under a virtual X server (xvfb-run -a) of 1024 x 768, started with "-SHOW_VIDEO 0" and a
# profile whose tutorials are off:
# 1. Enter leaves the title; the main menu's Help button opens the help on its first page (the
#    controls, with a picture of a table);
# 2. the right arrow key steps through every page of every topic (seventeen pages), each a new
#    picture or text, and then on to the credits; one more step changes nothing there;
# 3. a click on the "Golf" topic shows its page, the left arrow key the page before;
# 4. Escape goes back to the main menu, whose Quit button ends the program with exit code 0.
# A second start deals Klondike (draw one, game 1) at once: the mouse resting on the first
# column's card shows its tooltip at the cursor, one line for each thing it tells.
# Screenshots go to BUILD_FOLDER/test-output/e2e/help-*.png. Every step waits for what it checks
# (a picture standing still, a part of it changed), never for a fixed time. Needs xvfb-run,
# xdotool and ImageMagick. Prints "N passed, N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

# The "Golf" topic's button (the tenth), as fractions of the help dialog.
GOLF_X=0.1375 GOLF_Y=0.5908
# The first column's top card of the dealt game, as fractions of the window.
CARD_X=0.303 CARD_Y=0.515

if [ "${1:-}" = "--inside-x" ]; then
  bin=$2 shots=$3 how=$4
  if [ "$how" = table ]; then
    start_program "$bin" -SHOW_VIDEO 0 -START_VARIANT KLASSIKER/KLONDIKE/KLONDIKE_DRAW_ONE -GAME_NAME 1
  else
    start_program "$bin" -SHOW_VIDEO 0
  fi
  leave_title

  if [ "$how" = table ]; then
    wait_for_table "$shots-dealt.png" "$START_SECONDS" true || give_up 91 "the table did not show"
    dismiss_help_banner "$shots-dealt.png" "$shots-clear.png"
    card_x=$(awk -v w="$WIDTH" -v f="$CARD_X" 'BEGIN { printf "%d", w * f }')
    card_y=$(awk -v h="$HEIGHT" -v f="$CARD_Y" 'BEGIN { printf "%d", h * f }')
    xdotool mousemove --window "$wid" "$card_x" "$card_y"
    wait_until "$shots-tooltip.png" "$STEP_SECONDS" cursor_tooltip_shown "$shots-clear.png" "$card_x" "$card_y" ||
      give_up 92 "no tooltip came while the mouse rested on a card"
    echo "step tooltip done"
    # The tooltip fades in: the screenshot to look at is taken once it stands still.
    wait_for_table "$shots-tooltip.png" "$STEP_SECONDS" cursor_tooltip_shown "$shots-clear.png" "$card_x" "$card_y" ||
      give_up 92 "the tooltip did not stay while the mouse rested on the card"
    xdotool windowclose "$wid"
    finish_program "closing the window did not end the program"
  fi

  # 1. The help, on its first page.
  wait_for_main_menu "$shots-menu.png" || give_up 91 "the title did not lead to the main menu"
  click_at $((WIDTH / 2)) $((HEIGHT * HELP_BUTTON_Y / 10000))
  step page0 help_shown
  # 2. Every page, then the credits; a step more stays there.
  step_help_to_credits
  # One step more: once the program had its chance to answer the key, the credits still show.
  xdotool key --window "$wid" Right
  wait_for_screen "$shots-after-credits.png" "$STEP_SECONDS" help_shown || give_up 93 "the help did not stand still"
  help_page_changed "$shots-after-credits.png" "$shots-credits.png" && give_up 93 "the help went on past the credits"
  echo "step end done"
  # 3. A topic button, and the page before it.
  click_at "$(help_x "$GOLF_X")" "$(help_y "$GOLF_Y")"
  wait_for_screen "$shots-golf.png" "$STEP_SECONDS" help_page_changed "$shots-credits.png" ||
    give_up 94 "the Golf topic did not show"
  echo "step golf done"
  xdotool key --window "$wid" Left
  wait_for_screen "$shots-before-golf.png" "$STEP_SECONDS" help_page_changed "$shots-golf.png" ||
    give_up 94 "the left arrow key did not go back a page"
  echo "step before-golf done"
  # 4. Back and Quit.
  xdotool key --window "$wid" Escape
  step back main_menu_shown
  click_quit
  finish_program "the Quit button did not end the program"
fi

prepare_run "${1:-build}"
cd "$build"
seed_window_config 1024x768

# run HOW: one start of the program; its exit code is the result.
run() {
  virtual_x -s "-screen 0 1024x768x24" "$here/help.sh" --inside-x "$bin" "$work/$1" "$1" > "$work/$1.log" 2>&1
}

run menus
status=$?
check "help: the main menu's Help button, every page, the credits, a topic, Back and Quit (exit $status)" \
  test "$status" -eq 0
for page in $(seq 1 "$HELP_PAGES"); do
  grep -q "step page$page done" "$work/menus.log" || break
done
check "... the right arrow key stepped through all $HELP_PAGES pages to the credits" \
  grep -q "step page$HELP_PAGES done" "$work/menus.log"
check "... the credits are the last page" grep -q "step end done" "$work/menus.log"
check "... a topic button and the left arrow key" grep -q "step before-golf done" "$work/menus.log"
for name in menus-page0 menus-page1 menus-page2 menus-page11 menus-page15 menus-credits menus-golf menus-before-golf; do
  [ -s "$work/$name.png" ] && cp "$work/$name.png" "$out/help-${name#menus-}.png"
done

run table
status=$?
check "table: a card's tooltip shows at the cursor, closing the window ends the game (exit $status)" \
  test "$status" -eq 0
check "... the tooltip showed while the mouse rested on the card" grep -q "step tooltip done" "$work/table.log"
[ -s "$work/table-tooltip.png" ] && cp "$work/table-tooltip.png" "$out/help-card-tooltip.png"

if [ "$failed" -ne 0 ]; then
  for name in menus table; do
    echo "--- $name.log"
    tail -n 20 "$work/$name.log"
  done
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
