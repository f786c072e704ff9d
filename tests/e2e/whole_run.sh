#!/usr/bin/env bash
# End-to-end test of a new player's first and second start, from an empty user data folder,
# with the mouse and the keys as a player uses them.
#
#   tests/e2e/whole_run.sh [BUILD_FOLDER]     (default: build)
#
# Under a virtual X server (xvfb-run -a) of 1024 x 768, with "-SHOW_VIDEO 0":
# The first start:
#  1. the title shows; Enter leads to the new-profile dialog, the new player's strips are
#     clicked through and the tutorials switched off, a name is typed, Enter leads to the main
#     menu; its "Statistics" shows the new profile's page (no games yet), Escape goes back;
#  2. "Free Game" opens the free-game screen; Klondike (draw one) chosen and the pinned game
#     number typed, Enter deals it; the pinned winning game is played by mouse through the
#     search tool's window points, and the results page comes;
#  3. Enter leads back to the free-game screen, whose "Highscores" shows the variant's
#     highscore page with one line, the player's own (golden), and none under it;
#  4. Escape, Escape and the main menu's Quit end the program with exit code 0.
# The second start:
#  5. the main menu's "Statistics" shows the won game (the figures differ from the first
#     start's), its "Highscores" the line of the first start as it was;
#  6. the options' next arrows change the card set and the background; the same game dealt
#     again on the free-game screen (its help banner sent away) shows another card back on the
#     stock and the wooden background where the felt was;
#  7. given up, in the options the full-screen box is switched (a new player starts in full
#     screen) and the options left: the display question counts its seconds down and, left
#     alone, the old display comes back with the box as before; switched again, the question's
#     Keep keeps the change;
#  8. the main menu's Help steps with the right arrow key through every page to the credits;
#     Escape and Quit end the program with exit code 0.
# At the end profile.prf and its backup profile.prf.bak hold the profile and its won game, the
# settings keep the display change, every file the game saved again on the second start has the
# backup the atomic writer keeps ("<name>.bak"), and no temporary file of the writer is left.
# Screenshots go to BUILD_FOLDER/test-output/e2e/whole-run-*.png. Every step waits for what it
# checks (a pixel, a picture standing still), never for a fixed time. Needs xvfb-run, xdotool,
# ImageMagick and iconv. Prints "N passed, N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

SIZE=1024x768
NAME="Mia"
# How long the won game's cards may fly before the results page shows.
FLIGHT_SECONDS=600

# [SECTION] What the window shows

# highscore_line_crop N: the crop of the highscore page's Nth line (from 1), across the page.
highscore_line_crop() {
  local y=$((HEIGHT * (STG_FIRST_LINE_Y + ($1 - 1) * STG_LINE_STEP) / 10000 - HEIGHT * 2 / 100))
  echo "$((HEIGHT * 104 / 100))x$((HEIGHT * 4 / 100))+$((WIDTH / 2 - HEIGHT * 52 / 100))+$y"
}

# own_line_only FILE: the highscore page's first line is written in golden letters (the active
# profile's style), and the second line is empty (neither golden nor light letters).
own_line_only() {
  highscores_shown "$1" &&
    [ "$(count_pixels "$1" "$(highscore_line_crop 1)" "$GOLDEN")" -ge 150 ] &&
    [ "$(count_pixels "$1" "$(highscore_line_crop 2)" "$GOLDEN || (r > 0.6 && g > 0.6 && b > 0.6)")" -eq 0 ]
}

# statistics_figures_crop: the figures of the statistics page's first two lines (games played,
# games won).
statistics_figures_crop() {
  echo "$((HEIGHT * 29 / 100))x$((HEIGHT * 8 / 100))+$((WIDTH / 2 + HEIGHT / 10))+$((HEIGHT * 225 / 1000))"
}

# window_shot FILE: the display changes may give the program a new X window.
window_shot() { window_shot_following "$1"; }

# [SECTION] Inside the virtual X server

