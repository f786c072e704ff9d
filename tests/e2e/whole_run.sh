#!/usr/bin/env bash
# End-to-end test of a new player's whole run: from an empty user data folder the first start
# with its first free games, then three more starts on the same user data folder, with the
# mouse and the keys as a player uses them. The pinned Klondike game is played once, on the
# first start; the later starts build on what it saved.
#
#   tests/e2e/whole_run.sh [BUILD_FOLDER]     (default: build)
#
# Under a virtual X server (xvfb-run -a) of 1024 x 768, with "-SHOW_VIDEO 0":
# The first start:
#  1. the title shows; Enter leads to the new-profile dialog, the new player's strips are
#     clicked through and the tutorials switched off, a name typed by xdotool shows in it, Enter
#     (OK) leads to the main menu; its "Statistics" shows the new profile's page (no games yet),
#     Escape goes back;
#  2. "Free Game" opens the free-game screen with Klondike (draw one) chosen; the pinned game
#     number typed into the game number, Enter deals it;
#  3. the pinned winning game is played by mouse through the search tool's window points
#     (tools/tablesolver --points); on the way the game clock counts, and while the pause menu
#     (Escape) is open it stands still;
#  4. the won game's cards fly and the results page comes; the cards leave the screen, none is
#     left beside the page; Enter leads back to the free-game screen, whose counts now show the
#     won game; its "Highscores" shows the variant's highscore page with one line, the player's
#     own (golden), and none under it; Escape goes back to the free-game screen;
#  5. Golf chosen and the pinned game number typed; the pinned lost game played the same way
#     opens the lost-game dialog; Enter closes it and the results page follows; Enter leads back
#     to the free-game screen; Escape and the main menu's Quit end the program with exit code 0;
#  6. profile.prf and its backup profile.prf.bak hold the profile: "DEFAULT" statistics with one
#     won and one lost game, both variants' statistics, both highscores and the achievements.
# The second start:
#  7. the free-game screen shows the same counts, and the profile file keeps them.
# The third start:
#  8. after profile.prf was cut in half: the cut file is kept aside as profile.prf.broken, the
#     player is told, the backup is read and the free-game screen shows the same counts again.
# The last start:
#  9. the main menu's "Statistics" shows the won game (the figures differ from the first
#     start's), its "Highscores" the line of the first start as it was;
# 10. the options' next arrows change the card set and the background; the same game dealt
#     again on the free-game screen (its help banner sent away) shows another card back on the
#     stock and the wooden background where the felt was;
# 11. given up, in the options the full-screen box is switched (a new player starts in full
#     screen) and the options left: the display question counts its seconds down and, left
#     alone, the old display comes back with the box as before; switched again, the question's
#     Keep keeps the change;
# 12. the main menu's Help steps with the right arrow key through every page to the credits;
#     Escape and Quit end the program with exit code 0.
# At the end profile.prf and its backup profile.prf.bak hold the profile and its won game, the
# settings keep the display change, every file the game saved again on the last start has the
# backup the atomic writer keeps ("<name>.bak"), and no temporary file of the writer is left.
# Screenshots go to BUILD_FOLDER/test-output/e2e/whole-run-*.png. Every step waits for what it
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

# highscore_line_crop N: the crop of the highscore page's Nth line (from 1), across the page.
highscore_line_crop() {
  local y=$((HEIGHT * (STG_FIRST_LINE_Y + ($1 - 1) * STG_LINE_STEP) / 10000 - HEIGHT * 2 / 100))
  echo "$((HEIGHT * 104 / 100))x$((HEIGHT * 4 / 100))+$((WIDTH / 2 - HEIGHT * 52 / 100))+$y"
}

