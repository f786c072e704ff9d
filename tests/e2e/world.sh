#!/usr/bin/env bash
# End-to-end test of the 3D world view.
#
#   tests/e2e/world.sh [BUILD_FOLDER]     (default: build)
#
# Under a virtual X server the program starts in a 640 x 480 window with "-SHOW_VIDEO 0
# -ENABLE_INGAME_CONSOLE 1 -WORLD data/World/Demo": after loading, the demo courtyard shows
# instead of the title (the pale sky above, the lit floor and walls below). In the console (the
# key left of 1), "SUN_SetTime 0 0 0" darkens the courtyard and "SUN_SetTime 12 0 0" lights it
# again; with the console closed, W held half a second flies the camera forward, and the picture
# changes; "E_Exit 1" ends the program with exit code 0. The view animates, so every step waits
# for what it checks in the pixels, never for the window to stand still. Screenshots stay in
# build/test-output/e2e/world-<step>.png.
# Needs xvfb-run, xdotool and ImageMagick. Prints "N passed, N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

# [SECTION] What the window shows

# The points the courtyard's light is read at: the floor and the walls in the lower half, below
# the console's band.
LIGHT_POINTS=("w*0.3" "h*0.8" "w*0.5" "h*0.8" "w*0.7" "h*0.8" "w*0.4" "h*0.65" "w*0.6" "h*0.65")

# brightness FILE: the sum of red, green and blue over the light points.
brightness() {
  wingrab pixels "$1" "${LIGHT_POINTS[@]}" 2>/dev/null |
    sed -n 's/srgb(\([0-9]*\),\([0-9]*\),\([0-9]*\))/\1 \2 \3/p' | awk '{ s += $1 + $2 + $3 } END { print s + 0 }'
}

# courtyard_shown FILE: the sky at the top middle, and below it something lit that is not sky.
courtyard_shown() {
  blue_sky "$(pixel_colour "$1" 0.5 0.04)" &&
    ! blue_sky "$(pixel_colour "$1" 0.5 0.8)" && [ "$(brightness "$1")" -gt 600 ]
}

# darker_than FILE BEFORE: the light points together are at most 60 % as bright as in BEFORE.
darker_than() { [ $(($(brightness "$1") * 10)) -le $(($(brightness "$2") * 6)) ]; }
# lighter_than FILE BEFORE: at least 1.5 times as bright as in BEFORE.
lighter_than() { [ $(($(brightness "$1") * 10)) -ge $(($(brightness "$2") * 15)) ]; }

# moved_from FILE BEFORE: the middle of the view shows another picture than in BEFORE.
moved_from() {
  ! same_crop "$1" "$2" "$((WIDTH / 2))x$((HEIGHT / 3))+$((WIDTH / 4))+$((HEIGHT / 2))"
}

# [SECTION] Inside the virtual X server

if [ "${1:-}" = "--inside-x" ]; then
  bin=$2 shots=$3
  start_program "$bin" -SHOW_VIDEO 0 -ENABLE_INGAME_CONSOLE 1 -WORLD data/World/Demo
  wait_until "$shots-courtyard.png" "$START_SECONDS" courtyard_shown || give_up 91 "the courtyard did not show"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  echo "step courtyard done"
  xdotool windowfocus --sync "$wid" 2>/dev/null

  # The sun: midnight darkens, noon lights again.
  xdotool key --window "$wid" grave
  console_typed "SUN_SetTime 0 0 0"
  wait_until "$shots-night.png" "$STEP_SECONDS" darker_than "$shots-courtyard.png" ||
    give_up 92 "SUN_SetTime 0 0 0 did not darken the courtyard"
  echo "step night done"
  console_typed "SUN_SetTime 12 0 0"
  wait_until "$shots-noon.png" "$STEP_SECONDS" lighter_than "$shots-night.png" ||
    give_up 92 "SUN_SetTime 12 0 0 did not light the courtyard again"
  echo "step noon done"

  # W held half a second flies the camera forward.
  xdotool key --window "$wid" grave
  wait_until "$shots-closed.png" "$STEP_SECONDS" courtyard_shown || give_up 93 "the console did not close"
  xdotool keydown --window "$wid" w
  sleep 0.5 # how long the key is held, not a wait for the program
  xdotool keyup --window "$wid" w
  wait_until "$shots-flown.png" "$STEP_SECONDS" moved_from "$shots-closed.png" ||
    give_up 93 "holding W did not move the view"
  echo "step flown done"

  xdotool key --window "$wid" grave
  console_typed "E_Exit 1"
  finish_program "E_Exit 1 did not end the program"
fi

# [SECTION] The run

prepare_run "${1:-build}"
cd "$build"
seed_window_config 640x480
virtual_x -s "-screen 0 640x480x24" "$here/world.sh" --inside-x "$bin" "$work/world" > "$work/run.log" 2>&1
status=$?
for step in courtyard night noon closed flown; do
  [ -s "$work/world-$step.png" ] && cp "$work/world-$step.png" "$out/world-$step.png"
done
check "E_Exit 1 ends the world view with exit code 0 (got $status)" test "$status" -eq 0
for step in courtyard night noon flown; do
  check "... $step" grep -q "step $step done" "$work/run.log"
done

if [ "$failed" -ne 0 ]; then
  echo "--- run:"; cat "$work/run.log"
  echo "--- log:"; find "$XDG_DATA_HOME" -name logfile.log -exec tail -n 40 {} + 2>/dev/null
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
