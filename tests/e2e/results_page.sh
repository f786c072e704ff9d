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
#     darkened table, headed with the outcome, with Back, New game and Play again;
#  3. "Play again" deals the same game number (the log's deal line) and the same table (the help
#     banner comes with a variant's first deal only), and the same actions win it again;
#  4. "New game" deals another number and another table;
#  5. closing the window ends the program with exit code 0, and the profile file holds the
#     game's highscore and its two wins.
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

# The results page's buttons (data/GUI/Auswertung.gui): a dialog 0.8 of the window's height high
# and 1.15 times that wide in the middle, its row of buttons at 0.85 to 0.95 of its height; "New
# game" is centred in the dialog, "Play again" a third of its width to the right. In
# ten-thousandths of the window's height: the row's middle below the top, and the step right.
BUTTON_ROW_Y=8200
BUTTON_STEP_X=2760

# deal_lines: the game numbers of the deals the program has logged, one a line, in order.
deal_lines() {
  sed -n 's/.*game "\([^"]*\)" of TRIPEAKS dealt.*/\1/p' "$XDG_DATA_HOME/quindle/logs/logfile.log" 2>/dev/null
}

# wait_for_deals COUNT: waits until the log holds COUNT deals; false when it does not in
# STEP_SECONDS or the program ended.
wait_for_deals() {
  local end=$((SECONDS + STEP_SECONDS))
  while [ "$SECONDS" -lt "$end" ]; do
    [ "$(deal_lines | wc -l)" -ge "$1" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
  [ "$(deal_lines | wc -l)" -ge "$1" ]
}

# same_table FILE OTHER: the table between the bars (the hint bar's reminder row left out) is
# the same picture in both screenshots.
same_table() {
  local top=$((HEIGHT * 6 / 100 + 1))
  same_crop "$1" "$2" "${WIDTH}x$((HEIGHT * (90 - REMINDER_BOTTOM) / 100 - top))+0+$top"
}

# play_all POINTS COUNT: every action, each once the one before has changed the table and the
# table stands still.
play_all() {
  for n in $(seq 1 "$2"); do
    play_action_settled "$1" "$n" "$shots-action.rgb" || give_up 92 "action $n: the table did not change and settle"
  done
}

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
  play_all "$points" "$count"
  echo "step played done"

  # 2. The cards fly, then the results page.
  wait_for_table "$shots-results-page.png" "$STEP_SECONDS" results_shown "$shots-dealt.png" ||
    give_up 93 "the results page did not come"
  echo "step results done"
  button_y=$((HEIGHT * BUTTON_ROW_Y / 10000))

  # 3. Play again: the same number and the same table, which the same actions win again.
  click_at $((WIDTH / 2 + HEIGHT * BUTTON_STEP_X / 10000)) "$button_y"
  wait_for_deals 2 || give_up 95 "play again dealt no game"
  echo "play again dealt game $(deal_lines | sed -n 2p)"
  # The help banner came with the first deal only.
  wait_for_table "$shots-again.png" "$STEP_SECONDS" same_table "$shots-dealt-clear.png" ||
    give_up 95 "play again did not deal the same table"
  play_all "$points" "$count"
  wait_for_table "$shots-results-again.png" "$STEP_SECONDS" results_shown "$shots-dealt.png" ||
    give_up 95 "the same actions did not win the game played again"
  echo "step replayed done"

  # 4. New game: another number and another table.
  click_at $((WIDTH / 2)) "$button_y"
  wait_for_deals 3 || give_up 96 "new game dealt no game"
  echo "new game dealt game $(deal_lines | sed -n 3p)"
  wait_for_table "$shots-new.png" "$STEP_SECONDS" differs_at "$shots-results-again.png" $((WIDTH / 2)) $((HEIGHT / 2)) ||
    give_up 96 "new game dealt no table"
  same_table "$shots-new.png" "$shots-dealt-clear.png" && give_up 96 "new game dealt the same table"
  echo "step new game done"

  # 5. Closing the window ends the program.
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
for done_step in dealt played results replayed "new game"; do
  check "... $done_step" grep -q "step $done_step done" "$work/run.log"
done
check "play again deals the same game number" grep -q "^play again dealt game $GAME\$" "$work/run.log"
check "new game deals another number" grep -q "^new game dealt game [0-9]" "$work/run.log"
check "... not the same one" bash -c "! grep -q '^new game dealt game $GAME\$' '$work/run.log'"
profile=$(iconv -f UTF-16 -t UTF-8 "$folder/profile.prf" 2>/dev/null)
check "the profile file holds the game's highscore" grep -q 'VAR_NAME="TRIPEAKS"' <<< "$profile"
check "... and the two won games in the variant's statistics" grep -q 'NAME="VAR_STATS"[^>]* WON="2"' <<< "$profile"
[ -s "$work/end-results-page.png" ] && cp "$work/end-results-page.png" "$out/results-page.png"
[ -s "$work/end-dealt.png" ] && cp "$work/end-dealt.png" "$out/results-dealt.png"
[ -s "$work/end-again.png" ] && cp "$work/end-again.png" "$out/results-play-again.png"
[ -s "$work/end-new.png" ] && cp "$work/end-new.png" "$out/results-new-game.png"

show_failure_logs "$work/points.err"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