# statistics_figures_crop: the figures of the statistics page's first two lines (games played,
# games won).
statistics_figures_crop() {
  echo "$((HEIGHT * 29 / 100))x$((HEIGHT * 8 / 100))+$((WIDTH / 2 + HEIGHT / 10))+$((HEIGHT * 225 / 1000))"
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

# own_line_only FILE: the highscore page's first line is written in golden letters (the active
# profile's style), and the second line is empty (neither golden nor light letters).
own_line_only() {
  highscores_shown "$1" &&
    [ "$(count_pixels "$1" "$(highscore_line_crop 1)" "$GOLDEN")" -ge 150 ] &&
    [ "$(count_pixels "$1" "$(highscore_line_crop 2)" "$GOLDEN || (r > 0.6 && g > 0.6 && b > 0.6)")" -eq 0 ]
}

# window_shot FILE: the display changes may give the program a new X window.
window_shot() { window_shot_following "$1"; }

# [SECTION] Inside the virtual X server

# klondike_won: steps 2-4 of the first start, from the free-game screen back to it.
klondike_won() {
  window_points KlondikeDrawOne "$KLONDIKE_GAME" "${KLONDIKE_ACTIONS[@]}"
  points=$shots-KlondikeDrawOne.points
  click_dialog "$FIRST_VARIANT"
  step klondike-chosen free_game_shown
  start_free_game klondike "$KLONDIKE_GAME"

  # The game clock counts, and stands still while the pause menu is open.
  play_actions "$shots-klondike" "$points" 1 $((PAUSE_BEFORE - 1))
  window_shot "$shots-clock-before.png"
  wait_until "$shots-clock-counting.png" "$STEP_SECONDS" clock_changed "$shots-clock-before.png" "$points" ||
    give_up 95 "the game clock did not count"
  echo "step clock-counting done"
  window_shot "$shots-before-pause.png"
  xdotool key --window "$wid" Escape
  step paused pause_shown "$shots-before-pause.png" "$points"
  # Three seconds of the pause, the clock's label the same in every screenshot of them.
  local paused_until=$((SECONDS + 3))
  while [ "$SECONDS" -le "$paused_until" ]; do
    window_shot "$shots-pause-clock.png" || continue
    clock_changed "$shots-pause-clock.png" "$shots-paused.png" "$points" && give_up 95 "the game clock counted in the pause"
    sleep 0.2
  done
  echo "step clock-stopped done"
  xdotool key --window "$wid" Escape
  table_step resumed table_shown
  play_actions "$shots-klondike" "$points" "$PAUSE_BEFORE" "${#KLONDIKE_ACTIONS[@]}"
  echo "step klondike-played done"

  # The cards fly, the results page, back to the free-game screen. The last cards may still be
  # on their way when the page comes; they leave the screen, none stays beside the page.
  wait_until "$shots-klondike-results.png" "$FLIGHT_SECONDS" results_page_shown "$shots-klondike-dealt.png" ||
    give_up 91 "step klondike-results: the results page did not come"
  echo "step klondike-results done"
  wait_until "$shots-klondike-flown.png" "$FLIGHT_SECONDS" cards_gone ||
    give_up 96 "step klondike-flown: cards stayed on the screen beside the results page"
  echo "step klondike-flown done"
  xdotool key --window "$wid" Return
  step klondike-back counts_changed "$shots-free-game.png"
  click_dialog "$FG_HIGHSCORES_BUTTON"
  step highscores own_line_only
  xdotool key --window "$wid" Escape
  step free-game-again free_game_shown
}

# golf_lost: step 5 of the first start, from the free-game screen back to it.
golf_lost() {
  window_points Golf "$GOLF_GAME" "${GOLF_ACTIONS[@]}"
  points=$shots-Golf.points
  click_dialog "$FOURTH_CATEGORY"
  step golf-category free_game_shown
  click_dialog "$SECOND_GAME"
  step golf-chosen free_game_shown
  start_free_game golf "$GOLF_GAME"
  play_actions "$shots-golf" "$points" 1 "${#GOLF_ACTIONS[@]}"
  echo "step golf-played done"
  # The cards fly off while the lost-game dialog shows: on a loaded machine for minutes.
  wait_for_table "$shots-golf-lost.png" "$FLIGHT_SECONDS" lost_shown "$shots-golf-dealt.png" ||
    give_up 91 "step golf-lost: the lost-game dialog did not come, or the cards did not stop"
  echo "step golf-lost done"
  xdotool key --window "$wid" Return
  table_step golf-results results_page_shown "$shots-golf-dealt.png"
  xdotool key --window "$wid" Return
  step golf-back free_game_shown
}

# first_start: steps 1-5.
first_start() {
  create_profile "$NAME"
  wait_for_main_menu "$shots-menu.png" || give_up 91 "the new profile did not lead to the main menu"
  open_statistics_page "$shots-statistics-empty.png" || give_up 91 "the statistics page did not show"
  echo "step statistics-empty done"
  xdotool key --window "$wid" Escape
  open_free_game
  klondike_won
  golf_lost
  escape_and_quit
}

# last_start FIRST: steps 9-12; FIRST is the first start's screenshots' prefix.
last_start() {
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

# HOW is "first" (steps 1-5), "counts" (the free-game screen opened and left: steps 7 and 8)
# or "last" (steps 9-12).
if [ "${1:-}" = "--inside-x" ]; then
  bin=$2 shots=$3 how=$4 solver=$5
  start_program "$bin" -SHOW_VIDEO 0
  leave_title
  case $how in
    first) first_start ;;
    counts)
      open_free_game
      escape_and_quit
      ;;
    last) last_start "$6" ;;
  esac
  give_up 2 "no such start: $how"
