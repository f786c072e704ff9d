#!/usr/bin/env bash
# End-to-end start of the program, as a player would start it.
#
#   tests/e2e/engine_start.sh [BUILD_FOLDER]     (default: build)
#
# 1. Under a virtual X server (xvfb-run -a) the program opens its window, plays the intro
#    video and shows the splash picture, then the loading screen and the title screen over the
#    table green; a key leaves the title and the main menu shows; its Quit button then ends the
#    program with exit code 0 and it has written config.cfg into the user data folder
#    ($XDG_DATA_HOME/quindle, pointed at a temporary folder).
# 2. The settings are read back on the next start: the test edits the saved file (windowed,
#    sound volume 0.5); the second start opens a window that is not full screen and saves
#    both again (a start that had not read them would fall back to full screen and 1).
# 3. With SDL_VIDEODRIVER=x11 and DISPLAY pointing nowhere the start fails with a clear
#    message and exit code -1 (255), after writing the settings file with a window of
#    1024 x 768 (not the full screen the first start asks for).
# 4. The intro video: Escape during it skips to the splash picture, a key skips that to the
#    title screen (or, when the splash ended by itself first, leaves the title); a quit
#    request of the system (SIGTERM, as when the window is closed) during the video ends the
#    program with exit code -1.
# Every step waits for the picture it checks, never for a fixed time.
# Needs xvfb-run, xdotool, ImageMagick and iconv. Prints "N passed, N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

# The intro lasts a few seconds and the splash picture five: their checks read the screenshot
# once, with no second program, so that the keys reach them in time on a loaded machine.

# intro_shown FILE: the video shows (something other than the table green).
intro_shown() { local c; c=$(pixels_at "$1" 'w/2' 'h/2'); [ -n "$c" ] && [ "$c" != "$TABLE_GREEN" ]; }

# splash_shown FILE: the splash picture: dark blue-black corners (the video's are black)
# around a lit middle.
splash_shown() {
  local corner middle
  { read -r corner; read -r middle; } < <(pixels_at "$1" 'w/100' 'h/100' 'w/2' 'h/2')
  awk -F'[(),]' '{ exit !($2 < 40 && $3 < 40 && $4 < 40 && $2 + $3 + $4 > 0) }' <<< "$corner" &&
    [ -n "$middle" ] && [ "$middle" != "$TABLE_GREEN" ] && [ "$middle" != "srgb(0,0,0)" ]
}

# publisher_shown FILE: the publisher's picture that follows the splash for three seconds
# (white corners); its cards and lettering can pass for a tutorial box.
publisher_shown() {
  awk -F'[(),]' '{ exit !($2 > 240 && $3 > 240 && $4 > 240) }' <<< "$(pixels_at "$1" 'w/100' 'h/100')"
}

# past_splash FILE: the title screen shows, or the main menu (at first under its tutorial) when
# the key that skipped the splash came only after the splash had ended by itself (on a loaded
# machine) and left the title.
past_splash() {
  ! publisher_shown "$1" &&
    { loading_screen_shown "$1" || main_menu_shown "$1" || tutorial_box "$1" >/dev/null; }
}

# leave_title_and_quit FILE: from the title screen (when it shows in FILE) Enter goes to the
# main menu, whose Quit button ends the program.
leave_title_and_quit() {
  loading_screen_shown "$1" && xdotool key --window "$wid" Return
  wait_for_main_menu "$1.menu.png" || give_up 94 "the title screen stayed"
  click_quit
}

if [ "${1:-}" = "--inside-x-intro" ]; then
  # [SECTION] Inside the virtual X server: the intro, skipped or quit.
  bin=$2 shot=$3 how=$4
  start_program "$bin"
  wait_until "$shot.video.png" "$STEP_SECONDS" intro_shown || give_up 91 "the intro did not show"
  if [ "$how" = "quit" ]; then
    kill -TERM "$pid"
  else
    # Escape skips the intro; the splash picture follows, and a key moves it on.
    xdotool windowfocus --sync "$wid" 2>/dev/null
    xdotool key --window "$wid" Escape
    wait_until "$shot.splash.png" "$STEP_SECONDS" splash_shown || give_up 92 "the splash picture did not show"
    xdotool key --window "$wid" space
    # A page of the main menu's tutorial pulses, so the screen may never stand still.
    wait_until "$shot" "$STEP_SECONDS" past_splash || give_up 94 "the splash picture stayed"
    leave_title_and_quit "$shot"
  fi
  finish_program "the program did not end"
fi

