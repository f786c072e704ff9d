#!/usr/bin/env bash
# End-to-end start of the program, as a player would start it.
#
#   tests/e2e/engine_start.sh [BUILD_FOLDER]     (default: build)
#
# 1. Under a virtual X server (xvfb-run -a) the program opens its window, plays the intro
#    video and shows the splash picture, then clears the window to the table green and
#    presents; Escape then ends it with exit code 0 and it has written config.cfg into the
#    user data folder ($XDG_DATA_HOME/quindle, pointed at a temporary folder).
# 2. The settings are read back on the next start: the test edits the saved file (windowed,
#    sound volume 0.5); the second start opens a window that is not full screen and saves
#    both again (a start that had not read them would fall back to full screen and 1).
# 3. With SDL_VIDEODRIVER=x11 and DISPLAY pointing nowhere the start fails with a clear
#    message and exit code -1 (255), after writing the settings file.
# 4. The intro video: Escape during it skips to the splash picture, a key skips that to the
#    table; a quit request of the system (SIGTERM, as when the window is closed) during the
#    video ends the program with exit code -1.
# Needs xvfb-run, xdotool, ImageMagick's import and iconv. Prints "N passed, N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

if [ "${1:-}" = "--inside-x-intro" ]; then
  # [SECTION] Inside the virtual X server: the intro, skipped or quit.
  bin=$2 shot=$3 how=$4
  start_program "$bin"
  sleep 1.5
  import -window "$wid" "$shot.video.png" 2>/dev/null
  if [ "$how" = "quit" ]; then
    kill -TERM "$pid"
  else
    # Escape skips the intro; the splash picture follows, and a key moves it on.
    xdotool windowfocus --sync "$wid" 2>/dev/null
    xdotool key --window "$wid" Escape
    sleep 1.5
    import -window "$wid" "$shot.splash.png" 2>/dev/null
    xdotool key --window "$wid" space
    sleep 1
    import -window "$wid" "$shot" 2>/dev/null
    xdotool key --window "$wid" Escape
  fi
  finish_program "the program did not end"
fi

if [ "${1:-}" = "--inside-x" ]; then
  # [SECTION] Inside the virtual X server: start, look, press Escape.
  bin=$2 shot=$3
  start_program "$bin"
  # The intro video plays first (about four seconds); then the table shows.
  for _ in $(seq 1 40); do
    sleep 0.5
    kill -0 "$pid" 2>/dev/null || break
    import -window "$wid" "$shot" 2>/dev/null
    [ "$(middle_colour "$shot")" = "srgb(30,100,50)" ] && break
  done
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "the program ended by itself" >&2
    wait "$pid"; exit 91
  fi
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  echo "window ${WIDTH}x${HEIGHT}"
  xdotool windowfocus --sync "$wid" 2>/dev/null
  xdotool key --window "$wid" Escape
  finish_program "Escape did not end the program"
fi

prepare_run "${1:-build}"
config="$XDG_DATA_HOME/quindle/config.cfg"

# The saved settings as UTF-8 text.
config_text() { iconv -f UTF-16LE -t UTF-8 "$config" 2>/dev/null | sed '1s/^\xEF\xBB\xBF//'; }

cd "$build"

# [SECTION] 1. First start: window, clear, Escape, settings written.
xvfb-run -a "$here/engine_start.sh" --inside-x "$bin" "$work/first.png" > "$work/first.log" 2>&1
status=$?
check "first start ends with exit code 0 (got $status)" test "$status" -eq 0
check "the window shows the cleared table green" test "$(middle_colour "$work/first.png")" = "srgb(30,100,50)"
check "config.cfg was written into the user data folder" test -s "$config"
check "config.cfg holds the engine's settings" grep -q "<ENGINE_PARAMS>" <(config_text)

# [SECTION] 2. Second start reads the settings back.
if [ -s "$config" ]; then
  config_text |
    sed -e 's/FULLSCREEN="1"/FULLSCREEN="0"/' \
        -e 's/SOUND_VOLUME="[^"]*"/SOUND_VOLUME="0.5"/' > "$work/edited.txt"
  { printf '\xFF\xFE'; iconv -f UTF-8 -t UTF-16LE "$work/edited.txt"; } > "$config"
fi
xvfb-run -a "$here/engine_start.sh" --inside-x "$bin" "$work/second.png" > "$work/second.log" 2>&1
status=$?
check "second start ends with exit code 0 (got $status)" test "$status" -eq 0
check "the second start read the settings and saved them again" \
  grep -q 'FULLSCREEN="0".*' <(config_text | grep PRESENTER_PARAMS)
check "... the game's volume too" grep -q 'SOUND_VOLUME="0.5"' <(config_text)

# [SECTION] 3. No display: a clear message, exit code -1, settings saved.
rm -f "$config"
SDL_VIDEODRIVER=x11 DISPLAY=":nowhere.0" timeout 30 "$bin" > "$work/third.log" 2>&1
status=$?
check "a start without a display ends with exit code -1 (got $status)" test "$status" -eq 255
check "it says why" grep -qi "could not start" "$work/third.log"
check "it saved the settings first" test -s "$config"

# [SECTION] 4. The intro video: skipped with Escape, or ended by a quit request.
if [ -s "$build/intro.wmv" ]; then
  xvfb-run -a "$here/engine_start.sh" --inside-x-intro "$bin" "$work/skip.png" skip > "$work/skip.log" 2>&1
  status=$?
  check "Escape skips the intro and a second Escape ends the program (got $status)" test "$status" -eq 0
  check "the intro was showing" test "$(middle_colour "$work/skip.png.video.png")" != "srgb(30,100,50)"
  check "then the splash picture shows" test "$(middle_colour "$work/skip.png.splash.png")" != "srgb(30,100,50)"
  check "a key moves the splash on and the table shows" test "$(middle_colour "$work/skip.png")" = "srgb(30,100,50)"
  xvfb-run -a "$here/engine_start.sh" --inside-x-intro "$bin" "$work/quit.png" quit > "$work/quit.log" 2>&1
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