fi

# [SECTION] Outside the X server

prepare_run "${1:-build}"
cd "$build"
export KEEP_PROFILE=1
find_solver

# run NAME HOW: one start of the program (HOW as inside the X server); its exit code is the
# result.
run() {
  virtual_x -s "-screen 0 ${SIZE}x24" "$here/whole_run.sh" --inside-x "$bin" "$work/$1" "$2" "$solver" "$work/first" \
    > "$work/$1.log" 2>&1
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

# saved_files: the files in the user data folder the game saves (not the log, not backups, not
# the writer's temporary files), one a line, relative to it.
saved_files() {
  (cd "$folder" && find . -type f ! -path './logs/*' ! -name '*.bak' ! -name '.*.tmp*' | sed 's|^\./||' | sort)
}

# writer_temporaries: the atomic writer's temporary files (".<name>.tmp<process>.<n>") in the
# user data folder.
writer_temporaries() { find "$folder" -name '.*.tmp[0-9]*.[0-9]*'; }

# full_screen FILE: the settings file's full-screen flag.
full_screen() { profile_text "$1" | grep -o 'FULLSCREEN="[01]"' | head -n 1; }

# [SECTION] 1-5. The first start.
run first first
status=$?
check "the first start: a new profile, a win and a loss played by mouse, the won game's highscore, Quit (exit $status)" \
  test "$status" -eq 0
steps_done "$work/first.log" new-profile typed statistics-empty free-game klondike-chosen klondike-typed klondike-dealt \
  clock-counting paused clock-stopped resumed klondike-played klondike-results klondike-flown klondike-back highscores \
  free-game-again golf-category golf-chosen golf-typed golf-dealt golf-played golf-lost golf-results golf-back back-to-menu
keep first-title first-new-profile first-typed first-menu first-statistics-empty first-free-game first-klondike-chosen \
  first-klondike-typed first-klondike-dealt first-paused first-klondike-results first-klondike-flown first-klondike-back \
  first-highscores first-golf-chosen first-golf-dealt first-golf-lost first-golf-results first-golf-back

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
run again counts
status=$?
check "the second start: title, main menu, the free-game screen, Quit (exit $status)" test "$status" -eq 0
check "... the free-game screen shows the counts it showed before" \
  same_crop "$work/again-free-game.png" "$work/first-klondike-back.png" "$(first_crop)"
check "... the profile file keeps the counts" test "$(counts_of "$profile")" = "$counts"
keep again-free-game

# [SECTION] 8. The third start, after the profile file was cut in half.
size=$(stat -c %s "$profile")
head -c $((size / 2)) "$profile" > "$work/cut.prf"
cp "$work/cut.prf" "$profile"
run broken counts
status=$?
check "a start after profile.prf was cut in half: the free-game screen, Quit (exit $status)" test "$status" -eq 0
check "... the cut file is kept aside unchanged" cmp -s "$folder/profile.prf.broken" "$work/cut.prf"
check "... the log says so" grep -q "cannot be used: .*kept aside as .*profile.prf.broken" "$log"
check "... the player is told (the message box's text, on standard error without dialogs)" \
  grep -Pzq '\[message box\] Error: The file [^\n]*profile.prf could not be read[^\n]*\n[^\n]*kept unchanged[^\n]*\nThe profiles were read from the backup' \
  "$work/broken.log"
check "... the log says the backup was read" grep -q "profiles read from the backup" "$log"
check "... the free-game screen shows the same counts" \
  same_crop "$work/broken-free-game.png" "$work/first-klondike-back.png" "$(first_crop)"
check "... and the profile file holds them again" test "$(counts_of "$profile")" = "$counts"
keep broken-free-game

# [SECTION] 9-12. The last start.
rm -rf "$work/before-last"
cp -a "$folder" "$work/before-last"
run last last
status=$?
check "the last start: statistics, the kept highscore, the looks, the display, the help, Quit (exit $status)" \
  test "$status" -eq 0
steps_done "$work/last.log" statistics "highscores kept" looks "table shows the looks" "question counts down" \
  "reverted with the box unticked" kept page1 "page$HELP_PAGES" back-to-menu
keep last-statistics last-highscores last-options last-looks last-klondike-dealt last-display last-ticked last-question \
  last-countdown last-reverted last-question-again last-kept last-page0 last-page1 last-credits

# [SECTION] The saved files.
check "profile.prf keeps the won game in the \"DEFAULT\" statistics" has "$profile" 'NAME="DEFAULT"[^>]* WON="1"'
check "... and in Klondike's" \
  has "$profile" 'VAR_NAME="KLONDIKE_DRAW_ONE"> *<STATISTIK NAME="VAR_STATS"[^>]* WON="1"'
check "profile.prf.bak, its backup, holds the profile and the highscore" \
  has "$profile.bak" "ACTIVE_PROFIL=\"$NAME\".*<HIGHSCORE NAME=\"$NAME\" GAME_NAME=\"$KLONDIKE_GAME\""
check "the settings keep the display change confirmed ($(full_screen "$work/before-last/config.cfg") before)" \
  test "$(full_screen "$folder/config.cfg")" = "$(full_screen "$work/before-last/config.cfg" | tr 01 10)"
echo "saved files: $(saved_files | tr '\n' ' ')"
while read -r file; do
  # A file saved again on the last start replaced the one of the start before: the writer kept
  # a backup of it.
  if [ -f "$work/before-last/$file" ] && ! cmp -s "$folder/$file" "$work/before-last/$file"; then
    check "$file, saved again, has its backup $file.bak" test -s "$folder/$file.bak"
  fi
done < <(saved_files)
check "every backup belongs to a saved file" \
  test -z "$(cd "$folder" && find . -name '*.bak' ! -path './logs/*' | while read -r b; do [ -f "${b%.bak}" ] || echo "$b"; done)"
check "no temporary file of the writer is left" test -z "$(writer_temporaries)"

if [ "$failed" -ne 0 ]; then
  mkdir -p "$out/whole-run-failed" && cp "$work"/*.png "$out/whole-run-failed/" 2>/dev/null
  for name in first again broken last; do
    echo "--- $name start:"; tail -n 30 "$work/$name.log" 2>/dev/null
  done
  echo "--- program log:"; tail -n 40 "$log" 2>/dev/null
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
