#!/usr/bin/env bash
# End-to-end test of editing the 3D world with the mouse and the console, and saving it.
#
#   tests/e2e/world_edit.sh [BUILD_FOLDER]     (default: build)
#
# Under a virtual X server the program starts in a 640 x 480 window with "-SHOW_VIDEO 0
# -ENABLE_INGAME_CONSOLE 1 -WORLD data/World/Demo", the demo courtyard seen from its "Overview"
# camera. In the console (the key left of 1) "OBJ_SetEditMouseMode 1" and "OBJ_SetEditMode move"
# switch the mouse editor on. With the console closed, a click on the top crate of the stack
# brings the coordinate marker (its green axis is the only green of the courtyard) to it, a drag
# to the right moves the crate and the marker along, two middle clicks switch the editor to
# turning and a drag turns the crate, and Ctrl+V copies it. Back in the console,
# "OBJ_EditCloneNTimes Kiste_1 3 2 0 0" lines up three copies of the bottom left crate to its
# right, "SG_removeObject Kiste_1" hides it and "SG_addObject Kiste_1" shows it again,
# "CAM_setActiveCamera Ground" changes the view and "CAM_setActiveCamera Overview" brings it back,
# "OBJ_SetEditMouseMode 0" hides the marker. "OBJ_SaveAllVisibleObjects <dir>/objects.wld 1"
# and "CAM_saveCamera <dir>/cameras.cam" write into a folder of the temporary folder that also
# holds copies of the demo world's list files. A second start with "-WORLD <dir> -INSTANCING 1"
# shows the crates where they were left: the crates' part of the view is compared with the view
# before saving (the copies draw as instances now).
# Every step waits for what it checks in the pixels or the files. Screenshots stay in
# build/test-output/e2e/world_edit-<step>.png.
# Needs xvfb-run, xdotool and ImageMagick. Prints "N passed, N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

# [SECTION] What the window shows (640 x 480, the "Overview" camera)

# The top crate of the stack at the front left (Kiste_3), where it is clicked; where the drag
# takes it; the bottom left crate (Kiste_1) and the floor where its copies stand.
TOP_CRATE=(200 372)
MOVED_CRATE=(280 372)
# The marker's handles there.
MARKER_CROP="40x40+260+352"
LEFT_CRATE_CROP="24x20+176+392"
COPIES_CROP="110x40+270+375"
# The part of the view holding every crate, compared between the two starts; it stays inside the
# walls, since the saved world has no valley around them (a terrain is not written back).
CRATES_CROP="240x90+170+330"

# The marker's green (its y axis), unlit and pure: the grass of the valley is duller and redder.
MARKER_GREEN='g > 0.55 && r < 0.2 && b < 0.2'

# courtyard_shown FILE: the sky at the top middle, something else below.
courtyard_shown() {
  blue_sky "$(pixel_colour "$1" 0.5 0.04)" && ! blue_sky "$(pixel_colour "$1" 0.5 0.8)"
}

# marker_near FILE X Y: at least 12 pixels of the marker's green within 60 pixels of (X, Y).
marker_near() {
  [ "$(count_pixels "$1" "120x120+$(($2 - 60))+$(($3 - 60))" "$MARKER_GREEN")" -ge 12 ]
}
# no_marker FILE: no green of the marker anywhere in the courtyard's lower half.
no_marker() { courtyard_shown "$1" && [ "$(count_pixels "$1" "640x240+0+240" "$MARKER_GREEN")" -lt 4 ]; }

# crop_differs FILE BEFORE CROP / crop_same FILE BEFORE CROP
crop_differs() { ! same_crop "$1" "$2" "$3"; }
crop_same() { same_crop "$1" "$2" "$3"; }

# moved_marker FILE BEFORE: the marker is near the drag's end and the top crate's place changed.
moved_marker() {
  marker_near "$1" "${MOVED_CRATE[@]}" && crop_differs "$1" "$2" "40x40+$((TOP_CRATE[0] - 20))+$((TOP_CRATE[1] - 20))"
}

# close_console NAME: closes the console and waits until the sky shows at the top again.
close_console() {
  xdotool key --window "$wid" grave
  wait_until "$shots-$1.png" "$STEP_SECONDS" courtyard_shown || give_up 93 "the console did not close"
}

# press_and_move X1 Y1 X2 Y2: presses the left button at the first point and moves to the second
# in small steps, holding the button. The program reads the buttons once a frame, so the caller
# waits for the drag's effect on screen before it lets go (`xdotool mouseup`): a frame of the
# world may take longer than the whole movement.
press_and_move() {
  local i steps=12
  xdotool mousemove --window "$wid" "$1" "$2"
  xdotool mousedown --window "$wid" 1
  for ((i = 1; i <= steps; i++)); do
    xdotool mousemove --window "$wid" $(($1 + ($3 - $1) * i / steps)) $(($2 + ($4 - $2) * i / steps))
    sleep 0.05 # lets the program see each step as its own movement, not a wait for it
  done
}

