#!/usr/bin/env bash
# End-to-end test of the guided lesson: the Golf lesson played by mouse as a new player plays it.
#
#   tests/e2e/lesson.sh [BUILD_FOLDER]     (default: build)
#
# The program starts under a virtual X server (xvfb-run -a) of 1024 x 768, in a window of that
# size, with "-SHOW_VIDEO 0 -START_VARIANT SCHNELL/GOLF/GOLF_LESSON -GAME_NAME 1" and a profile
# that has seen no tutorial; Enter leaves the title and the lesson's table is dealt. Where the
# piles are comes from the search tool's window points (tools/tablesolver --points). Then:
#  1. the lesson's first page shows over the table; its Next button closes it;
#  2. a click on the four of spades (T2), which does not go on the seven, leaves the four where
#     it is and brings the page that says why; Next closes it;
#  3. a click on the eight of clubs (T1) plays it onto the foundation and brings the next page;
#  4. Escape opens the pause menu, whose quit button asks first; the question's quit button ends
#     the program with exit code 0.
# Screenshots go to BUILD_FOLDER/test-output/e2e/lesson-*.png. Every step waits for what it
# checks (a page box, the table standing still), never for a fixed time. Needs xvfb-run,
# xdotool and ImageMagick. Prints "N passed, N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
# The lesson runs only while the player's tutorials are on; the strips of the screens on the
# way (the table's, the pause menu's) count as seen, so that only the lesson's pages show.
DEV_PROFILE='<PROFILE ACTIVE_PROFIL="Dev"><PROFIL NAME="Dev"><TUTORIAL SHOW="1"> "|TUTORIALMENU|" "|HILFEMENU|" "|HAUPTMENU|" "|INGAMEMENU_FG|" "|PAUSEMENU|" </TUTORIAL></PROFIL></PROFILE>'

VARIANT_PATH=SCHNELL/GOLF/GOLF_LESSON
VARIANT_FILE=GolfLesson
GAME=1
SIZE=1024x768

# page STEP: waits for a lesson page's box to settle (screenshot $shots-STEP.png), clicks its
# Next button and waits for the box to go. (The table screen's clock counts on, so the screen as
# a whole never stands still: the box alone is watched.)
page() {
  local x y w h next_x next_y
  LAST_BOX=""
  wait_until "$shots-$1.png" "$STEP_SECONDS" box_settled || give_up 91 "step $1: no lesson page showed"
  read -r x y w h < <(tutorial_box "$shots-$1.png")
  next_x=$((x + w / 2)) next_y=$((y + h * 85 / 100))
  xdotool mousemove --window "$wid" "$next_x" "$next_y"
  wait_until "$shots-$1-hover.png" "$STEP_SECONDS" next_hovered "$shots-$1.png" "$next_x" "$next_y" ||
    give_up 91 "step $1: the Next button did not answer the mouse"
  xdotool click 1
  park_mouse
  wait_until "$shots-$1-closed.png" "$STEP_SECONDS" no_box || give_up 91 "step $1: Next did not close the page"
  echo "step $1 done"
}

if [ "${1:-}" = "--inside-x" ]; then
  bin=$2 shots=$3 points=$4
  start_pinned_game "$bin"

  # 1. The first page, then the dealt table without it.
  page first
  table_step dealt no_box

  # 2. The four is refused: it stays, and the page that says why shows.
  click_pile "$points" T2
  page wrong
  table_step refused no_box
  same_at "$shots-refused.png" "$shots-dealt.png" "$points" T2 || give_up 92 "the four left its column"
  echo "step four-stayed done"

  # 3. The eight goes on: it leaves T1 for the foundation and the next page shows.
  click_pile "$points" T1
  page next
  table_step played no_box
  same_at "$shots-played.png" "$shots-dealt.png" "$points" T1 && give_up 93 "the eight did not leave its column"
  same_at "$shots-played.png" "$shots-dealt.png" "$points" F && give_up 93 "the foundation did not change"
  echo "step eight-played done"

  # 4. Quit from the pause menu: it asks first; quitting without saving ends the program.
  read -r l t r b <<< "$(numbers "$points" window P_Dialog)"
  xdotool key --window "$wid" Escape
  table_step paused differs_at "$shots-played.png" $(((l + r) / 2)) $(((t + b) / 2))
  read -r l t r b <<< "$(numbers "$points" window P_ExitAsk)"
  xdotool mousemove --window "$wid" $(((l + r) / 2)) $(((t + b) / 2)) click 1
  # The question's dialog is wider than the pause menu's: its left edge lies over the veiled table.
  read -r l t r b <<< "$(numbers "$points" window P_QuitQuestion_Dialog)"
  table_step asked differs_at "$shots-paused.png" $((l + (r - l) * 4 / 100)) $(((t + b) / 2))
  read -r l t r b <<< "$(numbers "$points" window P_QUIT)"
  xdotool mousemove --window "$wid" $(((l + r) / 2)) $(((t + b) / 2)) click 1
  finish_program "the quit question's quit button did not end the program"
fi

prepare_run "${1:-build}"
cd "$build"
mkdir -p "$folder"
find_solver
seed_window_config "$SIZE"

# The window points of the dealt lesson table.
echo "click KREUZ 8" | "$solver" "$VARIANT_FILE" --points "$SIZE" --first "$GAME" > "$work/points.txt" 2> "$work/points.err"
check "the search tool lays the lesson's game out for $SIZE" test -s "$work/points.txt"

virtual_x -s "-screen 0 ${SIZE}x24" "$here/lesson.sh" --inside-x "$bin" "$work/lesson" "$work/points.txt" \
  > "$work/run.log" 2>&1
status=$?
check "the lesson is played by mouse and the pause menu's Quit ends with exit code 0 (got $status)" test "$status" -eq 0
for done_step in first dealt wrong refused four-stayed next played eight-played paused asked; do
  check "... $done_step" grep -q "step $done_step done" "$work/run.log"
done
for shot in "$work"/lesson-*.png; do
  [ -s "$shot" ] && case $shot in *.previous.png | *.below.png | *.below-before.png | *-hover.png | *-closed.png) ;; *) cp "$shot" "$out/" ;; esac
done

show_failure_logs "$work"/points.err
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
