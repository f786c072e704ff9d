#!/usr/bin/env bash
# End-to-end test of the tutorial strips, the sliders and the scrolling credits text, driven by
# the mouse as a player drives them.
#
#   tests/e2e/gui_scroll_tutorial.sh [BUILD_FOLDER]     (default: build)
#
# Under a virtual X server (xvfb-run -a) at 1024 x 768 and at 1920 x 1080:
# 1. Enter leaves the title. The main menu opens under its tutorial: the screen is darkened, the
#    button a page explains is drawn bright above the veil, an arrow points at it from the page's
#    box, which stands clear of it; the Next button moves the strip on to its second page and
#    then ends it.
# 2. In the options (their tutorial clicked through) the sound slider's knob is dragged to the
#    left end of its track, then the right step button moves it back a step.
# 3. The credits text scrolls by the mouse wheel, by the scroll bar's down button and by dragging
#    its thumb; what moves stays inside the credits panel.
# 4. Back in the main menu, Quit ends the program with exit code 0.
# Screenshots stay in the build folder: gui-tutorial-<step>-<size>.png and
# gui-scroll-<step>-<size>.png. Every step waits for the picture it checks, never for a fixed
# time. Needs xvfb-run, xdotool and ImageMagick. Prints "N passed, N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"
# A profile that has not seen the main menu's and the options' strips.
DEV_PROFILE=$MENU_TUTORIAL_PROFILE

# [SECTION] Where things are (see data/GUI/*.gui)

# The options and credits dialogs: 0.92 of the height high, 1.196 times that wide, centred. A point
# of them, given as fractions of the dialog, in pixels.
dialog_x() { awk -v w="$WIDTH" -v h="$HEIGHT" -v f="$1" 'BEGIN { printf "%d", w / 2 + (f - 0.5) * 1.196 * h }'; }
dialog_y() { awk -v h="$HEIGHT" -v f="$1" 'BEGIN { printf "%d", 0.04 * h + f * 0.92 * h }'; }

# The main menu's Credits button, in ten-thousandths of the height (Options is in common.sh).
CREDITS_BUTTON_Y=7640

# The sound slider's row, its track's left end, its knob at the starting volume (80 %) and its
# right step button, as fractions of the options dialog (1.34 times as wide as high, common.sh's
# options_point).
SOUND_Y=0.2948 TRACK_LEFT_X=0.30 KNOB_X=0.47 STEP_RIGHT_X=0.564

# options_x F: the window's x of a point of the options dialog, given as a fraction of it.
options_x() { read -r x _ <<< "$(options_point "$1" 0.5)"; echo "$x"; }

# The credits panel: its text (left, top, right, bottom), the scroll bar's column, its down
# button and the middle of its thumb at the top.
TEXT_LEFT=0.05 TEXT_TOP=0.14 TEXT_RIGHT=0.82 TEXT_BOTTOM=0.77
BAR_X=0.9246 DOWN_Y=0.814 THUMB_Y=0.374

# region L T R B: the geometry of the dialog's part between those fractions.
region() {
  local l t r b
  l=$(dialog_x "$1") t=$(dialog_y "$2") r=$(dialog_x "$3") b=$(dialog_y "$4")
  echo "$((r - l))x$((b - t))+$l+$t"
}

# brightness FILE X Y: the sum of the pixel's three channels.
brightness() { pixels_at "$1" "$2" "$3" | awk -F'[(),]' '{ print $2 + $3 + $4 }'; }

# [SECTION] What the window shows

# differs_in FILE BEFORE GEOMETRY: that part of the screenshot differs from BEFORE.
differs_in() { ! same_crop "$1" "$2" "$3"; }

# release_when_moved NAME BEFORE CROP: lets go of the held button once the window shows the drag
# inside CROP (differs from BEFORE there); a loaded machine may otherwise take the press, the
# moves and the release in one round of its loop. Gives up with 91 when the drag does not show.
release_when_moved() {
  wait_until "$shots-$1-held.png" "$STEP_SECONDS" differs_in "$2" "$3" ||
    give_up 91 "step $1: the held drag did not show"
  xdotool mouseup 1 mousemove --window "$wid" 2 2
}

# [SECTION] Inside the virtual X server

