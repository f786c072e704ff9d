#!/usr/bin/env bash
# End-to-end test of a new player's first free games, from the first start to the saved
# profile, played with the mouse and the keys as a player plays them.
#
#   tests/e2e/free_game.sh [BUILD_FOLDER]     (default: build)
#
# Under a virtual X server (xvfb-run -a) at 1024 x 768, with "-SHOW_VIDEO 0", from an empty user
# data folder:
#  1. the title shows; Enter leads to the new-profile dialog; a name typed by xdotool shows in
#     it (the new player's first strips clicked through, tutorials switched off), Enter (OK) leads to
#     the main menu;
#  2. "Free Game" opens the free-game screen with Klondike (draw one) chosen; the pinned game
#     number typed into the game number, Enter deals it;
#  3. the pinned winning game is played by mouse through the search tool's window points
#     (tools/tablesolver --points); on the way the game clock counts, and while the pause menu
#     (Escape) is open it stands still;
#  4. the won game's cards fly and the results page comes; the cards leave the screen, none is
#     left beside the page; Enter leads back to the free-game screen, whose counts now show the
#     won game;
#  5. Golf chosen and the pinned game number typed; the pinned lost game played the same way
#     opens the lost-game dialog; Enter closes it and the results page follows; Enter leads back
#     to the free-game screen; Escape and the main menu's Quit end the program with exit code 0;
#  6. profile.prf and its backup profile.prf.bak hold the profile: "DEFAULT" statistics with one
#     won and one lost game, both variants' statistics, both highscores and the achievements;
#  7. a second start shows the same counts on the free-game screen and leaves them in the file;
#  8. a start after profile.prf was cut in half keeps the cut file aside as profile.prf.broken,
#     tells the player, reads the backup and shows the same counts again.
# Screenshots go to BUILD_FOLDER/test-output/e2e/whole-*.png. Every step waits for what it
# checks (a pixel, a picture standing still, a log line), never for a fixed time. Needs
# xvfb-run, xdotool, ImageMagick and iconv. Prints "N passed, N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

SIZE=1024x768
NAME="Mia"

# The pinned lost game: Golf game 1 is lost in 41 actions (the first move candidate each time
# until none is left: tablesolver Golf --show --first 1). (The pinned won game, KLONDIKE_GAME
# and KLONDIKE_ACTIONS, is in common.sh.)
GOLF_GAME=1
GOLF_ACTIONS=(
  "click KREUZ 5" "KREUZ 4 > F" "PIK 3 > F" "click KREUZ BUBE" "click PIK BUBE" "click KREUZ 6" "KARO 5 > F"
  "click PIK 8" "HERZ 7 > F" "KARO 8 > F" "KREUZ 7 > F" "PIK 6 > F" "click KREUZ 2" "KARO 3 > F"
  "click PIK 10" "KARO BUBE > F" "KARO 10 > F" "KREUZ 9 > F" "KREUZ 10 > F" "click KREUZ DAME"
  "PIK KÖNIG > F" "click HERZ 2" "KREUZ ASS > F" "PIK 2 > F" "HERZ ASS > F" "click HERZ 9" "HERZ 10 > F"
  "click KARO DAME" "HERZ KÖNIG > F" "click PIK ASS" "click KREUZ 8" "KARO 9 > F" "click HERZ 8"
  "KARO 7 > F" "KARO 6 > F" "PIK 7 > F" "HERZ 6 > F" "PIK 5 > F" "HERZ 4 > F" "click KARO KÖNIG"
  "click KREUZ KÖNIG"
)
# How long the cards may fly at a game's end: the won game's before the results page shows
# and until the last has left the screen, the lost game's while its dialog shows.
FLIGHT_SECONDS=600
# The action of the Klondike game before which the game clock and the pause menu are tried.
PAUSE_BEFORE=10

# [SECTION] Where things are

# Points of the free-game dialog (dialog_point in common.sh): Golf is the fourth category's
# second game.
FOURTH_CATEGORY="0.845 0.15"
SECOND_GAME="0.19 0.3348"
# The counts of the chosen variant ("FG_STATISTIKEN_WIN" over "FG_STATISTIKEN_STARTED").
COUNTS_TOP_LEFT="0.05 0.785"
COUNTS_SIZE="0.29 0.1"