# The walker, who walks (and comes back from the saved file without its animated mesh).
WALKER_BOX="rectangle 330,310 370,364"

# crates_differing FILE BEFORE: how many pixels of the crates' part of the view, the walker
# blacked out, differ between the two by more than a tenth of the colour range (the instanced
# copies may round a little differently). ImageMagick: a fuzzy comparison.
crates_differing() {
  convert "$1" -fill black -draw "$WALKER_BOX" -crop "$CRATES_CROP" +repage "$1.crates.png" &&
    convert "$2" -fill black -draw "$WALKER_BOX" -crop "$CRATES_CROP" +repage "$2.crates.png" || return 1
  # compare's exit status says whether the two differ at all; the count is what matters here.
  { compare -metric AE -fuzz 10% "$1.crates.png" "$2.crates.png" null: 2>&1 || true; } | sed 's/[^0-9].*//'
}
# crates_kept FILE BEFORE: at most 2 % of the crates' part differs.
crates_kept() { local n; n=$(crates_differing "$1" "$2") && [ -n "$n" ] && [ "$n" -le $((260 * 90 / 50)) ]; }
# view_changed FILE BEFORE: over a third of it differs (another camera).
view_changed() { local n; n=$(crates_differing "$1" "$2") && [ -n "$n" ] && [ "$n" -ge $((260 * 90 / 3)) ]; }

# [SECTION] Inside the virtual X server: editing

if [ "${1:-}" = "--edit" ]; then
  bin=$2 shots=$3 saved=$4
  start_program "$bin" -SHOW_VIDEO 0 -ENABLE_INGAME_CONSOLE 1 -WORLD data/World/Demo
  wait_until "$shots-start.png" "$START_SECONDS" courtyard_shown || give_up 91 "the courtyard did not show"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  xdotool windowfocus --sync "$wid" 2>/dev/null
  echo "step start done"

  # The mouse editor on, moving; a click on the top crate brings the marker to it.
  xdotool key --window "$wid" grave
  console_typed "OBJ_SetEditMouseMode 1"
  console_typed "OBJ_SetEditMode move"
  close_console closed
  xdotool mousemove --window "$wid" "${TOP_CRATE[@]}" click 1
  wait_until "$shots-picked.png" "$STEP_SECONDS" marker_near "${TOP_CRATE[@]}" ||
    give_up 92 "a click on the crate did not bring the marker to it"
  echo "step picked done"

  # A drag to the right moves the crate with its marker.
  press_and_move "${TOP_CRATE[@]}" "${MOVED_CRATE[@]}"
  wait_until "$shots-moved.png" "$STEP_SECONDS" moved_marker "$shots-picked.png" ||
    give_up 92 "dragging did not move the crate"
  xdotool mouseup --window "$wid" 1
  echo "step moved done"

  # Two middle clicks: scaling (the marker's handle a cube), then turning (its rings); each
  # click waits for the handle to change, so that the program sees them as two. A drag turns it.
  xdotool mousemove --window "$wid" "${MOVED_CRATE[@]}" click 2
  wait_until "$shots-scaling.png" "$STEP_SECONDS" crop_differs "$shots-moved.png" "$MARKER_CROP" ||
    give_up 92 "a middle click did not switch the marker to scaling"
  xdotool mousemove --window "$wid" "${MOVED_CRATE[@]}" click 2
  wait_until "$shots-turning.png" "$STEP_SECONDS" crop_differs "$shots-scaling.png" "$MARKER_CROP" ||
    give_up 92 "a second middle click did not switch the marker to turning"
  press_and_move "${MOVED_CRATE[@]}" 600 372
  wait_until "$shots-turned.png" "$STEP_SECONDS" crop_differs "$shots-turning.png" "50x50+255+347" ||
    give_up 92 "dragging did not turn the crate"
  xdotool mouseup --window "$wid" 1
  echo "step turned done"

  # Ctrl+V copies the crate (the copy is found in the saved file).
  xdotool key --window "$wid" ctrl+v

  # Three copies of the bottom left crate in a row to its right.
  xdotool key --window "$wid" grave
  console_typed "OBJ_EditCloneNTimes Kiste_1 3 2 0 0"
  wait_until "$shots-copies.png" "$STEP_SECONDS" crop_differs "$shots-turned.png" "$COPIES_CROP" ||
    give_up 92 "OBJ_EditCloneNTimes made no copies that show"
  echo "step copies done"

  # Out of the scene graph and back in.
  console_typed "SG_removeObject Kiste_1"
  wait_until "$shots-removed.png" "$STEP_SECONDS" crop_differs "$shots-copies.png" "$LEFT_CRATE_CROP" ||
    give_up 92 "SG_removeObject did not hide the crate"
  console_typed "SG_addObject Kiste_1"
  wait_until "$shots-added.png" "$STEP_SECONDS" crop_same "$shots-copies.png" "$LEFT_CRATE_CROP" ||
    give_up 92 "SG_addObject did not show the crate again"
  echo "step scene graph done"

  # Another camera, then back.
  console_typed "CAM_setActiveCamera Ground"
  wait_until "$shots-ground.png" "$STEP_SECONDS" view_changed "$shots-added.png" ||
    give_up 92 "CAM_setActiveCamera Ground did not change the view"
  console_typed "CAM_setActiveCamera Overview"
  wait_until "$shots-overview.png" "$STEP_SECONDS" crates_kept "$shots-added.png" ||
    give_up 92 "CAM_setActiveCamera Overview did not bring the view back"
  echo "step cameras done"

  # The marker off, the view as it will be saved.
  console_typed "OBJ_SetEditMouseMode 0"
  xdotool key --window "$wid" grave
  wait_until "$shots-edited.png" "$STEP_SECONDS" no_marker || give_up 92 "the marker did not go"
  echo "step edited done"

  # Saving the objects and the cameras.
  xdotool key --window "$wid" grave
  console_typed "OBJ_SaveAllVisibleObjects $saved/objects.wld 3"
  console_typed "CAM_saveCamera $saved/cameras.cam"
  wait_for_file "$saved/objects.wld" "$STEP_SECONDS" && wait_for_file "$saved/cameras.cam" "$STEP_SECONDS" ||
    give_up 92 "the objects or the cameras were not saved"
  echo "step saved done"
  console_typed "E_Exit 1"
  finish_program "E_Exit 1 did not end the program"
