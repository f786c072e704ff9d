#!/usr/bin/env bash
# End-to-end test of the campaign, tried as a new player meets it: from the first start with the
# tutorials on, through the prologue, the first level won by mouse, a god power, the second
# level and its shop, to a second start that finds the second level open and a third with the
# guided lesson, and the saved profile.
#
#   tests/e2e/campaign.sh [BUILD_FOLDER]     (default: build)
#
# Under a virtual X server (xvfb-run -a) at 1024 x 768, in a window of that size, started with
# "-SHOW_VIDEO 0" from an empty user data folder. The first start:
#  1. Enter leaves the title; the new-profile dialog's first strips are paged by clicks on their
#     Next buttons; a typed name and Enter make the profile (tutorials left on); the main menu's
#     strip is paged the same way;
#  2. the main menu's "Campaign" button plays the prologue (its first page shows; Skip ends it)
#     and opens the map (a strip that shows over it is paged); the first level's button
#     starts the chapter's story part (skipped) and then level 0 (chapter 0, TriPeaks): its
#     strips show over the table, and while they show the game clock stands still; once they
#     are paged away it counts;
#  3. the level's pinned won game (tests/data/campaign_games.txt) is played by mouse at the
#     search tool's window points (tools/tablesolver --points);
#  4. on the way its eighth club goes home: the first god's bar is full (its strip paged); a
#     click on the bar arms the god and a click on a face-down card of the peaks turns it up:
#     the bar is empty again;
#  5. using the god earns a medal: the achievement popup comes down with its bronze medal;
#  6. the last card won, the cards fly and the results page shows over the darkened table (its
#     strip paged); its first button (Enter) starts level 1 (Golf), whose name the top bar
#     shows, with its strips;
#  7. in level 1 the shop (the table's shop button) sells the dearest card that the points level 0
#     left still pay for when the shop opens (the level's clock takes a point a second): the
#     joker, else the wildcard (data/Styles.sty); it lies on the table's "JOKER" pile;
#  8. level 1 is played up to its third club home, which charges the god anew; the pause menu's
#     Quit (its strip paged) ends the program.
# The second start (the same user data folder): the map shows the second level's button open
# (it was locked on the first start's map); Escape leads back to the main menu, whose Quit ends
# the program. The third: the developer start opens the Golf lesson (its first page paged); a
# click on the four of spades is refused (a page says why, the four stays), a click on the
# eight of clubs plays it (a page follows); the pause menu's Quit ends the program. Then
# profile.prf and its backup hold the levels' and the chapter's results, the stars, the unlocks
# and the god's charge.
# Wherever strips show, the table is waited for without a page box: a strip that shows only
# after the table stood still is paged too. Screenshots go to BUILD_FOLDER/test-output/e2e/
# campaign-*.png (campaign-first-popup.png holds the window's top, down to the popup; with
# CAMPAIGN_KEEP_ALL set, every screenshot, log and the profile files also to campaign-all/).
# Every step waits for what it checks (a page box, a pixel, a picture standing still), never for
# a fixed time. Needs xvfb-run, xdotool, ffmpeg (x11grab), ImageMagick and iconv. Prints
# "N passed, N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

# How long the won game's cards may fly before the results page shows.
FLIGHT_SECONDS=600
SIZE=1024x768
NAME="Kai"
# The god bars on the table's left sparkle while full: the table counts as still without them.
STILL_LEFT=10
GAMES=$here/../data/campaign_games.txt

# The main menu's "Campaign" button (data/GUI/Hauptmenu.gui), in ten-thousandths of the height.
CAMPAIGN_BUTTON_Y=2589
# The level buttons of chapter 0 on the map picture (data/GUI/Levelauswahl.gui).
LEVEL_00="0.2 0.865"
LEVEL_01="0.28 0.843"
# The action of level 0 that brings its eighth club home (the first god's bar is full).
GOD_FULL_AFTER=31
# A face-down card of the peaks still covered after that action, which the god turns up.
COVERED_CARD="KARO 10"
# The actions of level 1 played: its twelfth brings the third club home.
LEVEL1_ACTIONS=12

# [SECTION] The pinned games

# level_file CHAPTER LEVEL: the level file's name below data/Level, without ".sol".
level_file() {
  sed -n "s|^# KAPITEL_$1/LEVEL_$2: data/Level/\([^ ;]*\)\.sol;.*|\1|p" "$GAMES"
}