# counts_crop: the ImageMagick crop geometry of the free-game screen's counts.
counts_crop() {
  local x y w h
  read -r x y <<< "$(dialog_point "$COUNTS_TOP_LEFT")"
  set -- $COUNTS_SIZE
  w=$(awk -v h="$HEIGHT" -v f="$1" 'BEGIN { printf "%d", f * 1.196 * h }')
  h=$(awk -v h="$HEIGHT" -v f="$2" 'BEGIN { printf "%d", f * 0.92 * h }')
  echo "${w}x$h+$x+$y"
}

# [SECTION] What the window shows

# counts_changed FILE BEFORE: the free-game screen shows, with other counts than BEFORE.
counts_changed() { options_shown "$1" && ! same_crop "$1" "$2" "$(counts_crop)"; }

# clock_changed FILE BEFORE POINTS: the table screen's time label differs from BEFORE.
clock_changed() {
  local l t r b
  read -r l t r b <<< "$(window_rect "$3" I_Time)"
  ! same_crop "$1" "$2" "$((r - l))x$((b - t))+$l+$t"
}

# pause_shown FILE BEFORE POINTS: the pause menu's dialog over the darkened table.
pause_shown() {
  local l t r b
  read -r l t r b <<< "$(window_rect "$3" P_Dialog)"
  differs_at "$1" "$2" $(((l + r) / 2)) $(((t + b) / 2)) && results_shown "$1" "$2"
}

# lost_shown FILE TABLE: the lost-game dialog over the table: the middle differs from TABLE and
# the dialog's rim (or its golden title) is 0.25 to 0.4 of the height down (the results page's is
# 0.1 down). The table behind it is darkened only while the cards fly off.
lost_shown() {
  local top
  differs_at "$1" "$2" $((WIDTH / 2)) $((HEIGHT / 2)) && top=$(dialog_top "$1") &&
    [ "$top" -gt $((HEIGHT / 4)) ] && [ "$top" -lt $((HEIGHT * 40 / 100)) ]
}

# cards_gone FILE: beside the results page, between the bars, no card is left: the darkened
# table there is green with hardly any red, a darkened card is grey or red. (The page is 0.92 of
# the height wide, centred.)
cards_gone() {
  local side=$((WIDTH / 2 - HEIGHT * 47 / 100)) top=$((HEIGHT * 7 / 100)) high=$((HEIGHT * 82 / 100)) strip
  for strip in "${side}x$high+0+$top" "${side}x$high+$((WIDTH - side))+$top"; do
    [ "$(convert "$1" -crop "$strip" +repage -channel R -separate -format '%[fx:int(255 * maxima)]' info:)" -lt 30 ] ||
      return 1
  done
}

# [SECTION] Inside the virtual X server

# play_game NAME POINTS FROM TO: plays actions FROM to TO, each once the table stands still.
play_game() { play_actions "$shots-$1" "$2" "$3" "$4"; }