if [ "${1:-}" = "--inside-x" ]; then
  # [SECTION] Inside the virtual X server: start, wait for the title screen, a key, Quit.
  bin=$2 shot=$3
  start_program "$bin"
  wait_for_screen "$shot.loading.png" "$START_SECONDS" loading_screen_shown || give_up 91 "the title screen did not show"
  xdotool windowfocus --sync "$wid" 2>/dev/null
  xdotool key --window "$wid" space
  wait_for_main_menu "$shot" || give_up 94 "the title screen did not give way to the main menu"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  echo "window ${WIDTH}x${HEIGHT}"
  click_quit
  finish_program "the Quit button did not end the program"
fi

prepare_run "${1:-build}"
config="$XDG_DATA_HOME/quindle/config.cfg"

# The saved settings as UTF-8 text.
config_text() { iconv -f UTF-16LE -t UTF-8 "$config" 2>/dev/null | sed '1s/^\xEF\xBB\xBF//'; }

cd "$build"

# [SECTION] 1. First start: window, title, main menu, Quit, settings written.
virtual_x "$here/engine_start.sh" --inside-x "$bin" "$work/first.png" > "$work/first.log" 2>&1
status=$?
check "first start ends with exit code 0 (got $status)" test "$status" -eq 0
check "the title screen showed" loading_screen_shown "$work/first.png.loading.png"
check "a key left it and the main menu shows over the cleared table green" main_menu_shown "$work/first.png"
check "config.cfg was written into the user data folder" test -s "$config"
check "config.cfg holds the engine's settings" grep -q "<ENGINE_PARAMS>" <(config_text)

# [SECTION] 2. Second start reads the settings back.
if [ -s "$config" ]; then
  config_text |
    sed -e 's/FULLSCREEN="1"/FULLSCREEN="0"/' \
        -e 's/SOUND_VOLUME="[^"]*"/SOUND_VOLUME="0.5"/' \
        -e 's/SOUNDVOLUME="[^"]*"/SOUNDVOLUME="50"/' > "$work/edited.txt"
  { printf '\xFF\xFE'; iconv -f UTF-8 -t UTF-16LE "$work/edited.txt"; } > "$config"
fi
virtual_x "$here/engine_start.sh" --inside-x "$bin" "$work/second.png" > "$work/second.log" 2>&1
status=$?
check "second start ends with exit code 0 (got $status)" test "$status" -eq 0
check "the second start read the settings and saved them again" \
  grep -q 'FULLSCREEN="0".*' <(config_text | grep PRESENTER_PARAMS)
# The game's volume (percent, set by the options' slider) is applied to the engine's sound
# volume once the options are bound, so both must have been read back.
check "... the game's volume too" grep -q 'SOUND_VOLUME="0.5"' <(config_text)
check "... and the options' percent of it" grep -q 'SOUNDVOLUME="50' <(config_text)

# [SECTION] 3. No display: a clear message, exit code -1, settings saved.
rm -f "$config"
SDL_VIDEODRIVER=x11 DISPLAY=":nowhere.0" timeout 30 "$bin" > "$work/third.log" 2>&1
status=$?
check "a start without a display ends with exit code -1 (got $status)" test "$status" -eq 255
check "it says why" grep -qi "could not start" "$work/third.log"
check "it saved the settings first" test -s "$config"
check "... with display settings every machine can start with: a window" \
  grep -q 'FULLSCREEN="0"' <(config_text | grep PRESENTER_PARAMS)
check "... of 1024 x 768" grep -q 'RES_X="1024" RES_Y="768"' <(config_text | grep DISP_MODE)

# [SECTION] 4. The intro video: skipped with Escape, or ended by a quit request.
if [ -s "$build/intro.wmv" ]; then
  virtual_x "$here/engine_start.sh" --inside-x-intro "$bin" "$work/skip.png" skip > "$work/skip.log" 2>&1
  status=$?
  check "Escape skips the intro and the Quit button then ends the program (got $status)" test "$status" -eq 0
  check "the intro was showing" intro_shown "$work/skip.png.video.png"
  check "then the splash picture shows" splash_shown "$work/skip.png.splash.png"
  check "a key moves the splash on and the title screen shows" past_splash "$work/skip.png"
  virtual_x "$here/engine_start.sh" --inside-x-intro "$bin" "$work/quit.png" quit > "$work/quit.log" 2>&1
  status=$?
  check "a quit request during the intro ends the program with -1 (got $status)" test "$status" -eq 255
else
  echo "FAIL no intro.wmv in $build"; failed=$((failed + 1))
fi

if [ "$failed" -ne 0 ]; then
  for log in first second third skip quit; do
    echo "--- $log start:"; cat "$work/$log.log" 2>/dev/null
  done
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
