#!/usr/bin/env bash
# End-to-end test of the achievements page and the extras screen, as a player meets them from
# the main menu.
#
#   tests/e2e/achievements_page.sh [BUILD_FOLDER]     (default: build)
#
# Under a virtual X server of 1024 x 768, with "-SHOW_VIDEO 0" and a profile (tutorials off)
# whose achievements stand at bronze ("KARTEN_MOVED"), silver, gold, nothing yet and locked (a
# fifth of the way to every gold medal), and
# with an "xdg-open" that only writes down what it was asked to open:
#  1. the main menu's "Achievements" opens the page: a bronze medal on the first place, the
#     trophy partly gold; pointing at the first medal puts its text into the box below;
#  2. Escape returns to the main menu, whose "Extras" opens the extras screen with the three
#     tables;
#  3. a click on the first table saves it as "Quindle_Felt.png" (a PNG file) in the
#     "Wallpapers" folder of the user data folder, shows that folder and the answer; Enter
#     closes the answer, and the folder button shows the folder again; the program then ends
#     through the main menu's Quit with exit code 0.
# Screenshots: BUILD_FOLDER/test-output/e2e/achievements-menu.png (the main menu),
# achievements-page.png, achievements-hover.png,
# extras.png and extras-saved.png. Every step waits for what it checks, never for a fixed
# time. Needs xvfb-run, xdotool and ImageMagick. Prints "N passed, N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

DEV_PROFILE='<PROFILE ACTIVE_PROFIL="Dev"><PROFIL NAME="Dev"><TUTORIAL SHOW="0"/><ACHIVEMENT_DATA>
<ACHIVEMENT NAME="KARTEN_MOVED" VALUE="150" UNLOCKED="1"/>
<ACHIVEMENT NAME="TIPP_USED" VALUE="30" UNLOCKED="1"/>
<ACHIVEMENT NAME="UNDO_USED" VALUE="300" UNLOCKED="1"/>
<ACHIVEMENT NAME="SHUFFLE_USED" VALUE="60" UNLOCKED="1"/>
<ACHIVEMENT NAME="COMBOS" VALUE="120" UNLOCKED="1"/>
<ACHIVEMENT NAME="MAX_COMBO" VALUE="25" UNLOCKED="1"/>
<ACHIVEMENT NAME="LEVEL_PLAYED" VALUE="12" UNLOCKED="1"/>
<ACHIVEMENT NAME="AC_TIME" VALUE="40000" UNLOCKED="1"/>
<ACHIVEMENT NAME="SCORE_CHANGED" VALUE="5000" UNLOCKED="1"/>
<ACHIVEMENT NAME="LEVEL_PERFECT" VALUE="0" UNLOCKED="0"/>
</ACHIVEMENT_DATA></PROFIL></PROFILE>'

# [SECTION] Where things are
# data/GUI/AchievementsPage.gui: the dialog 0.94 of the height high, 1.3 times that wide,
# centred; the medals five in a row in 0.035 to 0.735 of its width and four rows in 0.115 to
# 0.78 of its height, each medal square 0.66 of its cell's height at the cell's top; the trophy
# a square 0.25 of the dialog's height, centred at 0.87 of its width, its top at 0.33; the text
# box 0.045 to 0.955 of the width and 0.805 to 0.89 of the height.
# data/GUI/Extras.gui: the dialog 0.78 of the height, 1.3 times that wide; the first table at
# 0.057 to 0.323 of its width and 0.3 to 0.525 of its height.

# page_crop PART: the crop geometry (WxH+X+Y) of "medal" (the first medal), "cup" or "box";
# extras_point: the middle of the first table.
page_crop() {
  awk -v w="$WIDTH" -v h="$HEIGHT" -v part="$1" 'BEGIN {
    dh = 0.94 * h; dw = 1.3 * dh; left = (w - dw) / 2; top = (h - dh) / 2
    cw = 0.70 / 5; ch = 0.665 / 4
    if (part == "medal") { s = ch * 0.66 * dh; x = left + dw * (0.035 + cw / 2) - s / 2; y = top + dh * (0.115 + ch * 0.02); cw = s; chh = s }
    if (part == "cup")   { s = 0.25 * dh; x = left + dw * 0.87 - s / 2; y = top + dh * 0.33; cw = s; chh = s }
    if (part == "box")   { x = left + dw * 0.045; y = top + dh * 0.805; cw = dw * 0.91; chh = dh * 0.085 }
    printf "%dx%d+%d+%d", cw, chh, x, y }'
}
extras_point() {
  awk -v w="$WIDTH" -v h="$HEIGHT" 'BEGIN {
    dh = 0.78 * h; dw = 1.3 * dh; left = (w - dw) / 2; top = (h - dh) / 2
    printf "%d %d", left + dw * 0.19, top + dh * 0.41 }'
}

BRONZE='r > 0.4 && r - g > 0.12 && g - b > 0.08 && b < 0.55'
GOLD='r > 0.75 && g > 0.55 && b < 0.45 && r - b > 0.35'

# page_shown FILE: the wide dialog with a bronze medal in the first place and gold in the
# trophy.
page_shown() {
  options_shown "$1" &&
    [ "$(count_pixels "$1" "$(page_crop medal)" "$BRONZE")" -ge 300 ] &&
    [ "$(count_pixels "$1" "$(page_crop cup)" "$GOLD")" -ge 200 ]
}

