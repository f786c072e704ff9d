#!/usr/bin/env bash
# End-to-end: a save the disk does not take is told and loses nothing, and a backup saves the
# player's profiles when their file is gone. Each start runs under a virtual X server
# (xvfb-run -a) of 1024 x 768 with a temporary user data folder.
#
#   tests/e2e/save_failures.sh [BUILD_FOLDER]     (default: build)
#
# 1. A quick save on a full data folder: the program runs with a file size limit (ulimit -f)
#    (the soft one) that the profile file with a saved game passes, which stands in for a full disk (the
#    program ignores SIGXFSZ, so the write fails with "File too large"). Klondike (draw one)
#    game 1 is dealt ("-START_VARIANT ... -GAME_NAME 1"), the quick save button is clicked: the
#    quick save's answer shows "Game not saved" with the file and the reason (its picture
#    differs from the "Game saved" that comes later), the profile file holds no saved game and
#    the program goes on. Enter goes back to the table; with the limit
#    lifted (prlimit, as a player makes room) the same save goes through: the question whether to
#    replace the saved game, then "Game saved", and the profile file holds the saved game. The
#    pause menu's quit button ends the program with exit code 0.
# 2. A start with profile.prf missing while profile.prf.bak holds the profiles: leaving the
#    title leads to the main menu of the active profile (no new-profile dialog) and the player
#    is told that the file is missing and the profiles were read from the backup. After a second
#    start the backup still holds every profile.
# Needs xvfb-run, xdotool and prlimit. Prints "N passed, N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

VARIANT_PATH=KLASSIKER/KLONDIKE/KLONDIKE_DRAW_ONE
VARIANT_FILE=KlondikeDrawOne
GAME=1
SIZE=1024x768
# The file size limit of the full data folder, in KiB: above the log, the settings and the
# profile file without a saved game (a few KiB each), below the profile file with one (about
# 21 KiB for this deal).
LIMIT_KB=${LIMIT_KB:-12}

# [SECTION] The window points (tools/tablesolver --points)

# dialog_over FILE BEFORE POINTS DIALOG: the dialog's middle differs from BEFORE.
dialog_over() {
  local x y
  read -r x y <<< "$(window_middle "$3" "$4")"
  [ -n "${y:-}" ] && [ "$(pixels_at "$1" "$x" "$y")" != "$(pixels_at "$2" "$x" "$y")" ]
}

# back_to_table FILE BEFORE POINTS DIALOG: the dialog's middle looks as in BEFORE again.
back_to_table() { ! dialog_over "$@"; }

# saved_games FILE: how many saved games the profile file holds.
saved_games() { profile_text "$1" 2>/dev/null | grep -c "<QUICK_SAVE"; }

if [ "${1:-}" = "--inside-x-full" ]; then
  # [SECTION] Inside the virtual X server: the quick save on a full data folder.
  bin=$2 shots=$3 points=$4
  folder=$XDG_DATA_HOME/quindle profile=$XDG_DATA_HOME/quindle/profile.prf
  start_program bash -c 'ulimit -S -f "$0" && exec "$@"' "$LIMIT_KB" "$bin" -SHOW_VIDEO 0 \
    -START_VARIANT "$VARIANT_PATH" -GAME_NAME "$GAME"
  leave_title
  park_mouse
  wait_for_table "$shots-dealt.png" "$START_SECONDS" table_shown || give_up 90 "the table did not come"
  dismiss_help_banner "$shots-dealt.png" "$shots-clear.png"

  click_window "$points" I_Save
  table_step not-saved dialog_over "$shots-clear.png" "$points" GS_Dialog
  [ "$(saved_games "$profile")" = 0 ] || give_up 91 "a saved game is in the profile file, though the save failed"
  kill -0 "$pid" || give_up 91 "the program ended"
  xdotool key --window "$wid" Return
  table_step table-again back_to_table "$shots-clear.png" "$points" GS_Dialog

  # Room is made: the same save goes through.
  prlimit --pid "$pid" --fsize=unlimited || give_up 92 "the limit could not be lifted"
  click_window "$points" I_Save
  table_step replace-question dialog_over "$shots-clear.png" "$points" GOS_Dialog
  xdotool key --window "$wid" Return
  table_step saved dialog_over "$shots-clear.png" "$points" GS_Dialog
  same_crop "$shots-saved.png" "$shots-not-saved.png" "$(window_crop "$points" GS_Dialog)" &&
    give_up 92 "\"Game saved\" looks like the failure's dialog"
  [ "$(saved_games "$profile")" = 1 ] || give_up 92 "the profile file holds no saved game"
  echo "step saved-in-file done"
  xdotool key --window "$wid" Return
  table_step table-after-save back_to_table "$shots-clear.png" "$points" GS_Dialog
  xdotool key --window "$wid" Escape
  table_step quit-menu dialog_over "$shots-clear.png" "$points" P_Dialog
  # Quit asks first; its question's dialog is wider than the pause menu's, so its left edge lies
  # over the veiled table.
  click_window "$points" P_ExitAsk
  read -r l t r b <<< "$(numbers "$points" window P_QuitQuestion_Dialog)"
  table_step quit-question differs_at "$shots-quit-menu.png" $((l + (r - l) * 4 / 100)) $(((t + b) / 2))
  click_window "$points" P_QUIT
  finish_program "the quit question's quit button did not end the program"