# first_start: steps 1-4.
first_start() {
  create_profile "$NAME"
  wait_for_main_menu "$shots-menu.png" || give_up 91 "the new profile did not lead to the main menu"
  open_statistics_page "$shots-statistics-empty.png" || give_up 91 "the statistics page did not show"
  echo "step statistics-empty done"
  xdotool key --window "$wid" Escape
  open_free_game

  window_points KlondikeDrawOne "$KLONDIKE_GAME" "${KLONDIKE_ACTIONS[@]}"
  points=$shots-KlondikeDrawOne.points
  click_dialog "$FIRST_VARIANT"
  step klondike-chosen free_game_shown
  start_free_game klondike "$KLONDIKE_GAME"
  play_actions "$shots-klondike" "$points" 1 "${#KLONDIKE_ACTIONS[@]}"
  echo "step klondike-played done"
  wait_until "$shots-results.png" "$FLIGHT_SECONDS" results_page_shown "$shots-klondike-dealt.png" ||
    give_up 91 "step results: the results page did not come"
  echo "step results done"

  xdotool key --window "$wid" Return
  step free-game-back free_game_shown
  click_dialog "$FG_HIGHSCORES_BUTTON"
  step highscores own_line_only
  xdotool key --window "$wid" Escape
  step free-game-again free_game_shown
  escape_and_quit
}

# second_start FIRST: steps 5-8; FIRST is the first start's screenshots' prefix.
second_start() {
  local first=$1
  wait_for_main_menu "$shots-menu.png" || give_up 91 "the title did not lead to the main menu"
  open_statistics_page "$shots-statistics.png" || give_up 91 "the statistics page did not show"
  same_crop "$shots-statistics.png" "$first-statistics-empty.png" "$(statistics_figures_crop)" &&
    give_up 92 "the statistics page does not show the won game"
  echo "step statistics done"
  open_highscore_page "$shots-highscores.png" || give_up 91 "the highscore page did not show"
  same_crop "$shots-highscores.png" "$first-highscores.png" "$(highscore_line_crop 1)" ||
    give_up 92 "the highscore page does not show the first start's line"
  own_line_only "$shots-highscores.png" || give_up 92 "the highscore page shows another line"
  echo "step highscores kept done"
  xdotool key --window "$wid" Escape
  step statistics-again statistics_shown
  xdotool key --window "$wid" Escape
  step main main_menu_shown

  # The looks: a card back on the stock and the background beside the piles, before and after.
  points=$first-KlondikeDrawOne.points
  open_options options
  change_looks "$shots-options.png"
  xdotool key --window "$wid" Escape
  step back main_menu_shown
  xdotool key --window "$wid" f
  step klondike-chosen free_game_shown
  start_free_game klondike "$KLONDIKE_GAME"
  table_dealt "$shots-klondike-dealt.png" || give_up 93 "the stock shows no card"
  local bx by
  read -r bx by <<< "$(bare_point)"
  [ "$(dominant "$first-klondike-dealt.png" "$bx" "$by")" = green ] || give_up 93 "the first table is not the felt"
  [ "$(dominant "$shots-klondike-dealt.png" "$bx" "$by")" = red ] || give_up 93 "the table is not the wood"
  same_crop "$shots-klondike-dealt.png" "$first-klondike-dealt.png" "$(stock_crop)" && give_up 93 "the stock shows the same back"
  echo "step table shows the looks done"

  # The display: full screen left to go back, then kept.
  give_up_game given-up
  open_options display
  try_full_screen
  step kept main_menu_shown
  follow_window
  eval "$(xdotool getwindowgeometry --shell "$wid")"

  # The help, page by page to the credits.
  click_main_menu_button "$HELP_BUTTON_Y"
  step page0 help_shown
  step_help_to_credits
  escape_and_quit
}

if [ "${1:-}" = "--inside-x" ]; then
  bin=$2 shots=$3 how=$4 solver=$5
  start_program "$bin" -SHOW_VIDEO 0
  leave_title
  if [ "$how" = first ]; then
    first_start
  else
    second_start "$6"
  fi
fi

# [SECTION] Outside the X server

prepare_run "${1:-build}"
cd "$build"
export KEEP_PROFILE=1
find_solver

# run NAME [FIRST]: one start of the program; its exit code is the result.
run() {
  virtual_x -s "-screen 0 ${SIZE}x24" "$here/whole_run.sh" --inside-x "$bin" "$work/$1" "$1" "$solver" "${2:-}" \
    2>&1 | while IFS= read -r line; do echo "$SECONDS $line"; done > "$work/$1.log"
}

# keep NAME...: copies the screenshots $work/NAME.png to the output folder as whole-run-NAME.png.
keep() {
  local name
  for name in "$@"; do
    [ -s "$work/$name.png" ] && cp "$work/$name.png" "$out/whole-run-$name.png"
  done
}

# steps_done LOG STEP...: one case for each step the start's log reports done.
steps_done() {
  local log=$1 done_step
  shift
  for done_step in "$@"; do
    check "... $done_step" grep -q "step $done_step done" "$log"
  done
}

