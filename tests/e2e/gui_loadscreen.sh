#!/usr/bin/env bash
# End-to-end test of the loading screen, as a player sees it.
#
#   tests/e2e/gui_loadscreen.sh [BUILD_FOLDER]     (default: build)
#
# Under a virtual X server (xvfb-run -a) of a given size the program plays its intro and splash
# picture, then shows the loading screen while it loads and the title screen after: the title
# picture, kept at its 16:9 shape, as large as the window allows and centred, with the table
# green around it.
# 1. On a 1024 x 768 screen (full screen, no settings yet) the picture fills the width with
#    green bands above and below; a click leaves it and the main menu shows over the table
#    green; its Quit button ends the program with exit code 0.
# 2. On a 1920 x 1080 screen the picture fills the whole screen; a key (space) leaves it.
# 3. In a window (the first start's settings switched to windowed) that xdotool resizes to
#    960 x 400, the picture follows the new size: full height, green bands left and right.
#    Closing the window ends the program with exit code 0 while the picture shows.
# Screenshots stay in the build folder: gui-loadscreen-1024x768.png, -1920x1080.png,
# -resized.png and -after-click.png. Every step waits for the picture it checks (the window
# standing still), never for a fixed time.
# Needs xvfb-run, xdotool, ImageMagick and iconv. Prints "N passed, N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

# The size of the resized window.
RESIZED_WIDTH=960
RESIZED_HEIGHT=400

if [ "${1:-}" = "--inside-x" ]; then
  # [SECTION] Inside the virtual X server: wait for the loading screen, then click, type or resize.
  bin=$2 shots=$3 how=$4
  start_program "$bin"
  wait_for_screen "$shots.shown.png" "$START_SECONDS" loading_screen_shown ||
    give_up 91 "the title picture did not show"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  echo "window ${WIDTH}x${HEIGHT}"
  xdotool windowfocus --sync "$wid" 2>/dev/null
  case $how in
    click)
      xdotool mousemove --window "$wid" $((WIDTH / 2)) $((HEIGHT / 2)) click 1 ;;
    key)
      xdotool key --window "$wid" space ;;
    resize)
      xdotool windowsize --sync "$wid" "$RESIZED_WIDTH" "$RESIZED_HEIGHT"
      wait_for_screen "$shots.resized.png" "$STEP_SECONDS" loading_screen_shown \
        "$RESIZED_WIDTH" "$RESIZED_HEIGHT" || give_up 92 "the title picture did not follow the new window size"
      xdotool windowclose "$wid"
      finish_program "closing the window did not end the program" ;;
  esac
  wait_for_main_menu "$shots.after.png" || give_up 94 "the title screen did not give way"
  click_quit
  finish_program "the Quit button did not end the program"
fi

prepare_run "${1:-build}"
config="$XDG_DATA_HOME/quindle/config.cfg"
cd "$build"

# run NAME SCREEN HOW: one start of the program on a virtual screen of that size.
run() {
  virtual_x -s "-screen 0 ${2}x24" "$here/gui_loadscreen.sh" --inside-x "$bin" "$work/$1" "$3" \
    > "$work/$1.log" 2>&1
}

# Keeps a screenshot in the build folder for people to look at.
keep() { [ -s "$1" ] && cp "$1" "$build/$2"; }

# [SECTION] 1. 1024 x 768: the picture fills the width; a click leaves it.
run small 1024x768 click
status=$?
check "the 1024 x 768 start shows the title picture, a click leaves it, Quit ends the program (got $status)" \
  test "$status" -eq 0
check "... the picture is 16:9, as wide as the screen and centred, green above and below" \
  loading_screen_shown "$work/small.shown.png" 1024 768
check "... after the click the main menu shows over the table green" main_menu_shown "$work/small.after.png"
keep "$work/small.shown.png" gui-loadscreen-1024x768.png
keep "$work/small.after.png" gui-loadscreen-after-click.png

# [SECTION] 2. 1920 x 1080: the picture fills the screen; a key leaves it.
cp "$config" "$work/first-config.cfg" 2>/dev/null
rm -f "$config"
run large 1920x1080 key
status=$?
check "the 1920 x 1080 start shows the title picture, a key leaves it, Quit ends the program (got $status)" \
  test "$status" -eq 0
check "... the picture fills the whole screen" loading_screen_shown "$work/large.shown.png" 1920 1080
check "... after the key the main menu shows over the table green" main_menu_shown "$work/large.after.png"
keep "$work/large.shown.png" gui-loadscreen-1920x1080.png

# [SECTION] 3. A window resized from outside: the picture follows its size.
if [ -s "$work/first-config.cfg" ]; then
  iconv -f UTF-16LE -t UTF-8 "$work/first-config.cfg" | sed '1s/^\xEF\xBB\xBF//' |
    sed -e 's/FULLSCREEN="1"/FULLSCREEN="0"/' > "$work/windowed.txt"
  { printf '\xFF\xFE'; iconv -f UTF-8 -t UTF-16LE "$work/windowed.txt"; } > "$config"
fi
run resized 1024x768 resize
status=$?
check "a window resized to ${RESIZED_WIDTH} x ${RESIZED_HEIGHT} keeps the title picture fitted, closing it ends the program (got $status)" \
  test "$status" -eq 0
check "... the picture is as high as the window and centred, green left and right" \
  loading_screen_shown "$work/resized.resized.png" "$RESIZED_WIDTH" "$RESIZED_HEIGHT"
keep "$work/resized.resized.png" gui-loadscreen-resized.png

if [ "$failed" -ne 0 ]; then
  for log in small large resized; do
    echo "--- $log start:"; cat "$work/$log.log" 2>/dev/null
  done
  echo "--- program log:"; find "$XDG_DATA_HOME" -name logfile.log -exec tail -n 30 {} + 2>/dev/null
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
