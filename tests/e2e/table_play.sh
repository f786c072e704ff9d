#!/usr/bin/env bash
# End-to-end test of the table screen: a pinned game of Klondike (draw one) played with the
# mouse and the keys, as a player plays it.
#
#   tests/e2e/table_play.sh [BUILD_FOLDER]     (default: build)
#
# The program starts under a virtual X server (xvfb-run -a) of 1024 x 768, in a window of that
# size (a seeded config.cfg: the window may be resized) with "-SHOW_VIDEO 0 -START_VARIANT KLASSIKER/KLONDIKE/KLONDIKE_DRAW_ONE -GAME_NAME
# 1" and a profile file whose profile is active; Enter leaves the title and the game is dealt.
# Where the piles, cards and buttons are comes from the search tool's window points
# (tools/tablesolver --points), which lays the same game out as the game does for the window's
# size. Then:
#  1. the dealt table shows a card at every pile;
#  2. the seven of clubs, dragged from T3 onto the eight of hearts on T5, lands there;
#  3. the undo button takes the move back (the table is as dealt);
#  4. the hint key (H) shows a hint once the hint button's bar is full (ten seconds of play)
#     and the undo's achievement popup has gone, and the bar empties;
#  5. quick save answers with its dialog; after the same move again, quick load (with its
#     dialog) brings the dealt table back;
#  6. Escape opens the pause menu (its dialog over a darkened screen) and Escape closes it;
#  7. a window resized to 960 x 600 lays the table out again for its new size;
#  8. while a second X client has the focus, the game shows its pause overlay; it goes when the
#     game has the focus again;
#  9. the pause menu's quit button ("P_ExitAsk") asks first; the question's "P_QUIT" ends the
#     program with exit code 0.
# Screenshots go to BUILD_FOLDER/test-output/e2e/table-*.png. Every step waits for what it
# checks (a pixel, a picture standing still), never for a fixed time. Needs xvfb-run, xdotool,
# xmessage and ImageMagick. Prints "N passed, N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

# The pinned game, its first move and the window sizes.
VARIANT_PATH=KLASSIKER/KLONDIKE/KLONDIKE_DRAW_ONE
VARIANT_FILE=KlondikeDrawOne
GAME=1
MOVE="KREUZ 7 > T5"
SIZE=1024x768
RESIZED=960x600

# [SECTION] The window points (tools/tablesolver --points)

# gesture POINTS N: "X1 Y1 X2 Y2" of the first gesture of action N.
gesture() { awk -v n="$2" '$1 == "gesture" && $2 == n { print $4, $5, $6, $7; exit }' "$1"; }

# [SECTION] What the window shows

# crop_draw FILE POINTS OUT: the table's drawing window cut out of the screenshot.
crop_draw() {
  local l t r b
  read -r l t r b <<< "$(numbers "$2" window I_DRAW)"
  wingrab crop "$1" "$((r - l))x$((b - t))+$l+$t" "$3" 2>/dev/null
}

# near_picture A B: the two pictures differ in at most a few hundred pixels (card shadows and
# sparkles may still fade), with colour differences of a few per cent forgiven (ImageMagick:
# a comparison within a fuzz).
near_picture() {
  local differing
  differing=$(compare -metric AE -fuzz 6% "$1" "$2" null: 2>&1) || true
  [ "${differing%%.*}" -le 400 ] 2>/dev/null
}

# channel_distance A B: the largest channel difference of two "srgb(r,g,b)" colours.
channel_distance() {
  local ar ag ab br bg bb
  IFS='(),' read -r _ ar ag ab <<< "$1"
  IFS='(),' read -r _ br bg bb <<< "$2"
  awk -v a="$ar" -v b="$br" -v c="$ag" -v d="$bg" -v e="$ab" -v f="$bb" 'BEGIN {
    m = a - b; if (m < 0) m = -m; x = c - d; if (x < 0) x = -x; if (x > m) m = x
    x = e - f; if (x < 0) x = -x; if (x > m) m = x; print m }'
}

# The piles that hold cards as dealt and after the move.
CARD_PILES="STOCK T1 T2 T3 T4 T5 T6 T7"