# level_game CHAPTER LEVEL: the game number, then the actions one a line.
level_game() {
  awk -v head="KAPITEL_$1 LEVEL_$2" '$1 " " $2 == head { print $3; found = 1; next } found && /^$/ { exit } found' "$GAMES"
}

# level_points CHAPTER LEVEL FILE [EXTRA_ACTION AFTER]: the search tool's window points of the
# level's pinned game into FILE (the extra action, when given, played after action AFTER).
level_points() {
  local game actions
  game=$(level_game "$1" "$2" | head -n 1)
  actions=$(level_game "$1" "$2" | tail -n +2)
  [ $# -ge 5 ] && actions=$(awk -v extra="$4" -v after="$5" '{ print } NR == after { print extra }' <<< "$actions")
  "$solver" "$(level_file "$1" "$2")" --points "$SIZE" --first "$game" <<< "$actions" > "$3" 2> "$3.err"
}

# action_count POINTS: the number of the last action of a window points file.
action_count() { awk '$1 == "gesture" { n = $2 } END { print n + 0 }' "$1"; }

# [SECTION] What the window shows

# box_or_table FILE: a page box has settled, or none shows and the table between the bars
# stands still (the clock above it counts on).
box_or_table() {
  box_settled "$1" && return 0
  [ -z "$LAST_BOX" ] || return 1
  still_below_bar "$1" true
}

# box_or_gone FILE: a page box has settled, or none shows (on the map, which never stands still).
box_or_gone() { box_settled "$1" || [ -z "$LAST_BOX" ]; }

# box_or_still FILE TEST [ARGS...]: a page box shows (a strip that came late), or none does and
# the table between the bars stands still with `TEST FILE ARGS...` holding (still_below_bar).
box_or_still() {
  tutorial_box "$1" >/dev/null && return 0
  still_below_bar "$@"
}

# page_strips PREFIX SETTLED: pages every strip that shows (one may follow another) until the
# screen settles without one (SETTLED: box_or_table or box_or_gone). Screenshots:
# PREFIX-<strip>-page<n>.png. False when a strip did not move on.
page_strips() {
  local strip=0
  while [ "$strip" -lt 6 ]; do
    LAST_BOX=""
    rm -f "$1-check.png.below-before.png"
    wait_until "$1-check.png" "$STEP_SECONDS" "$2" || return 1
    [ -n "$LAST_BOX" ] || return 0
    dismiss_strip "$1-$strip" "$2" || return 1
    strip=$((strip + 1))
  done
  return 1
}

# table_after_strips NAME STRIPS TEST [ARGS...]: pages the strips that show (page_strips
# $shots-STRIPS), then waits for the table standing still without a page box and `TEST FILE
# ARGS...` holding (step NAME, its screenshot $shots-NAME.png). A strip may show only after the
# table stood still (a loaded machine brings it late, and its arrow may keep the table moving):
# a box on the screen ends the wait, that strip is paged too ($shots-STRIPS-late<n>) and the
# table waited for again. Gives up with 95 when a strip does not page or the table does not come.
table_after_strips() {
  local name=$1 strips=$2 late=0
  shift 2
  while [ "$late" -lt 4 ]; do
    page_strips "$shots-$strips" box_or_table || give_up 95 "step $name: a strip did not page"
    rm -f "$shots-$name.png.below-before.png"
    wait_until "$shots-$name.png" "$STEP_SECONDS" box_or_still "$@" || give_up 95 "step $name: the table did not come"
    if no_box "$shots-$name.png"; then
      echo "step $name done"
      return 0
    fi
    late=$((late + 1)) strips="${strips%-late*}-late$late"
  done
  give_up 95 "step $name: strips kept coming"
}

# strip_paged STRIPS: table_after_strips NAME STRIPS paged a strip (its first page's screenshot
# is there).
strip_paged() { compgen -G "$shots-$1-*page0.png" >/dev/null; }

# clock_crop POINTS: the crop of the table screen's time label.
clock_crop() { window_crop "$1" I_Time; }

# clock_changed FILE BEFORE POINTS: the time label differs from BEFORE.
clock_changed() { ! same_crop "$1" "$2" "$(clock_crop "$3")"; }

# clock_still FILE BEFORE POINTS SECONDS: for SECONDS, every screenshot shows the time label of
# BEFORE, with a page box on the screen.
clock_still() {
  local until=$((SECONDS + $4))
  while [ "$SECONDS" -le "$until" ]; do
    window_shot "$1" || continue
    tutorial_box "$1" >/dev/null || return 1
    clock_changed "$1" "$2" "$3" && return 1
    sleep 0.2
  done
  return 0
}

# bar_changed FILE BEFORE POINTS NAME: the window NAME differs from BEFORE.
bar_changed() { ! same_crop "$1" "$2" "$(window_crop "$3" "$4")"; }

# bar_like FILE BEFORE POINTS NAME: the window NAME looks as in BEFORE (colours within 6 %, a
# few pixels aside: a spark of the bar's last burst may still fade).
bar_like() {
  local count crop
  crop=$(window_crop "$3" "$4")
  count=$(compare -metric AE -fuzz 6% "$1[$crop]" "$2[$crop]" null: 2>&1) || true
  [ "${count%%.*}" -le 30 ] 2>/dev/null
}

# results_page FILE TABLE: the results page over the darkened table.
results_page() { results_shown "$1" "$2"; }

# next_level_shown FILE TABLE: the top bar names another level than in TABLE (its title, in the
# bar's left part).
next_level_shown() { ! same_crop "$1" "$2" "$((WIDTH * 38 / 100))x$((HEIGHT * 5 / 100))+0+0"; }

# level_open FILE BEFORE: the second level's button on the map differs from BEFORE (locked then).
level_open() {
  local x y
  read -r x y <<< "$(map_point $LEVEL_01)"
  map_shown "$1" && ! same_crop "$1" "$2" "24x24+$((x - 12))+$((y - 12))"
}

# joker_shown FILE DEALT POINTS: the level's "JOKER" pile, empty and not drawn when dealt (so
# the search tool names no point of it), shows a card: in level 1 it lies right of the
# foundation F, 1.12 times as far as the stock lies left of it (data/Level/Kampagne/
# GolfLanternPath.sol).
joker_shown() {
  local fx fy sx x
  read -r fx fy <<< "$(numbers "$3" pile F)"
  read -r sx _ <<< "$(numbers "$3" pile STOCK)"
  x=$((fx + (fx - sx) * 112 / 100))
  differs_at "$1" "$2" "$x" "$fy"
}

# [SECTION] The shop

# price NAME: a price of the campaign's game style ("SCORING" in data/Styles.sty).
price() {
  tr -d '\0' < "$here/../../data/Styles.sty" | grep -o '<GAMESTYLE NAME="SCORING"[^>]*' |
    grep -o " $1=\"[0-9]*\"" | tr -dc '0-9'
}

# card_to_buy SECONDS: the shop's button of the dearest card ("S_JOKER", else "S_WILDCARD") that
# the player's points still pay for, SECONDS after level 1 began: the profile holds the points
# level 0 left, and the level's clock takes one a second from them (the clock runs at most as
# long as the wall's). False when they pay for neither. A purchase needs more than the price.
card_to_buy() {
  local points
  points=$(profile_text "$XDG_DATA_HOME/quindle/profile.prf" | grep -o "<PROFIL NAME=\"$NAME\"[^>]*" |
    grep -o ' POINTS="[0-9.]*"' | tr -dc '0-9.')
  points=$(awk -v p="${points:-0}" -v s="$1" 'BEGIN { printf "%d", p - s - 1 }')
  echo "level 0 left points for at least $points now" >&2
  if [ "$points" -gt "$(price PRICE_JOKER)" ]; then
    echo S_JOKER
  elif [ "$points" -gt "$(price PRICE_WILDCARD)" ]; then
    echo S_WILDCARD
  else
    return 1
  fi
}

# [SECTION] Inside the virtual X server

# click_map "FX FY": a click at that point of the map picture.
click_map() {
  local x y
  read -r x y <<< "$(map_point "$1" "$2")"
  click_at "$x" "$y"
}

# open_map: the main menu's campaign button; the map (after the prologue the first time) with
# its strip paged.
open_map() {
  click_at $((WIDTH / 2)) $((HEIGHT * CAMPAIGN_BUTTON_Y / 10000))
}

# win_level NAME POINTS FROM: plays actions FROM to the last; waits for the results page with
# the level's medal (after the cards' flight), pages its strip and presses Enter, which starts
# the next level; waits for the top bar to name it.
win_level() {
  play_actions "$shots-$1" "$2" "$3" "$(action_count "$2")"
  wait_until "$shots-$1-results.png" "$FLIGHT_SECONDS" results_page "$shots-$1-table.png" ||
    give_up 95 "$1: no results page"
  table_after_strips "$1-medal" "$1-results-strips" results_page "$shots-$1-table.png"
  xdotool key --window "$wid" Return
  wait_until "$shots-$1-left.png" "$STEP_SECONDS" next_level_shown "$shots-$1-table.png" ||
    give_up 95 "$1: Enter did not start the next level"
}

if [ "${1:-}" = "--inside-x" ]; then
  bin=$2 shots=$3 how=$4 points0=$5 points1=${6:-}
  if [ "$how" = lesson ]; then
    start_program "$bin" -SHOW_VIDEO 0 -START_VARIANT SCHNELL/GOLF/GOLF_LESSON -GAME_NAME 1
  else
    # The levels deal their pinned games.
    start_program "$bin" -SHOW_VIDEO 0 -GAME_NAME_KAPITEL_0_LEVEL_0 "$(level_game 0 0 | head -n 1)" \
      -GAME_NAME_KAPITEL_0_LEVEL_1 "$(level_game 0 1 | head -n 1)"
  fi
  wait_for_screen "$shots-title.png" "$START_SECONDS" loading_screen_shown || give_up 90 "the title screen did not show"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  xdotool windowfocus --sync "$wid" 2>/dev/null
  xdotool mousemove --window "$wid" 2 2
  xdotool key --window "$wid" Return

  if [ "$how" = lesson ]; then
    # The lesson: its first page (and the table's strip) paged, the four refused, the eight played.
    park_mouse
    table_after_strips dealt first true
    click_pile "$points0" T2
    table_after_strips refused wrong true
    strip_paged wrong || give_up 96 "no page said why the four was refused"
    same_at "$shots-refused.png" "$shots-dealt.png" "$points0" T2 || give_up 96 "the four left its column"
    echo "step lesson-refused done"
    click_pile "$points0" T1
    table_after_strips played next true
    strip_paged next || give_up 96 "no page followed the eight"
    same_at "$shots-played.png" "$shots-dealt.png" "$points0" T1 && give_up 96 "the eight did not leave its column"
    echo "step lesson-played done"
  elif [ "$how" = map ]; then
    # The map after the restart: level 1 open where it was locked at first.
    wait_for_main_menu "$shots-menu.png" || give_up 97 "no main menu"
    open_map
    wait_until "$shots-map.png" "$STEP_SECONDS" level_open "$points0" || give_up 97 "level 1 is not open on the map"
    echo "step map-open done"
    xdotool key --window "$wid" Escape
    wait_for_main_menu "$shots-back.png" || give_up 97 "Escape did not lead back to the main menu"
    click_quit
    finish_program "the Quit button did not end the program"
  else
    # 1. The new profile's strips, paged by click; the name typed; the main menu's strip.
    dismiss_strip "$shots-new-profile-strip" || give_up 91 "the new player's strips did not show or end"
    wait_for_screen "$shots-new-profile.png" "$STEP_SECONDS" new_profile_shown || give_up 91 "no new-profile dialog"
    echo "step new-profile-strips done"
    xdotool type --window "$wid" --delay 120 "$NAME"
    wait_until "$shots-typed.png" "$STEP_SECONDS" name_field_changed "$shots-new-profile.png" ||
      give_up 91 "the typed name did not show"
    xdotool key --window "$wid" Return
    wait_for_main_menu "$shots-menu.png" || give_up 91 "no main menu"
    echo "step main-menu done"

    # 2. The prologue, skipped; the map with its strip.
    open_map
    wait_until "$shots-prologue.png" "$STEP_SECONDS" story_shown || give_up 92 "the prologue did not show"
    story_geometry "$shots-prologue.png"
    click_at "$sx" "$sy"
    wait_until "$shots-map-first.png" "$STEP_SECONDS" map_shown || give_up 92 "no map after the prologue"
    page_strips "$shots-map-strips" box_or_gone || give_up 92 "the map's strip did not page"
    wait_until "$shots-map.png" "$STEP_SECONDS" map_shown || give_up 92 "no map"
    echo "step map done"

    # Level 0: the chapter's story part, skipped; the table with its strips, the clock still
    # while they show.
    click_map $LEVEL_00
    park_mouse
    wait_until "$shots-chapter-story.png" "$STEP_SECONDS" story_shown || give_up 93 "the chapter's story did not show"
    story_geometry "$shots-chapter-story.png"
    click_at "$sx" "$sy"
    park_mouse
    LAST_BOX=""
    wait_until "$shots-level0-strip.png" "$STEP_SECONDS" box_settled || give_up 93 "no strip over level 0"
    clock_still "$shots-level0-strip-later.png" "$shots-level0-strip.png" "$points0" 3 ||
      give_up 93 "the game clock counted while a strip showed"
    echo "step clock-still done"
    table_after_strips level0-table level0-strips true
    wait_until "$shots-level0-clock.png" "$STEP_SECONDS" clock_changed "$shots-level0-table.png" "$points0" ||
      give_up 93 "the game clock did not count after the strips"
    echo "step clock-counts done"

    # 3-5. Level 0 played up to the eighth club; the god's bar full, armed and used.
    play_actions "$shots-level0" "$points0" 1 "$GOD_FULL_AFTER"
    table_after_strips god-full god-strips bar_changed "$shots-level0-table.png" "$points0" I_GODS_1
    # Armed: the god's cursor follows the mouse. (The full bar's reminders fly over the table
    # now and then, so the table is not waited for.)
    click_window "$points0" I_GODS_1
    window_shot "$shots-god-armed.png" && echo "step god-armed done"
    # The popup shows for a few seconds: the window's top, down to the popup's lower edge, is
    # recorded from before the card is turned (the whole window's pictures cost the recorder
    # more than a loaded machine leaves it).
    IFS='x+' read -r _ ph _ py <<< "$(popup_crop panel)"
    start_live_recording "$shots" $((2 * STEP_SECONDS)) "${WIDTH}x$((py + ph + 1))+0+0" ||
      give_up 94 "the window could not be recorded"
    play_action "$points0" $((GOD_FULL_AFTER + 1))
    popup_recorded "$shots" $((2 * STEP_SECONDS)) && echo "step popup done"
    table_after_strips god-used used-strips bar_like "$shots-level0-table.png" "$points0" I_GODS_1

    # 6. The rest of level 0: the cards fly, the results page shows, and its first button
    # (Enter) starts the next level, with its strips.
    win_level level0 "$points0" $((GOD_FULL_AFTER + 2))
    level1_started=$SECONDS
    table_after_strips level1-table level1-strips true

    # 7. The shop, with the points of level 0: they buy the dearest card they still pay for.
    click_window "$points1" I_SHOP
    page_strips "$shots-shop-strips" box_or_gone || give_up 96 "the shop's strip did not page"
    # The shop's count of points drops while the level's clock runs: the screen never stands still.
    wait_until "$shots-shop.png" "$STEP_SECONDS" bar_changed "$shots-level1-table.png" "$points1" S_JOKER ||
      give_up 91 "step shop: the shop did not come"
    card=$(card_to_buy $((SECONDS - level1_started))) || give_up 97 "level 0's points no longer pay for a card"
    echo "buying $card"
    click_window "$points1" "$card"
    table_after_strips joker joker-strips true
    echo "step shop done"
    joker_shown "$shots-joker.png" "$shots-level1-table.png" "$points1" || give_up 97 "no card was bought"
    echo "step joker-on-pile done"

    # Level 1 played up to its third club home: the god charges anew, and the charge stays.
    play_actions "$shots-level1" "$points1" 1 "$LEVEL1_ACTIONS"
    table_step level1-charged bar_changed "$shots-level1-table.png" "$points1" I_GODS_1
    points0=$points1
  fi

  # Quit from the pause menu (its strip paged the first time): it asks first; quitting without
  # saving ends the program.
  xdotool key --window "$wid" Escape
  table_after_strips paused pause-strips true
  read -r x y <<< "$(window_middle "$points0" P_ExitAsk)"
  xdotool mousemove --window "$wid" "$x" "$y" click 1
  # The question's dialog is wider than the pause menu's: its left edge lies over the veiled table.
  read -r l t r b <<< "$(window_rect "$points0" P_QuitQuestion_Dialog)"
  table_step asked differs_at "$shots-paused.png" $((l + (r - l) * 4 / 100)) $(((t + b) / 2))
  read -r x y <<< "$(window_middle "$points0" P_QUIT)"
  xdotool mousemove --window "$wid" "$x" "$y" click 1
  finish_program "the quit question's quit button did not end the program"
fi

# [SECTION] Outside the X server

prepare_run "${1:-build}"
cd "$build"
find_solver
mkdir -p "$folder"
seed_window_config "$SIZE"
export KEEP_PROFILE=1

level_points 0 0 "$work/level0.points" "click $COVERED_CARD" "$GOD_FULL_AFTER"
check "the search tool lays out level 0's pinned game" test "$(action_count "$work/level0.points")" -gt "$GOD_FULL_AFTER"
level_points 0 1 "$work/level1.points"
check "... and level 1's" test "$(action_count "$work/level1.points")" -gt 0
echo "click KREUZ 8" | "$solver" GolfLesson --points "$SIZE" --first 1 > "$work/lesson.points" 2> "$work/lesson.points.err"

# run NAME HOW POINTS...: one start of the program; its exit code is the result.
run() {
  virtual_x -s "-screen 0 ${SIZE}x24" "$here/campaign.sh" --inside-x "$bin" "$work/$1" "$2" "${@:3}" \
    > "$work/$1.log" 2>&1
}

keep() {
  local name
  for name in "$@"; do
    [ -s "$work/$name.png" ] && cp "$work/$name.png" "$out/campaign-$name.png"
  done
}

run first campaign "$work/level0.points" "$work/level1.points"
status=$?
check "a new player's campaign: strips, prologue, level 0 won, a god used, the shop (exit $status)" test "$status" -eq 0
for done_step in new-profile-strips main-menu map clock-still clock-counts god-full god-armed popup god-used \
  level0-medal level1-table shop level1-charged; do
  check "... $done_step" grep -q "step $done_step done" "$work/first.log"
done
check "... a joker or wildcard bought with level 0's points" grep -q "step joker-on-pile done" "$work/first.log"
keep first-new-profile-strip-page0 first-menu first-prologue first-map first-chapter-story first-level0-strip \
  first-level0-table first-god-full first-god-armed first-popup first-god-used first-level0-results \
  first-level0-medal first-level1-table first-shop first-joker first-level1-charged

run again map "$work/first-map.png"
status=$?
check "a second start: the map shows level 1 open (exit $status)" test "$status" -eq 0
keep again-map

run lesson lesson "$work/lesson.points"
status=$?
check "the guided lesson refuses a wrong card and takes the right one (exit $status)" test "$status" -eq 0
keep lesson-dealt lesson-wrong-0-page0 lesson-refused lesson-played

# [SECTION] The profile after the restarts

# has FILE PATTERN: the profile file's text holds the (extended regular) pattern.
has() { profile_text "$1" | tr '\r\n\t' '   ' | grep -Eq "$2"; }

# god0_charged FILE: the first god's saved charge (the first of the values written "|0.375|") is above 0.
god0_charged() {
  profile_text "$1" | tr '\r\n\t' '   ' | grep -o '<PERCENT_GODS>[^<]*' | awk '{ gsub(/[|"]/, ""); exit !($2 > 0) }'
}

for file in "$profile" "$profile.bak"; do
  name=$(basename "$file")
  check "$name: level 0 won, with its stars" has "$file" '<LEVEL LEVEL="0" RESULT="5" STARS_FOUND="[0-9]+"'
  check "$name: level 1 open" has "$file" '<LEVEL LEVEL="1" RESULT="[1-5]"'
  check "$name: chapter 0's result" has "$file" '<KAPITEL KAPITEL="0" RESULT="[1-5]"'
  for unlock in STORY_PROLOG KAPITEL_0_STORY GOD0 BUILDING_0; do
    check "$name: the unlock $unlock" has "$file" "\"\\|$unlock\\|\""
  done
  check "$name: the first god's charge" god0_charged "$file"
done

[ -n "${CAMPAIGN_KEEP_ALL:-}" ] && mkdir -p "$out/campaign-all" && cp "$work"/*.png "$work"/*.log "$work"/*.prf* "$out/campaign-all/" 2>/dev/null
if [ "$failed" -ne 0 ]; then
  for name in first again lesson; do
    echo "--- $name start:"; tail -n 40 "$work/$name.log" 2>/dev/null
  done
  echo "--- search tool:"; cat "$work"/*.points.err 2>/dev/null
  echo "--- program log:"; tail -n 40 "$log" 2>/dev/null
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