if [ "${1:-}" = "--inside-x" ]; then
  bin=$2 shots=$3 how=$4 solver=$5
  start_program "$bin" -SHOW_VIDEO 0
  leave_title
  if [ "$how" != first ]; then
    open_free_game
    escape_and_quit
  fi

  # 1. The new profile.
  create_profile "$NAME"
  open_free_game

  # 2. Klondike (draw one), the pinned game.
  window_points KlondikeDrawOne "$KLONDIKE_GAME" "${KLONDIKE_ACTIONS[@]}"
  points=$shots-KlondikeDrawOne.points
  click_dialog "$FIRST_VARIANT"
  step klondike-chosen free_game_shown
  start_free_game klondike "$KLONDIKE_GAME"

  # 3. The game clock counts, and stands still while the pause menu is open.
  play_game klondike "$points" 1 $((PAUSE_BEFORE - 1))
  window_shot "$shots-clock-before.png"
  wait_until "$shots-clock-counting.png" "$STEP_SECONDS" clock_changed "$shots-clock-before.png" "$points" ||
    give_up 95 "the game clock did not count"
  echo "step clock-counting done"
  window_shot "$shots-before-pause.png"
  xdotool key --window "$wid" Escape
  step paused pause_shown "$shots-before-pause.png" "$points"
  # Three seconds of the pause, the clock's label the same in every screenshot of them.
  paused_until=$((SECONDS + 3))
  while [ "$SECONDS" -le "$paused_until" ]; do
    window_shot "$shots-pause-clock.png" || continue
    clock_changed "$shots-pause-clock.png" "$shots-paused.png" "$points" && give_up 95 "the game clock counted in the pause"
    sleep 0.2
  done
  echo "step clock-stopped done"
  xdotool key --window "$wid" Escape
  table_step resumed table_shown
  play_game klondike "$points" "$PAUSE_BEFORE" "${#KLONDIKE_ACTIONS[@]}"
  echo "step klondike-played done"

  # 4. The cards fly, the results page, back to the free-game screen. The last cards may still
  # be on their way when the page comes; they leave the screen, none stays beside the page.
  wait_until "$shots-klondike-results.png" "$FLIGHT_SECONDS" results_page_shown "$shots-klondike-dealt.png" ||
    give_up 91 "step klondike-results: the results page did not come"
  echo "step klondike-results done"
  wait_until "$shots-klondike-flown.png" "$FLIGHT_SECONDS" cards_gone ||
    give_up 96 "step klondike-flown: cards stayed on the screen beside the results page"
  echo "step klondike-flown done"
  xdotool key --window "$wid" Return
  step klondike-back counts_changed "$shots-free-game.png"

  # 5. Golf, the pinned loss.
  window_points Golf "$GOLF_GAME" "${GOLF_ACTIONS[@]}"
  points=$shots-Golf.points
  click_dialog "$FOURTH_CATEGORY"
  step golf-category free_game_shown
  click_dialog "$SECOND_GAME"
  step golf-chosen free_game_shown
  start_free_game golf "$GOLF_GAME"
  play_game golf "$points" 1 "${#GOLF_ACTIONS[@]}"
  echo "step golf-played done"
  # The cards fly off while the lost-game dialog shows: on a loaded machine for minutes.
  wait_for_table "$shots-golf-lost.png" "$FLIGHT_SECONDS" lost_shown "$shots-golf-dealt.png" ||
    give_up 91 "step golf-lost: the lost-game dialog did not come, or the cards did not stop"
  echo "step golf-lost done"
  xdotool key --window "$wid" Return
  table_step golf-results results_page_shown "$shots-golf-dealt.png"
  xdotool key --window "$wid" Return
  step golf-back free_game_shown
  escape_and_quit
fi

# [SECTION] Outside the X server

prepare_run "${1:-build}"
cd "$build"
export KEEP_PROFILE=1
solver=$build/tools/tablesolver/tablesolver
[ -x "$solver" ] || { echo "no search tool in $build/tools/tablesolver" >&2; exit 2; }

# run NAME HOW: one start of the program; its exit code is the result.
run() {
  virtual_x -s "-screen 0 ${SIZE}x24" "$here/free_game.sh" --inside-x "$bin" "$work/$1" "$2" "$solver" \
    > "$work/$1.log" 2>&1
}

# keep NAME...: copies the screenshots $work/NAME.png to the output folder as whole-NAME.png.
keep() {
  local name
  for name in "$@"; do
    [ -s "$work/$name.png" ] && cp "$work/$name.png" "$out/whole-$name.png"
  done
}

# counts_of FILE: the counts a profile file keeps, one a line: the "DEFAULT" statistics' won and
# lost games, and each variant's started, won and lost games.
counts_of() {
  profile_text "$1" | grep -o 'NAME="\(DEFAULT\|VAR_STATS\)"[^>]*' |
    sed 's/.*NAME="\([A-Z_]*\)".* STARTED="\([0-9]*\)" WON="\([0-9]*\)" END="\([0-9]*\)".*/\1 \2 \3 \4/'
}