# has FILE PATTERN: the profile file's text holds the (extended regular) pattern.
has() { profile_text "$1" | tr '\r\n\t' '   ' | grep -Eq "$2"; }

# saved_files: the files in the user data folder the game saves (not the log, not backups, not
# the writer's temporary files), one a line, relative to it.
saved_files() {
  (cd "$folder" && find . -type f ! -path './logs/*' ! -name '*.bak' ! -name '.*.tmp*' | sed 's|^\./||' | sort)
}

# writer_temporaries: the atomic writer's temporary files (".<name>.tmp<process>.<n>") in the
# user data folder.
writer_temporaries() { find "$folder" -name '.*.tmp[0-9]*.[0-9]*'; }

# [SECTION] 1-4. The first start.
run first
status=$?
check "the first start: a new profile, the pinned game won by mouse, its highscore, Quit (exit $status)" test "$status" -eq 0
steps_done "$work/first.log" new-profile typed statistics-empty free-game klondike-chosen klondike-typed klondike-dealt \
  klondike-played results free-game-back highscores free-game-again back-to-menu
keep first-title first-new-profile first-typed first-menu first-statistics-empty first-free-game first-klondike-chosen \
  first-klondike-typed first-klondike-dealt first-results first-free-game-back first-highscores
check "profile.prf holds the new profile and the won game's highscore" \
  has "$profile" "ACTIVE_PROFIL=\"$NAME\".*VAR_NAME=\"KLONDIKE_DRAW_ONE\"> *<HIGHSCORE NAME=\"$NAME\" GAME_NAME=\"$KLONDIKE_GAME\""
rm -rf "$work/after-first"
cp -a "$folder" "$work/after-first"

# [SECTION] 5-8. The second start.
run again "$work/first"
status=$?
check "the second start: statistics, the kept highscore, the looks, the display, the help, Quit (exit $status)" \
  test "$status" -eq 0
steps_done "$work/again.log" statistics "highscores kept" looks "table shows the looks" "question counts down" \
  "reverted with the box unticked" kept page1 "page$HELP_PAGES" back-to-menu
keep again-statistics again-highscores again-options again-looks again-klondike-dealt again-display again-ticked again-question \
  again-countdown again-reverted again-question-again again-kept again-page0 again-page1 again-credits

# [SECTION] The saved files.
check "profile.prf keeps the won game in the \"DEFAULT\" statistics" has "$profile" 'NAME="DEFAULT"[^>]* WON="1"'
check "... and in Klondike's" \
  has "$profile" 'VAR_NAME="KLONDIKE_DRAW_ONE"> *<STATISTIK NAME="VAR_STATS"[^>]* WON="1"'
check "profile.prf.bak, its backup, holds the profile and the highscore" \
  has "$profile.bak" "ACTIVE_PROFIL=\"$NAME\".*<HIGHSCORE NAME=\"$NAME\" GAME_NAME=\"$KLONDIKE_GAME\""
# full_screen FILE: the settings file's full-screen flag.
full_screen() { profile_text "$1" | grep -o 'FULLSCREEN="[01]"' | head -n 1; }
check "the settings keep the display change confirmed ($(full_screen "$work/after-first/config.cfg") before)" \
  test "$(full_screen "$folder/config.cfg")" = "$(full_screen "$work/after-first/config.cfg" | tr 01 10)"
echo "saved files: $(saved_files | tr '\n' ' ')"
while read -r file; do
  # A file saved again on the second start replaced the one of the first start: the writer
  # kept a backup of it.
  if [ -f "$work/after-first/$file" ] && ! cmp -s "$folder/$file" "$work/after-first/$file"; then
    check "$file, saved again, has its backup $file.bak" test -s "$folder/$file.bak"
  fi
done < <(saved_files)
check "every backup belongs to a saved file" \
  test -z "$(cd "$folder" && find . -name '*.bak' ! -path './logs/*' | while read -r b; do [ -f "${b%.bak}" ] || echo "$b"; done)"
check "no temporary file of the writer is left" test -z "$(writer_temporaries)"

if [ "$failed" -ne 0 ]; then
  mkdir -p "$out/whole-run-failed" && cp "$work"/*.png "$out/whole-run-failed/" 2>/dev/null
  for name in first again; do
    echo "--- $name start:"; tail -n 30 "$work/$name.log" 2>/dev/null
  done
  echo "--- program log:"; tail -n 40 "$log" 2>/dev/null
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
