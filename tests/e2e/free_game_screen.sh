#!/usr/bin/env bash
# End-to-end test of the free-game screen, driven by clicks and keys as a player drives it.
#
#   tests/e2e/free_game_screen.sh [BUILD_FOLDER]     (default: build)
#
# The program starts under a virtual X server (xvfb-run -a) of 1024 x 768, in a window of that
# size, with "-SHOW_VIDEO 0" and a profile file whose profile is active. Enter leaves the title,
# the main menu's tutorial is clicked through, then:
#  1. a click on "Free Game" opens the free-game screen: the first category, its first game
#     (Klondike) and that game's first variant are chosen, the variants' row shows under the
#     picture;
#  2. a click on the second game (Yukon, one variant) hides the variants' row;
#  3. a click on the second category (Spider and Scorpion) shows the variants' row again;
#  4. Escape to the main menu, the options' next card set and background, and back: the
#     preview shows the chosen variant in the new card set on the new background;
#  5. typed digits replace the game number's own text;
#  6. Enter starts the chosen game: the table screen covers the table green the menus leave;
#  7. Escape opens the pause menu; its quit key (Q) asks first, and Enter (save and quit) ends
#     the program with exit code 0.
# Screenshots go to BUILD_FOLDER/test-output/e2e/free-game-*.png. Every step waits for what it
# checks (a pixel, a picture standing still), never for a fixed time. Needs xvfb-run, xdotool
# and ImageMagick. Prints "N passed, N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

# (FREE_GAME_SIZE=1280x800 takes the screenshots at another window size.)
SIZE=${FREE_GAME_SIZE:-1024x768}

# [SECTION] Where things are (data/GUI/FreiesSpiel.gui)

# The screen's dialog: 0.92 of the height high, 1.3 times that wide, centred. dialog_x and
# dialog_y turn fractions of the dialog into window pixels.
dialog_x() { awk -v w="$WIDTH" -v h="$HEIGHT" -v f="$1" 'BEGIN { printf "%d", w / 2 + (f - 0.5) * 1.196 * h }'; }
dialog_y() { awk -v h="$HEIGHT" -v f="$1" 'BEGIN { printf "%d", 0.04 * h + f * 0.92 * h }'; }

# The main menu's free-game button: centred, 0.1867 of the window's height down.
FREE_GAME_BUTTON_Y=1867
# Inside the dialog: the second category button, the second game button, the first variant
# button and the game number.
SECOND_CATEGORY="0.385 0.15"
SECOND_GAME="0.19 0.3348"
FIRST_VARIANT="0.473 0.7275"
SEED_FIELD="0.79 0.8225"
# The middle of the variant's picture (FG_Preview), whichever of its two sizes it has.
PREVIEW_MIDDLE="0.45 0.3 0.3 0.2"

# at "FX FY": the window pixels "X Y" of a point of the dialog.
at() { set -- $1; echo "$(dialog_x "$1") $(dialog_y "$2")"; }

# [SECTION] What the window shows

# preview_crop: the crop geometry (WxH+X+Y) of the middle of the variant's picture.
preview_crop() {
  set -- $PREVIEW_MIDDLE
  local x y
  read -r x y <<< "$(at "$1 $2")"
  echo "$(awk -v h="$HEIGHT" -v f="$3" 'BEGIN { printf "%d", f * 1.196 * h }')x$(awk -v h="$HEIGHT" -v f="$4" \
    'BEGIN { printf "%d", f * 0.92 * h }')+$x+$y"
}

# preview_changed FILE BEFORE: the free-game screen shows, its picture differs from BEFORE's.
preview_changed() { free_game_shown "$1" && ! same_crop "$1" "$2" "$(preview_crop)"; }

# free_game_shown FILE: the screen's dialog, as wide as the options'.
free_game_shown() { options_shown "$1"; }

# typed FILE BEFORE: the game number's field differs from BEFORE.
typed() {
  local crop
  crop=$(awk -v h="$HEIGHT" -v x="$sx" -v y="$sy" \
    'BEGIN { w = 0.28 * 1.196 * h; t = 0.05 * h; printf "%dx%d+%d+%d", w, t, x - w / 2, y - t / 2 }')
  ! same_crop "$1" "$2" "$crop"
}

# table_shown FILE: beside the dialog's place the table's background picture covers the table
# green of the menus.
table_shown() { probe "$1" picture $((WIDTH / 50)) $((HEIGHT / 2)); }