# settle NAME TEST [ARGS]: waits for the screen to stand still showing what TEST checks; the
# screenshot is kept as NAME.png. Gives up with 91 when it does not come.
settle() {
  local name=$1
  shift
  wait_for_screen "$shots-$name.png" "$STEP_SECONDS" "$@" || give_up 91 "step $name: the screen did not come"
  echo "step $name done"
}

if [ "${1:-}" = "--inside-x" ]; then
  bin=$2 shots=$3
  start_program "$bin"
  wait_for_screen "$shots-title.png" "$START_SECONDS" loading_screen_shown || give_up 91 "the title screen did not show"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  echo "window ${WIDTH}x${HEIGHT}"
  xdotool windowfocus --sync "$wid" 2>/dev/null
  xdotool mousemove --window "$wid" 2 2

  # 1. The main menu's tutorial, clicked through page by page.
  xdotool key --window "$wid" Return
  dismiss_strip "$shots-tutorial" || give_up 92 "the main menu's tutorial did not show or did not end"
  settle main main_menu_shown

  # 2. The sound slider: dragged to the left end, then one step to the right.
  click_at $((WIDTH / 2)) $((HEIGHT * OPTIONS_BUTTON_Y / 10000))
  dismiss_strip "$shots-options-tutorial" || give_up 92 "the options' tutorial did not show or did not end"
  settle slider-before options_shown
  top=$(dialog_y "$(awk -v y="$SOUND_Y" 'BEGIN { print y - 0.03 }')") bottom=$(dialog_y "$(awk -v y="$SOUND_Y" 'BEGIN { print y + 0.03 }')")
  left=$(options_x 0.28) right=$(options_x 0.58)
  row="$((right - left))x$((bottom - top))+$left+$top"
  knob_x=$(options_x "$KNOB_X") left_x=$(options_x "$TRACK_LEFT_X") sound_y=$(dialog_y "$SOUND_Y")
  xdotool mousemove --window "$wid" "$knob_x" "$sound_y" mousedown 1
  for x in $(seq "$knob_x" -20 "$left_x") "$left_x"; do
    xdotool mousemove --window "$wid" "$x" "$sound_y"
  done
  release_when_moved slider-drag "$shots-slider-before.png" "$row"
  settle slider-drag differs_in "$shots-slider-before.png" "$row"
  click_at "$(options_x "$STEP_RIGHT_X")" "$sound_y"
  settle slider-step differs_in "$shots-slider-drag.png" "$row"

  # 3. The credits text: wheel, down button, thumb.
  xdotool key --window "$wid" Escape
  settle main-again main_menu_shown
  click_at $((WIDTH / 2)) $((HEIGHT * CREDITS_BUTTON_Y / 10000))
  settle credits-top options_shown
  text=$(region "$TEXT_LEFT" "$TEXT_TOP" "$TEXT_RIGHT" "$TEXT_BOTTOM")
  xdotool mousemove --window "$wid" $((WIDTH / 2)) $((HEIGHT / 2)) click 5 mousemove --window "$wid" 2 2
  settle credits-wheel differs_in "$shots-credits-top.png" "$text"
  click_at "$(dialog_x "$BAR_X")" "$(dialog_y "$DOWN_Y")"
  settle credits-button differs_in "$shots-credits-wheel.png" "$text"
  bar_x=$(dialog_x "$BAR_X") thumb_y=$(dialog_y "$THUMB_Y")
  # The thumb has moved down a little by now; its middle at the top is still on it.
  xdotool mousemove --window "$wid" "$bar_x" $((thumb_y + HEIGHT / 50)) mousedown 1
  for dy in $(seq 10 10 $((HEIGHT / 6))); do
    xdotool mousemove --window "$wid" "$bar_x" $((thumb_y + HEIGHT / 50 + dy))
  done
  release_when_moved credits-thumb "$shots-credits-button.png" "$text"
  settle credits-thumb differs_in "$shots-credits-button.png" "$text"

  # 4. Quit.
  xdotool key --window "$wid" Escape
  settle main-end main_menu_shown
  click_quit
  finish_program "a click on the quit button did not end the program"
fi

prepare_run "${1:-build}"
cd "$build"

# [SECTION] Checks on the screenshots, outside the X server

# The size of a screenshot, into WIDTH and HEIGHT.
size_of() { read -r WIDTH HEIGHT <<< "$(picture_size "$1")"; }

