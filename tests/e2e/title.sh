#!/usr/bin/env bash
# End-to-end test of the program's start: loading, the title screen and the profile file, as a
# player meets them.
#
#   tests/e2e/title.sh [BUILD_FOLDER]     (default: build)
#
# Under a virtual X server (xvfb-run -a) at 1024 x 768, started with "-SHOW_VIDEO 0" (no intro,
# branding pictures or publisher splash) and a profile file of two profiles:
# 1. the title screen shows; a click leaves it for the main menu (its tutorial clicked
#    through), whose Quit button ("H_Exit") ends the program with exit code 0; the profile file
#    is written anew with the same two profiles, and the file before is its backup;
# 2. the title answers a key (Enter) the same way;
# 3. closing the window while the game loads ends the program with exit code 0 and leaves the
#    profile file byte for byte as it was;
# 4. a damaged profile file is kept aside unchanged ("profile.prf.broken") and the title still
#    shows; with no profile left, leaving it opens the new-profile dialog, whose OK (Enter)
#    makes a profile with the default name and goes on to the main menu.
# Screenshots go to BUILD_FOLDER/test-output/e2e/title-*.png. Every step waits for what it
# checks, never for a fixed time. Needs xvfb-run, xdotool, ImageMagick and iconv. Prints
# "N passed, N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

# How often case 3 starts the program again when loading had already ended before the close
# arrived (the close then ends the game normally, which says nothing about loading).
CLOSE_TRIES=3

# title_shown FILE: the title picture, 16:9, centred over the table green (the loading screen
# has its border bands around the picture instead, so it never passes).
title_shown() { loading_screen_shown "$1"; }

# close_while_loading LOG PROGRAM [ARGS...]: starts the program (with "-LOG_LATENCY 1", so its
# log LOG says each loading step) and closes its window once loading has begun. The log is
# watched without pause, and the program is stopped from the moment it says it loads until
# the close has been sent, so however slowly the close is sent, the program loads no further
# in between.
close_while_loading() {
  local log=$1
  shift
  [ -n "${KEEP_PROFILE:-}" ] || seed_profile
  SDL_VIDEODRIVER=x11 "$@" -LOG_LATENCY 1 &
  pid=$!
  local end=$((SECONDS + START_SECONDS))
  until grep -q "latency: loading to" "$log" 2>/dev/null; do
    [ "$SECONDS" -lt "$end" ] && kill -0 "$pid" 2>/dev/null || give_up 90 "loading did not begin"
  done
  kill -STOP "$pid"
  wid=$(xdotool search --onlyvisible --name "Quindle Solitaire" 2>/dev/null | head -n 1)
  [ -n "$wid" ] && xdotool windowclose "$wid"
  kill -CONT "$pid"
  [ -n "$wid" ] || give_up 90 "no window appeared"
}

if [ "${1:-}" = "--inside-x" ]; then
  # [SECTION] Inside the virtual X server
  bin=$2 shots=$3 how=$4 log=${5:-}
  if [ "$how" = close ]; then
    close_while_loading "$log" "$bin" -SHOW_VIDEO 0
    finish_program "closing the window while loading did not end the program"
  fi
  start_program "$bin" -SHOW_VIDEO 0
  wait_for_screen "$shots.title.png" "$START_SECONDS" title_shown || give_up 91 "the title screen did not show"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  xdotool windowfocus --sync "$wid" 2>/dev/null
  case $how in
    click) xdotool mousemove --window "$wid" $((WIDTH / 2)) $((HEIGHT / 2)) click 1 ;;
    key | title) xdotool key --window "$wid" Return ;;
  esac
  if [ "$how" = title ]; then
    # The dialog comes with a new player's strips; after them the tutorials go off.
    turn_new_profile_tutorials_off "$shots.new-profile" ||
      give_up 92 "the new player's strips did not show, end or switch off"
    xdotool key --window "$wid" Return
  fi
  wait_for_main_menu "$shots.menu.png" || give_up 92 "the title did not give way to the main menu"
  click_quit
  finish_program "the Quit button did not end the program"