fi

if [ "${1:-}" = "--inside-x-backup" ]; then
  # [SECTION] Inside the virtual X server: a start from the backup, to the main menu and out.
  bin=$2 shots=$3
  start_program "$bin" -SHOW_VIDEO 0
  leave_title
  wait_for_main_menu "$shots-menu.png" || give_up 94 "the title did not lead to the main menu"
  click_quit
  finish_program "the Quit button did not end the program"
fi

prepare_run "${1:-build}"
cd "$build"
mkdir -p "$folder"
find_solver
export KEEP_PROFILE=1

# [SECTION] 1. A quick save on a full data folder.
copy_profile_file "$here/../data/profiles/two_profiles.prf" "$profile"
seed_window_config "$SIZE"
"$solver" "$VARIANT_FILE" --points "$SIZE" --first "$GAME" < /dev/null > "$work/points.txt" 2> "$work/points.err"
check "the search tool lays game $GAME out for $SIZE" grep -q "^window GS_Dialog " "$work/points.txt"
LIMIT_KB=$LIMIT_KB virtual_x "$here/save_failures.sh" --inside-x-full "$bin" "$work/full" "$work/points.txt" \
  > "$work/run.log" 2>&1
status=$?
check "a quick save on a full data folder is told, and the game goes on to save once there is room (exit code $status)" \
  test "$status" -eq 0
for done_step in not-saved table-again replace-question saved saved-in-file table-after-save quit-menu quit-question; do
  check "... $done_step" grep -q "step $done_step done" "$work/run.log"
done
check "... the log says why the save failed" grep -q "quick save not saved: cannot write .*profile.prf.*File too large" "$log"
cp "$work"/full-not-saved.png "$work"/full-saved.png "$out/" 2>/dev/null

# [SECTION] 2. A start with profile.prf missing and a good backup.
rm -rf "$folder"
mkdir -p "$folder"
copy_profile_file "$here/../data/profiles/two_profiles.prf" "$profile.bak"
seed_window_config "$SIZE"
names=$(profile_names "$profile.bak" | tr '\n' ' ')
for start in first second; do
  virtual_x "$here/save_failures.sh" --inside-x-backup "$bin" "$work/backup-$start" > "$work/backup-$start.log" 2>&1
  status=$?
  check "the $start start with the backup reaches the main menu and ends with exit code 0 (got $status)" \
    test "$status" -eq 0
  check "... the profile file holds every profile ($names)" test "$(profile_names "$profile" | tr '\n' ' ')" = "$names"
  check "... and so does the backup" test "$(profile_names "$profile.bak" | tr '\n' ' ')" = "$names"
done
check "the first start tells the player the file is missing and the profiles came from the backup" \
  grep -qF "is missing." "$work/backup-first.log"
check "... naming the backup" grep -qF "The profiles were read from the backup $profile.bak." "$work/backup-first.log"
check "the second start reads the saved file and says nothing" bash -c "! grep -qF 'is missing.' '$work/backup-second.log'"

if [ "$failed" -ne 0 ]; then
  for run in run backup-first backup-second; do
    echo "--- $run:"; grep -v '^ALSA' "$work/$run.log" 2>/dev/null | tail -n 30
  done
  echo "--- program log:"; tail -n 30 "$log" 2>/dev/null
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