# first_crop: the crop of the counts in the first start's window.
first_crop() {
  local size
  size=$(sed -n 's/^window \([0-9]*x[0-9]*\)$/\1/p' "$work/first.log" | head -n 1)
  WIDTH=${size%x*} HEIGHT=${size#*x} counts_crop
}

# has FILE PATTERN: the profile file's text holds the (extended regular) pattern.
has() { profile_text "$1" | tr '\r\n\t' '   ' | grep -Eq "$2"; }

# [SECTION] 1-5. The first start.
run first first
status=$?
check "a new player's first free games: a win and a loss played by mouse, then Quit (exit $status)" test "$status" -eq 0
for done_step in new-profile typed free-game klondike-chosen klondike-typed klondike-dealt clock-counting paused clock-stopped \
  resumed klondike-played klondike-results klondike-flown klondike-back golf-category golf-chosen golf-typed golf-dealt golf-played \
  golf-lost golf-results golf-back back-to-menu; do
  check "... $done_step" grep -q "step $done_step done" "$work/first.log"
done
keep first-title first-new-profile first-typed first-menu first-free-game first-klondike-chosen first-klondike-typed \
  first-klondike-dealt first-paused first-klondike-results first-klondike-flown first-klondike-back first-golf-chosen first-golf-dealt \
  first-golf-lost first-golf-results first-golf-back

# [SECTION] 6. The profile file and its backup.
check "profile.prf holds the new profile as the active one" has "$profile" "ACTIVE_PROFIL=\"$NAME\""
check "... its \"DEFAULT\" statistics with one won and one lost game" has "$profile" 'NAME="DEFAULT"[^>]* WON="1" END="1"'
check "... Klondike's statistics: one game won" \
  has "$profile" 'VAR_NAME="KLONDIKE_DRAW_ONE"> *<STATISTIK NAME="VAR_STATS"[^>]* STARTED="1" WON="1" END="0"'
check "... Golf's statistics: one game lost" \
  has "$profile" 'VAR_NAME="GOLF"> *<STATISTIK NAME="VAR_STATS"[^>]* STARTED="1" WON="0" END="1"'
check "... Klondike's highscore of game $KLONDIKE_GAME" \
  has "$profile" "VAR_NAME=\"KLONDIKE_DRAW_ONE\"> *<HIGHSCORE NAME=\"$NAME\" GAME_NAME=\"$KLONDIKE_GAME\""
check "... Golf's highscore of game $GOLF_GAME" \
  has "$profile" "VAR_NAME=\"GOLF\"> *<HIGHSCORE NAME=\"$NAME\" GAME_NAME=\"$GOLF_GAME\""
check "... the achievements' values" has "$profile" '<ACHIVEMENT NAME="KARTEN_MOVED" VALUE="[1-9][0-9]*"'
check "profile.prf.bak, the backup, holds the same counts" test "$(counts_of "$profile.bak")" = "$(counts_of "$profile")"
counts=$(counts_of "$profile")
echo "counts: $(tr '\n' ';' <<< "$counts")"

# [SECTION] 7. The second start.
run again again
status=$?
check "a second start: title, main menu, the free-game screen, Quit (exit $status)" test "$status" -eq 0
check "... the free-game screen shows the counts it showed before" \
  same_crop "$work/again-free-game.png" "$work/first-klondike-back.png" "$(first_crop)"
check "... the profile file keeps the counts" test "$(counts_of "$profile")" = "$counts"
keep again-free-game

# [SECTION] 8. A start after the profile file was cut in half.
size=$(stat -c %s "$profile")
head -c $((size / 2)) "$profile" > "$work/cut.prf"
cp "$work/cut.prf" "$profile"
run broken again
status=$?
check "a start after profile.prf was cut in half: the free-game screen, Quit (exit $status)" test "$status" -eq 0
check "... the cut file is kept aside unchanged" cmp -s "$folder/profile.prf.broken" "$work/cut.prf"
check "... the log says so" grep -q "cannot be used: .*kept aside as .*profile.prf.broken" "$log"
check "... the player is told (the message box's text, on standard error without dialogs)" \
  grep -Pzq '\[message box\] Fehler!: The profile file [^\n]*could not be read[^\n]*\n[^\n]*kept unchanged[^\n]*\nThe profiles were read from the backup' \
  "$work/broken.log"
check "... the log says the backup was read" grep -q "profiles read from the backup" "$log"
check "... the free-game screen shows the same counts" \
  same_crop "$work/broken-free-game.png" "$work/first-klondike-back.png" "$(first_crop)"
check "... and the profile file holds them again" test "$(counts_of "$profile")" = "$counts"
keep broken-free-game

if [ "$failed" -ne 0 ]; then
  for name in first again broken; do
    echo "--- $name start:"; tail -n 30 "$work/$name.log" 2>/dev/null
  done
  echo "--- program log:"; tail -n 40 "$log" 2>/dev/null
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