# not_table COLOUR TABLE: the colour is not the table's: far from the table's colour (sampled on
# the empty table), or, on a green felt, not green above all (the grey edge of a pip is near
# the dark felt in its brightness, but not in its hue).
not_table() {
  [ "$(channel_distance "$1" "$2")" -gt 60 ] && return 0
  local r g b tr tg tb
  IFS='(),' read -r _ r g b <<< "$1"
  IFS='(),' read -r _ tr tg tb <<< "$2"
  [ "$tg" -gt $((tr + 20)) ] && [ "$tg" -gt $((tb + 10)) ] && ! { [ "$g" -gt $((r + 20)) ] && [ "$g" -gt $((b + 10)) ]; }
}

# cards_at FILE POINTS KIND: the point of every pile of CARD_PILES, as dealt (KIND "pile") or
# after the move ("end"), shows something else than the empty table, which is sampled just
# inside the drawing window's top left corner.
cards_at() {
  local l t r b table coords=() name x y colours i=0
  read -r l t r b <<< "$(numbers "$2" window I_DRAW)"
  table=$(pixels_at "$1" $((l + 6)) $((t + 6)))
  for name in $CARD_PILES; do
    read -r x y <<< "$(numbers "$2" "$3" "$name")"
    [ -n "${y:-}" ] || return 1
    coords+=("$x" "$y")
  done
  while read -r colours; do
    not_table "$colours" "$table" || return 1
    i=$((i + 1))
  done < <(pixels_at "$1" "${coords[@]}")
  [ "$i" -eq $((${#coords[@]} / 2)) ]
}

# table_as FILE POINTS PICTURE: the drawing window looks like PICTURE (a crop of it).
table_as() { crop_draw "$1" "$2" "$1.draw.png" && near_picture "$1.draw.png" "$3"; }

# table_changed FILE POINTS PICTURE: the drawing window no longer looks like PICTURE.
table_changed() { crop_draw "$1" "$2" "$1.draw.png" && ! near_picture "$1.draw.png" "$3"; }

# darker_at FILE BEFORE X Y: the pixel at X Y has lost at least a quarter of its brightness
# since BEFORE (a veil or the pause overlay lies over it).
darker_at() {
  local now was
  now=$(pixels_at "$1" "$3" "$4") was=$(pixels_at "$2" "$3" "$4")
  IFS='(),' read -r _ nr ng nb <<< "$now"
  IFS='(),' read -r _ wr wg wb <<< "$was"
  [ -n "${wb:-}" ] && [ $((4 * (nr + ng + nb))) -le $((3 * (wr + wg + wb))) ] && [ $((wr + wg + wb)) -gt 20 ]
}

# dialog_over FILE BEFORE POINTS DIALOG: the dialog's middle differs from BEFORE and the table
# beside it is darkened.
dialog_over() {
  local x y l t r b
  read -r x y <<< "$(window_middle "$3" "$4")"
  read -r l t r b <<< "$(numbers "$3" window I_DRAW)"
  [ -n "${y:-}" ] && [ "$(pixels_at "$1" "$x" "$y")" != "$(pixels_at "$2" "$x" "$y")" ] &&
    darker_at "$1" "$2" $((l + 6)) $((t + 6))
}

# hint_ready FILE POINTS: the hint button is full: its face, left of the bulb's glow near its top,
# is the green of a ready button, no longer the grey of a recharging one.
hint_ready() {
  local x y l t r b colour
  read -r l t r b <<< "$(numbers "$2" window I_TIPP)"
  x=$((l + (r - l) * 16 / 100)) y=$((t + (b - t) * 22 / 100))
  colour=$(pixels_at "$1" "$x" "$y")
  IFS='(),' read -r _ cr cg cb <<< "$colour"
  [ -n "${cb:-}" ] && [ "$cg" -gt $((cr + 25)) ]
}
hint_recharging() { ! hint_ready "$@"; }

# hint_ready_on_table FILE POINTS PICTURE: the hint button is full and the drawing window looks
# like PICTURE: the popup of the achievement the undo brings has gone, so that the next change
# of the table is the hint's.
hint_ready_on_table() { hint_ready "$1" "$2" && table_as "$1" "$2" "$3"; }

# [SECTION] Inside the virtual X server

# step NAME SECONDS TEST [ARGS...]: waits until the window below the top bar (whose clock counts
# on) stands still and TEST holds; the screenshot stays as $shots-NAME.png. Gives up with 91 when it does not come.
step() {
  local name=$1 seconds=$2
  shift 2
  wait_for_table "$shots-$name.png" "$seconds" "$@" || give_up 91 "step $name: the screen did not come"
  echo "step $name done"
}

# drag POINTS N: action N's drag at the tool's points (mouse_gesture); the release waits until
# the card is held (its pile shows what lay under it).
drag() {
  local x1 y1 x2 y2
  read -r x1 y1 x2 y2 <<< "$(gesture "$1" "$2")"
  window_shot "$shots-drag-before.png"
  mouse_gesture "$x1" "$y1" "$x2" "$y2" "$shots-drag-held.png" differs_at "$shots-drag-before.png" "$x1" "$y1" ||
    give_up 92 "the dragged card did not follow the mouse"
  park_mouse
}

if [ "${1:-}" = "--inside-x" ]; then
  bin=$2 shots=$3 points=$4 resized_points=$5
  start_program "$bin" -SHOW_VIDEO 0 -START_VARIANT "$VARIANT_PATH" -GAME_NAME "$GAME"
  wait_for_screen "$shots-title.png" "$START_SECONDS" loading_screen_shown ||
    give_up 90 "the title screen did not show"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  echo "window ${WIDTH}x${HEIGHT}"
  xdotool windowfocus --sync "$wid" 2>/dev/null
  xdotool key --window "$wid" Return
  park_mouse

  # 1. The dealt table.
  step dealt "$START_SECONDS" cards_at "$points" pile
  dismiss_help_banner "$shots-dealt.png" "$shots-dealt-clear.png"
  crop_draw "$shots-dealt-clear.png" "$points" "$shots-dealt-table.png"

  # 2. The drag lands: T5's new top card (the seven) shows where the tool says.
  drag "$points" 1
  step moved "$STEP_SECONDS" cards_at "$points" end
  crop_draw "$shots-moved.png" "$points" "$shots-moved-table.png"
  near_picture "$shots-moved-table.png" "$shots-dealt-table.png" && give_up 92 "the drag changed nothing"

  # 3. The undo button takes it back.
  click_window "$points" I_Undo_Step
  step undone "$STEP_SECONDS" table_as "$points" "$shots-dealt-table.png"

  # 4. The hint key, once the bar is full.
  step hint-ready "$STEP_SECONDS" hint_ready_on_table "$points" "$shots-dealt-table.png"
  xdotool key --window "$wid" h
  wait_until "$shots-hinted.png" "$STEP_SECONDS" table_changed "$points" "$shots-dealt-table.png" ||
    give_up 93 "the hint key showed no hint"
  echo "step hinted done"
  # The bar empties with the hint and fills again in ten seconds of table time. The hint's frame
  # shows its areas one after another, so the screenshot of the lifted card may still show the
  # full bar: then a later one, soon (the bar cannot fill again faster than the clock runs).
  hint_recharging "$shots-hinted.png" "$points" ||
    wait_until "$shots-hint-emptied.png" 5 hint_recharging "$points" ||
    give_up 93 "the hint button's bar did not empty"
  echo "step hint-recharging done"
  step hint-over "$STEP_SECONDS" table_as "$points" "$shots-dealt-table.png"

  # 5. Quick save, the move, quick load.
  window_shot "$shots-before-save.png"
  click_window "$points" I_Save
  step saved "$STEP_SECONDS" dialog_over "$shots-before-save.png" "$points" GS_Dialog
  xdotool key --window "$wid" Return
  step after-save "$STEP_SECONDS" table_as "$points" "$shots-dealt-table.png"
  drag "$points" 1
  step moved-again "$STEP_SECONDS" table_as "$points" "$shots-moved-table.png"
  window_shot "$shots-before-load.png"
  click_window "$points" I_Load
  step loaded "$STEP_SECONDS" dialog_over "$shots-before-load.png" "$points" GL_Dialog
  xdotool key --window "$wid" Return
  step after-load "$STEP_SECONDS" table_as "$points" "$shots-dealt-table.png"

  # 6. The pause menu and back.
  window_shot "$shots-before-pause.png"
  xdotool key --window "$wid" Escape
  step paused "$STEP_SECONDS" dialog_over "$shots-before-pause.png" "$points" P_Dialog
  xdotool key --window "$wid" Escape
  step resumed "$STEP_SECONDS" table_as "$points" "$shots-dealt-table.png"

  # 7. A resized window: the table is laid out for its new size.
  xdotool windowsize --sync "$wid" "${RESIZED%x*}" "${RESIZED#*x}"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  step resized "$STEP_SECONDS" cards_at "$resized_points" pile
  crop_draw "$shots-resized.png" "$resized_points" "$shots-resized-table.png"

  # 8. Another X client takes the focus: the pause overlay; the focus back: the table.
  xmessage -geometry 200x60+10+10 "another window" &
  other_pid=$!
  other=$(timeout "$STEP_SECONDS" xdotool search --sync --onlyvisible --class Xmessage 2>/dev/null | head -n 1)
  [ -n "$other" ] || { kill "$other_pid" 2>/dev/null; give_up 94 "the second window did not appear"; }
  xdotool windowfocus --sync "$other" 2>/dev/null
  read -r cx cy <<< "$(window_middle "$resized_points" I_DRAW)"
  step unfocused "$STEP_SECONDS" darker_at "$shots-resized.png" "$cx" "$cy"
  kill "$other_pid" 2>/dev/null; wait "$other_pid" 2>/dev/null
  xdotool windowfocus --sync "$wid" 2>/dev/null
  step focused "$STEP_SECONDS" table_as "$resized_points" "$shots-resized-table.png"

  # 9. Quit from the pause menu: it asks first, over the pause menu; quitting without saving
  # ends the program.
  xdotool key --window "$wid" Escape
  step quit-menu "$STEP_SECONDS" dialog_over "$shots-focused.png" "$resized_points" P_Dialog
  click_window "$resized_points" P_ExitAsk
  # The question's dialog is wider than the pause menu's: its left edge lies over the veiled table.
  read -r l t r b <<< "$(numbers "$resized_points" window P_QuitQuestion_Dialog)"
  step quit-question "$STEP_SECONDS" differs_at "$shots-quit-menu.png" $((l + (r - l) * 4 / 100)) $(((t + b) / 2))
  click_window "$resized_points" P_QUIT
  finish_program "the quit question's quit button did not end the program"
fi

prepare_run "${1:-build}"
cd "$build"
mkdir -p "$folder"
find_solver

# The profile file with its active profile, and a window (the display offers one mode, the
# virtual screen's size).
export KEEP_PROFILE=1
copy_profile_file "$here/../data/profiles/two_profiles.prf" "$folder/profile.prf"
seed_window_config "$SIZE"

# The window points of the move at both sizes.
for size in "$SIZE" "$RESIZED"; do
  echo "$MOVE" | "$solver" "$VARIANT_FILE" --points "$size" --first "$GAME" > "$work/points-$size.txt" 2> "$work/points-$size.err"
  check "the search tool lays game $GAME out for $size" test -s "$work/points-$size.txt"
done

virtual_x -s "-screen 0 ${SIZE}x24" "$here/table_play.sh" --inside-x "$bin" "$work/table" \
  "$work/points-$SIZE.txt" "$work/points-$RESIZED.txt" > "$work/run.log" 2>&1
status=$?
check "the table is played by mouse and keys and the pause menu's Quit, asked, ends with exit code 0 (got $status)" \
  test "$status" -eq 0
for done_step in dealt moved undone hint-ready hinted hint-recharging saved after-save moved-again loaded after-load \
  paused resumed resized unfocused focused quit-menu quit-question; do
  check "... $done_step" grep -q "step $done_step done" "$work/run.log"
done
for shot in "$work"/table-*.png; do
  [ -s "$shot" ] && case $shot in *.draw.png | *.previous.png | *.below.png | *.below-before.png | *-table.png) ;; *) cp "$shot" "$out/" ;; esac
done

show_failure_logs "$work"/points-*.err
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
