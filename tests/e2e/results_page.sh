#!/usr/bin/env bash
# End-to-end test of a level's end: a pinned game of TriPeaks won with the mouse, as a player
# wins it, up to the results page.
#
#   tests/e2e/results_page.sh [BUILD_FOLDER]     (default: build)
#
# The program starts under a virtual X server (xvfb-run -a) of 1024 x 768, in a window of that
# size (a seeded config.cfg) with "-SHOW_VIDEO 0 -START_VARIANT SCHNELL/TRIPEAKS/TRIPEAKS
# -GAME_NAME 1" and a profile file whose profile is active; Enter leaves the title and the game
# is dealt. Where to press and let go for each of the game's 38 actions (found by the search
# tool: tablesolver TriPeaks --first 1 --count 1) comes from the search tool's window points
# (tools/tablesolver --points). Then:
#  1. every action is played by mouse, each once the one before has changed the table and the
#     table stands still;
#  2. the won game's cards fly and the results page comes: a dialog in the middle of the
#     darkened table;
#  3. closing the window ends the program with exit code 0, and the profile file holds the
#     game's highscore and its win.
# The screenshot of the results page goes to BUILD_FOLDER/test-output/e2e/results-page.png.
# Every step waits for what it checks, never for a fixed time. Needs xvfb-run and xdotool.
# Prints "N passed, N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

SIZE=1024x768
VARIANT_PATH=SCHNELL/TRIPEAKS/TRIPEAKS
VARIANT_FILE=TriPeaks
GAME=1
# tablesolver TriPeaks --first 1 --count 1
ACTIONS=(
  "PIK 2 > F" "KARO ASS > F" "PIK KÖNIG > F" "PIK DAME > F" "HERZ KÖNIG > F" "click KREUZ 5" "HERZ 6 > F"
  "KARO 5 > F" "PIK 4 > F" "PIK 5 > F" "click KREUZ BUBE" "HERZ 10 > F" "KARO 9 > F" "KREUZ 10 > F"
  "KREUZ 9 > F" "click PIK BUBE" "click KREUZ 6" "PIK 7 > F" "KARO 8 > F" "HERZ 7 > F" "KARO 6 > F"
  "click PIK 8" "PIK 9 > F" "click KREUZ 2" "PIK 3 > F" "HERZ 4 > F" "KREUZ 3 > F" "click PIK 10"
  "KARO BUBE > F" "HERZ DAME > F" "click KREUZ DAME" "click HERZ 2" "HERZ 3 > F" "KARO 4 > F" "HERZ 5 > F"
  "PIK 6 > F" "click HERZ 9" "KARO 10 > F"
)

# [SECTION] Inside the virtual X server

if [ "${1:-}" = "--inside-x" ]; then
  bin=$2 shots=$3 points=$4 count=$5
  start_pinned_game "$bin"

  # The dealt table: its first card shows where the tool says.
  read -r x y <<< "$(awk '$1 == "gesture" && $2 == 1 { print $4, $5; exit }' "$points")"
  wait_for_table "$shots-dealt.png" "$START_SECONDS" differs_at "$shots-title.png" "$x" "$y" ||
    give_up 91 "the table was not dealt"
  dismiss_help_banner "$shots-dealt.png" "$shots-dealt-clear.png"
  echo "step dealt done"

  # 1. Every action, once the table stands still.
  for n in $(seq 1 "$count"); do
    play_action_settled "$points" "$n" "$shots-action.rgb" || give_up 92 "action $n: the table did not change and settle"
  done
  echo "step played done"

  # 2. The cards fly, then the results page.
  wait_for_table "$shots-results-page.png" "$STEP_SECONDS" results_shown "$shots-dealt.png" ||
    give_up 93 "the results page did not come"
  echo "step results done"

  # 3. Closing the window ends the program.
  xdotool windowclose "$wid"
  finish_program "closing the window did not end the program"
fi

prepare_run "${1:-build}"
cd "$build"
mkdir -p "$folder"
find_solver

copy_profile_file "$here/../data/profiles/two_profiles.prf" "$folder/profile.prf"
seed_window_config "$SIZE"

printf '%s\n' "${ACTIONS[@]}" | "$solver" "$VARIANT_FILE" --points "$SIZE" --first "$GAME" \
  > "$work/points.txt" 2> "$work/points.err"
check "the search tool lays game $GAME out and plays its ${#ACTIONS[@]} actions" \
  grep -q "^gesture ${#ACTIONS[@]} " "$work/points.txt"

virtual_x -s "-screen 0 ${SIZE}x24" "$here/results_page.sh" --inside-x "$bin" "$work/end" \
  "$work/points.txt" "${#ACTIONS[@]}" > "$work/run.log" 2>&1
status=$?
check "the game is won by mouse, the results page shows, and closing ends with exit code 0 (got $status)" \
  test "$status" -eq 0
for done_step in dealt played results; do
  check "... $done_step" grep -q "step $done_step done" "$work/run.log"
done
profile=$(iconv -f UTF-16 -t UTF-8 "$folder/profile.prf" 2>/dev/null)
check "the profile file holds the game's highscore" grep -q 'VAR_NAME="TRIPEAKS"' <<< "$profile"
check "... and the won game in the variant's statistics" grep -q 'NAME="VAR_STATS"[^>]* STARTED="1" WON="1"' <<< "$profile"
[ -s "$work/end-results-page.png" ] && cp "$work/end-results-page.png" "$out/results-page.png"
[ -s "$work/end-dealt.png" ] && cp "$work/end-dealt.png" "$out/results-dealt.png"

show_failure_logs "$work/points.err"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
