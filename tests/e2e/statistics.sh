#!/usr/bin/env bash
# End-to-end test of the statistics and highscore pages, opened from the main menu as a player
# opens them, with a profile file holding records: the profile-wide figures of "Anna", and
# Klondike (draw one) with five highscores of three players, two of them Anna's.
#
#   tests/e2e/statistics.sh [BUILD_FOLDER]     (default: build)
#
# The program starts under a virtual X server (xvfb-run -a) of 1024 x 768, in a window of that
# size (a seeded config.cfg) with "-SHOW_VIDEO 0"; Enter leaves the title. Then:
#  1. the main menu's "Statistics" opens the statistics page; its "Reset" asks first, and "Keep"
#     closes the question;
#  2. its "Highscores" opens the highscore page of the variant chosen (the catalogue's first);
#  3. a click on Anna's line opens the entry menu, Escape closes it again;
#  4. a click on another player's line opens the entry menu (its "Delete" dimmed);
#  5. closing the window ends the program with exit code 0, the records unchanged.
# Screenshots go to BUILD_FOLDER/test-output/e2e/statistics-*.png. Every step waits for what it
# checks, never for a fixed time. Needs xvfb-run, xdotool and ImageMagick. Prints "N passed,
# N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

SIZE=1024x768

# same_at FILE BEFORE X Y: the pixel at X Y is what it was in BEFORE.
same_at() { ! differs_at "$@"; }

# [SECTION] Inside the virtual X server

if [ "${1:-}" = "--inside-x" ]; then
  bin=$2 shots=$3
  KEEP_PROFILE=1 start_program "$bin" -SHOW_VIDEO 0
  wait_for_screen "$shots-title.png" "$START_SECONDS" loading_screen_shown ||
    give_up 90 "the title screen did not show"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  xdotool windowfocus --sync "$wid" 2>/dev/null
  xdotool key --window "$wid" Return
  wait_for_main_menu "$shots-main-menu.png" "$START_SECONDS" || give_up 91 "the main menu did not show"
  echo "step menu done"

  open_statistics_page "$shots-statistics-page.png" || give_up 92 "the statistics page did not show"
  echo "step statistics done"

  # "Reset" asks first: its question lies over the page (0.4 of the height high, 1.6 times that
  # wide, centred), where the page shows its figures; "Keep" closes it and changes nothing.
  # "Reset" is the right one of the page's buttons, "Keep" the right one of the question's.
  qx=$((WIDTH / 2 - HEIGHT * 28 / 100)) qy=$((HEIGHT * 45 / 100))
  click_at $((WIDTH / 2 + HEIGHT * 2918 / 10000)) $((HEIGHT * ST_HIGHSCORES_BUTTON_Y / 10000))
  wait_for_screen "$shots-statistics-reset.png" "$STEP_SECONDS" differs_at "$shots-statistics-page.png" "$qx" "$qy" ||
    give_up 97 "Reset did not ask first"
  click_at $((WIDTH / 2 + HEIGHT * 1408 / 10000)) $((HEIGHT * 622 / 1000))
  wait_for_screen "$shots-statistics-kept.png" "$STEP_SECONDS" same_at "$shots-statistics-page.png" "$qx" "$qy" ||
    give_up 98 "Keep did not close the question"
  echo "step reset question done"

  open_highscore_page "$shots-highscore-page.png" || give_up 93 "the highscore page did not show"
  echo "step highscores done"

  open_highscore_entry "$shots-highscore-entry-own.png" 2 || give_up 94 "the entry menu did not show"
  echo "step own entry done"
  xdotool key --window "$wid" Escape
  wait_for_screen "$shots-highscore-page-again.png" "$STEP_SECONDS" highscores_shown ||
    give_up 95 "Escape did not close the entry menu"
  open_highscore_entry "$shots-highscore-entry-other.png" 1 || give_up 96 "the other entry's menu did not show"
  echo "step other entry done"

  xdotool windowclose "$wid"
  finish_program "closing the window did not end the program"
fi

prepare_run "${1:-build}"
cd "$build"
mkdir -p "$folder"
copy_profile_file "$here/../data/profiles/statistics.prf" "$folder/profile.prf"
seed_window_config "$SIZE"
before=$(grep -c '<HIGHSCORE ' "$folder/profile.prf")

virtual_x -s "-screen 0 ${SIZE}x24" "$here/statistics.sh" --inside-x "$bin" "$work/st" > "$work/run.log" 2>&1
status=$?
check "the pages open from the main menu, and closing ends with exit code 0 (got $status)" test "$status" -eq 0
for done_step in menu statistics "reset question" highscores "own entry" "other entry"; do
  check "... $done_step" grep -q "step $done_step done" "$work/run.log"
done
saved=$(iconv -f UTF-16 -t UTF-8 "$folder/profile.prf" 2>/dev/null || cat "$folder/profile.prf")
check "the profile file still holds the five highscores" test "$(grep -c '<HIGHSCORE ' <<< "$saved")" -eq "$before"
check "... and Anna's figures" grep -q 'NAME="DEFAULT"[^>]* WON="17"' <<< "$saved"
for shot in main-menu statistics-page statistics-reset highscore-page highscore-entry-own highscore-entry-other; do
  [ -s "$work/st-$shot.png" ] && cp "$work/st-$shot.png" "$out/statistics-$shot.png"
done
if [ "$failed" -ne 0 ]; then
  mkdir -p "$out/statistics-failed" && cp "$work"/st-*.png "$out/statistics-failed/" 2>/dev/null
  tail -n 20 "$work/run.log"
  [ -f "$log" ] && tail -n 20 "$log"
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