# [SECTION] Inside the virtual X server

if [ "${1:-}" = "--inside-x" ]; then
  bin=$2 shots=$3
  start_program "$bin" -SHOW_VIDEO 0
  wait_for_screen "$shots-title.png" "$START_SECONDS" loading_screen_shown || give_up 91 "the title screen did not show"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  xdotool windowfocus --sync "$wid" 2>/dev/null
  xdotool mousemove --window "$wid" 2 2
  xdotool key --window "$wid" Return
  wait_for_main_menu "$shots-main.png" || give_up 91 "the main menu did not show"

  # 1. The free-game screen with Klondike's two variants.
  click_at $((WIDTH / 2)) $((HEIGHT * FREE_GAME_BUTTON_Y / 10000))
  step screen free_game_shown
  read -r vx vy <<< "$(at "$FIRST_VARIANT")"

  # 2. Yukon: no variants' row.
  read -r x y <<< "$(at "$SECOND_GAME")"
  click_at "$x" "$y"
  step one-variant differs_at "$shots-screen.png" "$vx" "$vy"

  # 3. The second category: its first game has three variants.
  read -r x y <<< "$(at "$SECOND_CATEGORY")"
  click_at "$x" "$y"
  step category differs_at "$shots-one-variant.png" "$vx" "$vy"

  # 4. Another card set and background in the options: the picture follows.
  xdotool key --window "$wid" Escape
  step back main_menu_shown
  open_options options
  change_looks "$shots-options.png"
  xdotool key --window "$wid" Escape
  step back-again main_menu_shown
  click_at $((WIDTH / 2)) $((HEIGHT * FREE_GAME_BUTTON_Y / 10000))
  step new-looks preview_changed "$shots-category.png"

  # 5. Digits replace the game number's own text.
  cp "$shots-new-looks.png" "$shots-before-typing.png"
  read -r sx sy <<< "$(at "$SEED_FIELD")"
  xdotool key --window "$wid" 4 2
  typing_step typed typed "$shots-before-typing.png"

  # 6. Enter starts the game.
  xdotool key --window "$wid" Return
  table_step table table_shown

  # 7. Pause, then quit.
  xdotool key --window "$wid" Escape
  table_step paused differs_at "$shots-table.png" $((WIDTH / 2)) $((HEIGHT / 2))
  xdotool key --window "$wid" q
  answer_pause_question quit "$shots-paused.png"
  finish_program "the pause menu's quit key, answered, did not end the program"
fi

prepare_run "${1:-build}"
cd "$build"
folder="$XDG_DATA_HOME/quindle"
out="$build/test-output/e2e"
mkdir -p "$out" "$folder"

# The profile file with its active profile, and a window of the virtual screen's size.
copy_profile_file "$here/../data/profiles/two_profiles.prf" "$folder/profile.prf"
printf '%s\n' "<MyEngineParams><ENGINE_PARAMS><D3DINITPARAMS><WINDOW SIZE_X=\"${SIZE%x*}\" SIZE_Y=\"${SIZE#*x}\"/>" \
  "<DISP_MODE RES_X=\"${SIZE%x*}\" RES_Y=\"${SIZE#*x}\"/><PRESENTER_PARAMS FULLSCREEN=\"0\"/>" \
  '</D3DINITPARAMS></ENGINE_PARAMS></MyEngineParams>' > "$folder/config.cfg"

virtual_x -s "-screen 0 ${SIZE}x24" "$here/free_game_screen.sh" --inside-x "$bin" "$work/free-game" > "$work/run.log" 2>&1
status=$?
check "the free-game screen chooses, takes a game number and starts; the pause menu's quit key, answered, ends with exit code 0 (got $status)" \
  test "$status" -eq 0
for done_step in screen one-variant category looks new-looks typed table paused; do
  check "... $done_step" grep -q "step $done_step done" "$work/run.log"
done
for name in screen one-variant category options looks new-looks typed table; do
  [ -s "$work/free-game-$name.png" ] && cp "$work/free-game-$name.png" "$out/"
done

if [ "$failed" -ne 0 ]; then
  echo "--- run:"; cat "$work/run.log" 2>/dev/null
  echo "--- program log:"; find "$XDG_DATA_HOME" -name logfile.log -exec tail -n 40 {} + 2>/dev/null
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