# veiled PAGE PLAIN: the main menu's Campaign button is darker under the page's veil than
# without it, and the Options button the page explains is as bright as without it.
veiled() {
  size_of "$1"
  local campaign_y=$((HEIGHT * 34 / 100)) options_y=$((HEIGHT * OPTIONS_BUTTON_Y / 10000)) x=$((WIDTH / 2 - HEIGHT / 8))
  [ "$(brightness "$1" "$x" "$campaign_y")" -lt $(($(brightness "$2" "$x" "$campaign_y") * 3 / 4)) ] &&
    [ "$(brightness "$1" "$x" "$options_y")" -ge $(($(brightness "$2" "$x" "$options_y") * 9 / 10)) ]
}

# arrow_between PAGE: between the Options button's right edge and the page box, on the button's
# row, some pixels are the arrow's gold; the box stands clear of the button.
arrow_between() {
  size_of "$1"
  local box_x options_y=$((HEIGHT * OPTIONS_BUTTON_Y / 10000)) button_right=$((WIDTH / 2 + HEIGHT * 21 / 100))
  read -r box_x _ <<< "$(tutorial_box "$1")" || return 1
  [ "$box_x" -gt "$button_right" ] || return 1
  local points=() x
  for x in $(seq $((button_right + 4)) 3 $((box_x - 4))); do points+=("$x" "$options_y"); done
  pixels_at "$1" "${points[@]}" | awk -F'[(),]' '$2 > 170 && $3 > 130 && $4 < 150 { found = 1 } END { exit !found }'
}

page_shown() { tutorial_box "$1" >/dev/null; }

# kept_outside FILE BEFORE: the credits dialog's title and its Back button look as before the text
# scrolled: the moving text stays clipped inside the panel.
kept_outside() {
  size_of "$1"
  ! differs_in "$1" "$2" "$(region 0.05 0.01 0.95 0.10)" && ! differs_in "$1" "$2" "$(region 0.05 0.86 0.95 0.99)"
}

steps="title tutorial-page0 tutorial-page1 tutorial-page2 slider-before slider-drag slider-step
  credits-top credits-wheel credits-button credits-thumb"

# run SIZE: one start on a virtual screen of that size; the screenshots go to the build folder.
run() {
  virtual_x -s "-screen 0 ${1}x24" "$here/gui_scroll_tutorial.sh" --inside-x "$bin" "$work/$1" > "$work/$1.log" 2>&1
  local status=$?
  for name in $steps; do
    local kind=scroll
    case $name in title | tutorial-*) kind=tutorial ;; esac
    [ -s "$work/$1-$name.png" ] && cp "$work/$1-$name.png" "$build/gui-$kind-${name#tutorial-}-$1.png"
  done
  return $status
}

for size in 1024x768 1920x1080; do
  rm -f "$XDG_DATA_HOME/quindle/config.cfg"
  run "$size"
  status=$?
  shot="$work/$size"
  check "$size: tutorial, slider, credits scrolling, Quit ends with exit code 0 (got $status)" test "$status" -eq 0
  check "... $size: the first page darkens the menu and keeps the Options button bright" \
    veiled "$shot-tutorial-page0.png" "$shot-main.png"
  check "... $size: an arrow runs from the page's box, clear of the button, to the button" \
    arrow_between "$shot-tutorial-page0.png"
  check "... $size: Next showed the second page" page_shown "$shot-tutorial-page1.png"
  check "... $size: the second Next ended the strip" grep -q "step main done" "$work/$size.log"
  check "... $size: the knob followed the drag" grep -q "step slider-drag done" "$work/$size.log"
  check "... $size: the step button moved the knob" grep -q "step slider-step done" "$work/$size.log"
  for how in wheel button thumb; do
    check "... $size: the credits text scrolled by $how" grep -q "step credits-$how done" "$work/$size.log"
  done
  check "... $size: the scrolled text stayed inside the credits panel" \
    kept_outside "$shot-credits-thumb.png" "$shot-credits-top.png"
done

if [ "$failed" -ne 0 ]; then
  for size in 1024x768 1920x1080; do
    echo "--- $size:"; cat "$work/$size.log" 2>/dev/null
  done
  echo "--- program log:"; find "$XDG_DATA_HOME" -name logfile.log -exec tail -n 30 {} + 2>/dev/null
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
