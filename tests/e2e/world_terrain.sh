#!/usr/bin/env bash
# End-to-end test of the 3D world's valley: sun shadows, the lake's mirror image and the mouse
# editor moving both.
#
#   tests/e2e/world_terrain.sh [BUILD_FOLDER]     (default: build)
#
# Under a virtual X server the program starts in a 640 x 480 window with "-SHOW_VIDEO 0
# -ENABLE_INGAME_CONSOLE 1 -WORLD data/World/Demo", the courtyard in its valley seen from the
# "Overview" camera, under a blue sky. At noon the front right pillar casts its shadow onto the
# floor where the sun's direction projects it: that spot is clearly darker than the lit floor
# beside it. In the console (the key left of 1), "SUN_SetTime 17 0 0" turns the light to the
# west and the spot is lit again; "SUN_SetTime 12 0 0" brings noon back. "CAM_setActiveCamera
# See" looks across the lake at the pillar on its shore: the water below the pillar shows its
# mirror image (darker and greyer than the sky's reflection beside it). With the mouse editor on
# ("OBJ_SetEditMouseMode 1", "OBJ_SetEditMode move"), a click on the pillar brings the coordinate
# marker to it, and a drag to the right moves the pillar, and with it its mirror image in the lake
# and its shadow on the shore.
# Every step waits for what it checks in the pixels. Screenshots stay in
# build/test-output/e2e/world_terrain-<step>.png.
# Needs xvfb-run, xdotool and ImageMagick. Prints "N passed, N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

# [SECTION] What the window shows (640 x 480)

# The front right pillar of the courtyard (Saeule_2, at (3, 0, -1), 3 high) from "Overview": at
# noon (light from (0.3, 1, -0.4)) the shadow of its middle falls on the floor at about
# (2.55, 0, -0.4); a point of the floor as far to the pillar's right is lit.
NOON_SHADOW=(369 349)
NOON_LIT=(396 349)

# From "See": the pillar on the lake's shore (Saeule_See, at (2, -0.1, -8)), its mirror image in
# the water below it, the lake's open water beside that, and where the drag takes the pillar.
SHORE_PILLAR=(336 215)
MIRRORED_PILLAR=(335 272)
OPEN_WATER=(270 300)
MOVED_PILLAR=(400 215)
# Crops holding the mirror image and the shadow on the shore.
MIRROR_CROP="30x40+320+255"
SHORE_SHADOW_CROP="30x16+310+222"

# brightness_at FILE X Y: red + green + blue (0 to 765) of the 5 x 5 pixels around (X, Y),
# averaged.
brightness_at() {
  convert "$1" -crop "5x5+$(($2 - 2))+$(($3 - 2))" +repage -resize '1x1!' \
    -format '%[fx:int(255 * (r + g + b) + 0.5)]' info: 2>/dev/null
}

# shaded FILE: the noon shadow's spot is at most 70 % as bright as the lit floor beside it.
shaded() {
  local dark lit
  dark=$(brightness_at "$1" "${NOON_SHADOW[@]}") lit=$(brightness_at "$1" "${NOON_LIT[@]}")
  [ -n "$dark" ] && [ -n "$lit" ] && [ $((dark * 10)) -le $((lit * 7)) ]
}
# unshaded FILE: the noon shadow's spot is at least 85 % as bright as the floor beside it.
unshaded() {
  local spot lit
  spot=$(brightness_at "$1" "${NOON_SHADOW[@]}") lit=$(brightness_at "$1" "${NOON_LIT[@]}")
  [ -n "$spot" ] && [ -n "$lit" ] && [ $((spot * 100)) -ge $((lit * 85)) ]
}

# courtyard_shown FILE: the sky at the top middle, the courtyard below it.
courtyard_shown() {
  blue_sky "$(pixel_colour "$1" 0.5 0.04)" && ! blue_sky "$(pixel_colour "$1" 0.5 0.8)"
}
# noon_shown FILE: the courtyard, with the pillar's shadow where noon puts it.
noon_shown() { courtyard_shown "$1" && shaded "$1"; }
# evening_shown FILE: the courtyard, the noon shadow's spot lit.
evening_shown() { courtyard_shown "$1" && unshaded "$1"; }

# lake_shown FILE: the view from "See", the console closed (the hills light at the top, not the
# console's dark band): the lake's water (blue leading) beside the pillar's mirror image, and the
# mirror image itself at least a fifth darker than that water.
lake_shown() {
  local water image top
  top=$(brightness_at "$1" 320 40)
  [ -n "$top" ] && [ "$top" -gt 220 ] || return 1
  blue_sky "$(pixels_at "$1" "${OPEN_WATER[@]}")" || return 1
  water=$(brightness_at "$1" "${OPEN_WATER[@]}") image=$(brightness_at "$1" "${MIRRORED_PILLAR[@]}")
  [ -n "$water" ] && [ -n "$image" ] && [ $((image * 10)) -le $((water * 8)) ]
}

# marker_at_pillar FILE: the mouse editor's coordinate marker (its unlit green arrow) stands at
# the shore pillar's foot.
marker_at_pillar() {
  [ "$(count_pixels "$1" "60x60+$((SHORE_PILLAR[0] - 30))+$((SHORE_PILLAR[1] - 20))" 'g > 0.55 && r < 0.2 && b < 0.2')" -ge 6 ]
}