# box_changed FILE BEFORE: the text box shows something else than in BEFORE.
box_changed() { ! same_crop "$1" "$2" "$(page_crop box)"; }

# extras_shown FILE: the extras dialog with a table picture where the first one is.
extras_shown() {
  local x y
  read -r x y <<< "$(extras_point)"
  options_shown "$1" && probe "$1" picture "$x" "$y"
}

# saved_shown FILE BEFORE: something came over the middle of the extras screen.
saved_shown() { ! same_crop "$1" "$2" "$((WIDTH / 2))x$((HEIGHT / 4))+$((WIDTH / 4))+$((HEIGHT * 3 / 8))"; }

# [SECTION] Inside the virtual X server

if [ "${1:-}" = "--inside-x" ]; then
  bin=$2 shots=$3 opened=$4
  start_program "$bin" -SHOW_VIDEO 0
  wait_for_screen "$shots-title.png" "$START_SECONDS" loading_screen_shown ||
    give_up 90 "the title screen did not show"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  xdotool windowfocus --sync "$wid" 2>/dev/null
  xdotool key --window "$wid" Return
  wait_for_main_menu "$shots-menu.png" || give_up 91 "the title did not lead to the main menu"

  click_main_menu_button "$ACHIEVEMENTS_BUTTON_Y"
  wait_for_screen "$shots-page.png" "$STEP_SECONDS" page_shown || give_up 92 "the achievements page did not show"
  echo "step page done"
  read -r mw mh mx my <<< "$(page_crop medal | tr 'x+' '  ')"
  xdotool mousemove --window "$wid" $((mx + mw / 2)) $((my + mh / 2))
  # The medal's sparkles rise while the pointer stays: the screen does not stand still.
  wait_until "$shots-hover.png" "$STEP_SECONDS" box_changed "$shots-page.png" ||
    give_up 93 "pointing at a medal did not fill the text box"
  echo "step hover done"
  xdotool mousemove --window "$wid" 2 2 key --window "$wid" Escape
  wait_for_screen "$shots-menu2.png" "$STEP_SECONDS" main_menu_shown || give_up 94 "Escape did not return to the main menu"

  click_main_menu_button "$EXTRAS_BUTTON_Y"
  wait_for_screen "$shots-extras.png" "$STEP_SECONDS" extras_shown || give_up 95 "the extras screen did not show"
  echo "step extras done"
  read -r x y <<< "$(extras_point)"
  click_at "$x" "$y"
  wait_for_screen "$shots-saved.png" "$STEP_SECONDS" saved_shown "$shots-extras.png" ||
    give_up 96 "no answer showed after saving the wallpaper"
  echo "step saved done"
  xdotool key --window "$wid" Return
  wait_for_screen "$shots-extras2.png" "$STEP_SECONDS" extras_shown || give_up 97 "the answer did not close"
  before=$(wc -l < "$opened" 2>/dev/null || echo 0)
  # "Open the wallpaper folder": the button 0.67 to 0.77 of the dialog's height, centred.
  click_at $((WIDTH / 2)) $(awk -v h="$HEIGHT" 'BEGIN { dh = 0.78 * h; printf "%d", (h - dh) / 2 + dh * 0.72 }')
  end=$((SECONDS + STEP_SECONDS))
  while [ "$(wc -l < "$opened" 2>/dev/null || echo 0)" -le "$before" ] && [ "$SECONDS" -lt "$end" ]; do sleep 0.2; done
  echo "step folder done"
  xdotool key --window "$wid" Escape
  wait_for_screen "$shots-menu3.png" "$STEP_SECONDS" main_menu_shown || give_up 98 "Escape did not leave the extras"
  click_quit
  finish_program "the Quit button did not end the program"
fi

# [SECTION] The run

prepare_run "${1:-build}"
cd "$build"
stub_desktop_opener "$work/bin" "$work/opened"
: > "$work/opened"
PATH="$work/bin:$PATH" virtual_x -s "-screen 0 1024x768x24" "$here/achievements_page.sh" --inside-x "$bin" \
  "$work/shot" "$work/opened" > "$work/run.log" 2>&1
status=$?
for name in menu page hover extras saved; do
  [ -s "$work/shot-$name.png" ] && cp "$work/shot-$name.png" "$out/achievements-$name.png"
done
[ -s "$out/achievements-extras.png" ] && mv "$out/achievements-extras.png" "$out/extras.png"
[ -s "$out/achievements-saved.png" ] && mv "$out/achievements-saved.png" "$out/extras-saved.png"

wallpapers="$folder/Wallpapers"
step_done() { grep -q "^step $1 done" "$work/run.log"; }
check "the main menu's Achievements opens the page with its medals and trophy" step_done page
check "pointing at a medal shows its text in the box" step_done hover
check "Escape and the main menu's Extras open the extras screen with the tables" step_done extras
check "a click on a table saves it into the Wallpapers folder as a PNG file" \
  bash -c '[ "$(head -c 4 "$1" | tail -c 3)" = PNG ]' _ "$wallpapers/Quindle_Felt.png"
check "the answer showed after saving" step_done saved
check "saving showed the Wallpapers folder, and so did the folder button" \
  test "$(grep -c -x "$wallpapers" "$work/opened")" -ge 2
check "Escape left the extras and Quit ended the program (exit $status)" test "$status" -eq 0
show_failure_logs >&2
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