fi

prepare_run "${1:-build}"
cd "$build"
# Each case brings its own profile file.
export KEEP_PROFILE=1
folder="$XDG_DATA_HOME/quindle"
profile="$folder/profile.prf"
log="$folder/logs/logfile.log"
seed="$here/../data/profiles/two_profiles.prf"
out="$build/test-output/e2e"
mkdir -p "$out" "$folder"

# run NAME HOW: one start of the program; its exit code is the result.
run() {
  virtual_x -s "-screen 0 1024x768x24" "$here/title.sh" --inside-x "$bin" "$work/$1" "$2" "$log" > "$work/$1.log" 2>&1
}

same_bytes() { cmp -s "$1" "$2"; }
keep() { [ -s "$1" ] && cp "$1" "$out/$2"; }

# [SECTION] 1. A click leaves the title; Quit saves the profiles with their backup.
cp "$seed" "$profile"
run click click
status=$?
check "the title shows, a click leads to the main menu, Quit ends the program with 0 (got $status)" test "$status" -eq 0
check "... the title picture stands centred over the table green" title_shown "$work/click.title.png"
check "... the main menu shows after the click" main_menu_shown "$work/click.menu.png"
keep "$work/click.title.png" title-1024x768.png
keep "$work/click.menu.png" title-main-menu.png
check "... the profile file was written anew" test -s "$profile"
check "... the file before is its backup" same_bytes "$seed" "$profile.bak"
check "... with the same two profiles" test "$(profile_names "$profile")" = "$(profile_names "$seed")"
check "... which are two" test "$(profile_names "$profile" | wc -l)" -eq 2

# [SECTION] 2. A key leaves the title.
run key key
status=$?
check "the title answers Enter with the main menu, Quit ends the program with 0 (got $status)" test "$status" -eq 0
check "... the main menu shows after the key" main_menu_shown "$work/key.menu.png"
keep "$work/key.title.png" title-key.png

# [SECTION] 3. Closing the window while loading leaves the profile file alone.
closed_while_loading=false
for try in $(seq 1 "$CLOSE_TRIES"); do
  rm -f "$profile.bak" "$log"
  cp "$seed" "$profile"
  run close close
  status=$?
  if grep -q "closed while the game was loading" "$log" 2>/dev/null; then
    closed_while_loading=true
    break
  fi
  echo "try $try: loading had ended before the close arrived; starting again"
done
check "closing the window while the game loads ends it with exit code 0 (got $status)" test "$status" -eq 0
check "... the close arrived while loading" $closed_while_loading
check "... the profile file is byte for byte as it was" same_bytes "$seed" "$profile"
check "... and no backup was made" test ! -e "$profile.bak"

# [SECTION] 4. A damaged profile file is kept aside and the title still shows.
rm -f "$profile.bak" "$profile.broken"
head -c 100 "$seed" > "$work/damaged.prf"
cp "$work/damaged.prf" "$profile"
run damaged title
status=$?
check "with a damaged profile file the title shows and Quit ends the program with 0 (got $status)" test "$status" -eq 0
check "... the title picture shows" title_shown "$work/damaged.title.png"
check "... the damaged file is kept aside unchanged" same_bytes "$work/damaged.prf" "$profile.broken"
check "... the new-profile dialog showed" new_profile_shown "$work/damaged.new-profile.png"
check "... and its OK made one profile" test "$(profile_names "$profile" | wc -l)" -eq 1
keep "$work/damaged.title.png" title-damaged-profile.png
keep "$work/damaged.new-profile.png" title-new-profile.png

if [ "$failed" -ne 0 ]; then
  for name in click key close damaged; do
    echo "--- $name start:"; cat "$work/$name.log" 2>/dev/null
  done
  echo "--- program log:"; tail -n 30 "$log" 2>/dev/null
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