# pillar_moved FILE BEFORE: the mirror image and the shadow on the shore both changed.
pillar_moved() {
  ! same_crop "$1" "$2" "$MIRROR_CROP" && ! same_crop "$1" "$2" "$SHORE_SHADOW_CROP"
}

# console_answered TEXT: waits until the program's log shows the console's answer TEXT (the
# program takes typed keys a few a frame, so a line typed while frames come slowly runs later).
console_answered() {
  local end=$((SECONDS + STEP_SECONDS))
  while [ "$SECONDS" -lt "$end" ]; do
    grep -qaF -- "$1" "$XDG_DATA_HOME/quindle/logs/logfile.log" 2>/dev/null && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.2
  done
  return 1
}

# [SECTION] Inside the virtual X server

if [ "${1:-}" = "--inside-x" ]; then
  bin=$2 shots=$3
  start_program "$bin" -SHOW_VIDEO 0 -ENABLE_INGAME_CONSOLE 1 -WORLD data/World/Demo
  wait_until "$shots-noon.png" "$START_SECONDS" noon_shown ||
    give_up 91 "the courtyard did not show with the pillar's noon shadow"
  echo "step noon done"
  xdotool windowfocus --sync "$wid" 2>/dev/null

  # The evening sun lights the noon shadow's spot; noon brings the shadow back.
  xdotool key --window "$wid" grave
  console_typed "SUN_SetTime 17 0 0"
  xdotool key --window "$wid" grave
  wait_until "$shots-evening.png" "$STEP_SECONDS" evening_shown ||
    give_up 92 "SUN_SetTime 17 0 0 did not move the shadow"
  echo "step evening done"
  xdotool key --window "$wid" grave
  console_typed "SUN_SetTime 12 0 0"
  xdotool key --window "$wid" grave
  wait_until "$shots-noon-again.png" "$STEP_SECONDS" noon_shown ||
    give_up 92 "SUN_SetTime 12 0 0 did not bring the shadow back"
  echo "step noon again done"

  # Across the lake: the pillar on its shore and its mirror image.
  xdotool key --window "$wid" grave
  console_typed "CAM_setActiveCamera See"
  console_typed "OBJ_SetEditMouseMode 1"
  console_typed "OBJ_SetEditMode move"
  console_answered "Editormode: Move" || give_up 93 "the console did not take OBJ_SetEditMode move"
  xdotool key --window "$wid" grave
  wait_until "$shots-lake.png" "$STEP_SECONDS" lake_shown ||
    give_up 93 "the lake did not show the pillar's mirror image"
  echo "step lake done"

  # The mouse editor: a click on the pillar picks it (the pointer is put there first and the
  # program draws a frame before the click, so that it picks where the pointer is), a drag to
  # the right moves it. The program reads the buttons once a frame, so the button is let go
  # only once the move shows.
  xdotool mousemove --window "$wid" "${SHORE_PILLAR[@]}"
  wait_until "$shots-aimed.png" "$STEP_SECONDS" lake_shown || give_up 94 "the lake went away"
  xdotool click --window "$wid" 1
  wait_until "$shots-picked.png" "$STEP_SECONDS" marker_at_pillar ||
    give_up 94 "a click on the pillar did not bring the marker to it"
  echo "step picked done"
  xdotool mousedown --window "$wid" 1
  for ((i = 1; i <= 12; i++)); do
    xdotool mousemove --window "$wid" $((SHORE_PILLAR[0] + (MOVED_PILLAR[0] - SHORE_PILLAR[0]) * i / 12)) \
      "${SHORE_PILLAR[1]}"
    sleep 0.05 # lets the program see each step as its own movement, not a wait for it
  done
  wait_until "$shots-moved.png" "$STEP_SECONDS" pillar_moved "$shots-picked.png" ||
    give_up 94 "dragging the pillar did not move its mirror image and its shadow"
  xdotool mouseup --window "$wid" 1
  echo "step moved done"

  xdotool key --window "$wid" grave
  console_typed "E_Exit 1"
  finish_program "E_Exit 1 did not end the program"
fi

# [SECTION] The run

prepare_run "${1:-build}"
cd "$build"
seed_window_config 640x480
virtual_x -s "-screen 0 640x480x24" "$here/world_terrain.sh" --inside-x "$bin" "$work/world_terrain" > "$work/run.log" 2>&1
status=$?
for step in noon evening noon-again lake picked moved; do
  [ -s "$work/world_terrain-$step.png" ] && cp "$work/world_terrain-$step.png" "$out/world_terrain-$step.png"
done
check "E_Exit 1 ends the world view with exit code 0 (got $status)" test "$status" -eq 0
for step in noon evening "noon again" lake picked moved; do
  check "... $step" grep -q "step $step done" "$work/run.log"
done

if [ "$failed" -ne 0 ]; then
  echo "--- run:"; cat "$work/run.log"
  echo "--- log:"; find "$XDG_DATA_HOME" -name logfile.log -exec tail -n 40 {} + 2>/dev/null
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
