#!/usr/bin/env bash
# End-to-end test of the profile screens, tried as a new player meets them.
#
#   tests/e2e/profiles.sh [BUILD_FOLDER]     (default: build)
#
# Under a virtual X server (xvfb-run -a) at 1024 x 768, started with "-SHOW_VIDEO 0" from an
# empty user data folder:
# 1. the title shows; Enter leaves it for the new-profile dialog (there is no profile yet);
# 2. a name typed by xdotool replaces the placeholder in the name field;
# 3. Enter (OK) makes the profile (its first strips clicked through, tutorials switched off)
#    and leads to the main menu;
# 4. the main menu's "Profiles" button opens the profile menu, which lists the new profile;
#    "Delete" asks first, and Escape keeps the profile;
# 5. Escape leads back to the main menu, whose Quit button ends the program with exit code 0.
#    profile.prf then holds the new profile as the active one;
# 6. a second start leads from the title straight to the main menu.
# Screenshots go to BUILD_FOLDER/test-output/e2e/profiles-*.png. Every step waits for what it
# checks, never for a fixed time. Needs xvfb-run, xdotool, ImageMagick and iconv. Prints
# "N passed, N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

# The name the player types.
NAME="Mia"

# The main menu's "Profiles" button (data/GUI/Hauptmenu.gui), in ten-thousandths of the height.
PROFILES_BUTTON_Y=4753

title_shown() { loading_screen_shown "$1"; }

# profiles_shown FILE: the profile menu's dialog, wider than the main menu's: the point 0.3 of
# the height left of the middle is on it, the top of the screen is table green.
profiles_shown() {
  local w h
  read -r w h <<< "$(picture_size "$1")"
  [ -n "$h" ] || return 1
  probe "$1" picture $((w / 2)) $((h / 2)) picture $((w / 2 - h * 3 / 10)) $((h / 2)) green $((w / 2)) $((h / 25))
}

# question_shown FILE: a question over the profile menu: its dialog in the middle, the veil
# darkening the screen's top.
question_shown() {
  local w h
  read -r w h <<< "$(picture_size "$1")"
  [ -n "$h" ] || return 1
  probe "$1" picture $((w / 2)) $((h / 2)) picture $((w / 2)) $((h / 25))
}

if [ "${1:-}" = "--inside-x" ]; then
  # [SECTION] Inside the virtual X server
  bin=$2 shots=$3 how=$4
  start_program "$bin" -SHOW_VIDEO 0
  wait_for_screen "$shots-title.png" "$START_SECONDS" title_shown || give_up 91 "the title screen did not show"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  xdotool windowfocus --sync "$wid" 2>/dev/null
  xdotool mousemove --window "$wid" 2 2
  xdotool key --window "$wid" Return
  if [ "$how" = again ]; then
    wait_for_main_menu "$shots-menu.png" || give_up 92 "the title did not lead to the main menu"
    click_quit
    finish_program "the Quit button did not end the program"
  fi

  # 1. The new-profile dialog, 2. a typed name.
  # No strip covers what this script looks at.
  turn_new_profile_tutorials_off "$shots-new-profile" || give_up 92 "the new player's strips did not show, end or switch off"
  xdotool type --window "$wid" --delay 120 "$NAME"
  # (xdotool has sent every letter when it returns; the keys that follow come after them.)
  wait_until "$shots-typed.png" "$STEP_SECONDS" name_field_changed "$shots-new-profile.png" ||
    give_up 93 "the typed name did not show"

  # 3. OK leads to the main menu.
  xdotool key --window "$wid" Return
  wait_for_main_menu "$shots-menu.png" || give_up 94 "OK did not lead to the main menu"

  # 4. The profile menu, and the question before deleting.
  click_at $((WIDTH / 2)) $((HEIGHT * PROFILES_BUTTON_Y / 10000))
  wait_for_screen "$shots-profiles.png" "$STEP_SECONDS" profiles_shown || give_up 95 "the profile menu did not show"
  xdotool key --window "$wid" d
  wait_for_screen "$shots-delete.png" "$STEP_SECONDS" question_shown || give_up 96 "Delete did not ask first"
  xdotool key --window "$wid" Escape
  wait_for_screen "$shots-kept.png" "$STEP_SECONDS" profiles_shown || give_up 96 "Escape did not keep the profile"

  # 5. Back to the main menu and quit.
  xdotool key --window "$wid" Escape
  wait_for_screen "$shots-back.png" "$STEP_SECONDS" main_menu_shown || give_up 97 "Escape did not lead back"
  click_quit
  finish_program "the Quit button did not end the program"
fi

prepare_run "${1:-build}"
cd "$build"
# The first start finds an empty user data folder.
export KEEP_PROFILE=1

# run NAME HOW: one start of the program; its exit code is the result.
run() {
  virtual_x -s "-screen 0 1024x768x24" "$here/profiles.sh" --inside-x "$bin" "$work/$1" "$2" > "$work/$1.log" 2>&1
}

keep() { [ -s "$1" ] && cp "$1" "$out/$2"; }

# [SECTION] 1-5. The first start.
run first first
status=$?
check "from an empty folder: title, new profile, name, main menu, profiles, Quit (exit $status)" test "$status" -eq 0
check "... the new-profile dialog showed" new_profile_shown "$work/first-new-profile.png"
check "... the typed name showed in it" name_field_changed "$work/first-typed.png" "$work/first-new-profile.png"
check "... the main menu followed" main_menu_shown "$work/first-menu.png"
check "... the profile menu showed" profiles_shown "$work/first-profiles.png"
check "... Delete asked first" question_shown "$work/first-delete.png"
check "... the profile file holds the one new profile" test "$(profile_names "$profile")" = "$NAME"
check "... as the active one" grep -q "ACTIVE_PROFIL=\"$NAME\"" <(profile_text "$profile")
for shot in new-profile typed menu profiles delete kept; do
  keep "$work/first-$shot.png" "profiles-$shot.png"
done

# [SECTION] 6. The second start goes straight to the main menu.
run again again
status=$?
check "a second start leads from the title to the main menu (exit $status)" test "$status" -eq 0
check "... still with the one profile" test "$(profile_names "$profile")" = "$NAME"
keep "$work/again-menu.png" profiles-again-menu.png

if [ "$failed" -ne 0 ]; then
  for name in first again; do
    echo "--- $name start:"; cat "$work/$name.log" 2>/dev/null
  done
  echo "--- program log:"; tail -n 30 "$log" 2>/dev/null
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