fi

# [SECTION] Inside the virtual X server: the saved world

if [ "${1:-}" = "--reload" ]; then
  bin=$2 shots=$3 saved=$4
  start_program "$bin" -SHOW_VIDEO 0 -ENABLE_INGAME_CONSOLE 1 -WORLD "$saved" -INSTANCING 1
  wait_until "$shots-reloaded.png" "$START_SECONDS" crates_kept "$shots-edited.png" ||
    give_up 91 "the saved world does not show the crates where they were left"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  echo "step reloaded done"
  xdotool key --window "$wid" grave
  console_typed "E_Exit 1"
  finish_program "E_Exit 1 did not end the program"
fi

# [SECTION] The run

prepare_run "${1:-build}"
cd "$build"
seed_window_config 640x480
saved=$work/saved
mkdir -p "$saved"
for list in effects.fxf textures.tex meshes.msh renderpass.rp sunlight.sun; do
  cp "$here/../../data/World/Demo/$list" "$saved/"
done
virtual_x -s "-screen 0 640x480x24" "$here/world_edit.sh" --edit "$bin" "$work/world_edit" "$saved" > "$work/run.log" 2>&1
status=$?
check "E_Exit 1 ends the edited world with exit code 0 (got $status)" test "$status" -eq 0
for step in start picked moved turned copies "scene graph" cameras edited saved; do
  check "... $step" grep -q "step $step done" "$work/run.log"
done
# saved_text FILE: a saved file (UTF-16) as UTF-8 text.
saved_text() { iconv -f UTF-16 -t UTF-8 "$1" 2>/dev/null; }
check "the saved objects hold the copy Ctrl+V made" grep -q 'NAME="Kiste_3_INSTANZ_' <(saved_text "$saved/objects.wld")
check "the saved objects hold the three copies in a row" \
  test "$(saved_text "$saved/objects.wld" | grep -c 'NAME="Kiste_1_INSTANZ_')" -eq 3
check "the saved cameras hold Overview, Ground and Sun" \
  test "$(saved_text "$saved/cameras.cam" | grep -c -E 'NAME="(Overview|Ground|Sun)"')" -eq 3

if [ "$status" -eq 0 ]; then
  virtual_x -s "-screen 0 640x480x24" "$here/world_edit.sh" --reload "$bin" "$work/world_edit" "$saved" >> "$work/run.log" 2>&1
  status=$?
  check "the saved world starts and ends with exit code 0 (got $status)" test "$status" -eq 0
  check "... the crates stand where they were left" grep -q "step reloaded done" "$work/run.log"
fi
for step in start picked moved scaling turning turned copies removed added ground overview edited reloaded; do
  [ -s "$work/world_edit-$step.png" ] && cp "$work/world_edit-$step.png" "$out/world_edit-$step.png"
done

if [ "$failed" -ne 0 ]; then
  echo "--- run:"; cat "$work/run.log"
  echo "--- log:"; find "$XDG_DATA_HOME" -name logfile.log -exec tail -n 40 {} + 2>/dev/null
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
