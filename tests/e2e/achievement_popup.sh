#!/usr/bin/env bash
# End-to-end test of the achievement popup: in a free game a player's first undo earns the
# bronze medal of "UNDO_USED", and a small panel with the medal comes down from the top of the
# screen, stays a few seconds and goes again, leaving the table as it was.
#
#   tests/e2e/achievement_popup.sh [BUILD_FOLDER]     (default: build)
#
# Under a virtual X server of 1024 x 768, with "-SHOW_VIDEO 0 -START_VARIANT ... -GAME_NAME ..."
# and a profile that has never undone a move (tutorials off), in a window of that size: Enter
# leaves the title, F8 sends the game's banners away (a press on the table while one shows only
# dismisses it), the ace named in MOVE is dragged onto the first foundation at the search
# tool's window points (tools/tablesolver --points), let go once it follows the mouse, and
# Backspace takes the move back.
#  1. the popup shows: its heading's golden letters and a bronze medal in its picture square;
#  2. it goes again, and the table under it is the dealt table once more.
# Screenshots: BUILD_FOLDER/test-output/e2e/achievement-popup.png and achievement-popup-gone.png
# (the top of the window, down to the popup's lower edge), achievement-popup-held.png (the ace
# held over the foundation, with the foundation's tooltip); with POPUP_KEEP_FRAMES set, every
# recorded picture goes to achievement-popup-frames/ beside them. Every step waits for what it
# checks, never for a fixed time. Needs xvfb-run, xdotool, ffmpeg (x11grab) and ImageMagick.
# Prints "N passed, N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"


VARIANT_PATH=KLASSIKER/KLONDIKE/KLONDIKE_DRAW_ONE
VARIANT_FILE=KlondikeDrawOne
GAME=10
MOVE="PIK ASS > F1"
SIZE=1024x768

# [SECTION] Where the popup is (popup_crop and popup_shown: common.sh)

# popup_gone FILE DEALT: where the popup was, the table is the dealt table again (colours
# within 3 %, a few pixels aside; ImageMagick: a comparison within a fuzz).
popup_gone() {
  local count
  count=$(compare -metric AE -fuzz 3% "$1[$(popup_crop panel)]" "$2[$(popup_crop panel)]" null: 2>&1) || true
  [ "${count%%.*}" -le 20 ] 2>/dev/null
}

# banners_gone FILE X Y: the point, where the help banner and the game's name show over the
# table, shows the felt (green well above red and blue), and the table stands still.
banners_gone() {
  local r g b
  IFS='(),' read -r _ r g b <<< "$(pixels_at "$1" "$2" "$3")"
  [ -n "${b:-}" ] && [ "$g" -gt $((r + 30)) ] && [ "$g" -gt $((b + 20)) ]
}

# The tooltips' paper: cream, its blue clearly below its green (the cards are white).
TOOLTIP_PAPER='r > 0.9 && g > 0.85 && b > 0.6 && b < g - 0.05'

# held_with_tooltip FILE: the ace has left its place, and the foundation's tooltip shows near
# the cursor (more paper than the held card, whose face and glow are partly cream, shows).
held_with_tooltip() {
  card_left "$1" "$shots-dealt.png" "$x1" "$y1" &&
    [ "$(count_pixels "$1" "400x220+$((x2 - 200))+$((y2 - 20))" "$TOOLTIP_PAPER")" -ge 6000 ]
}

# [SECTION] Inside the virtual X server



if [ "${1:-}" = "--inside-x" ]; then
  bin=$2 shots=$3 points=$4
  start_pinned_game "$bin"

  read -r _ _ _ x1 y1 x2 y2 _ <<< "$(awk '$1 == "gesture" && $2 == 1 { print; exit }' "$points")"
  read -r dl dt _ <<< "$(window_rect "$points" I_DRAW)"
  wait_for_table "$shots-dealt.png" "$START_SECONDS" card_dealt_at "$x1" "$y1" $((dl + 6)) $((dt + 6)) ||
    give_up 91 "the game was not dealt"
  # The game's name and then the help banner open each game, and while one shows a press on the
  # table only sends it away: a key each sends both away (F8 does nothing else). The felt
  # between the waste and the first foundation, just above them, lies under both.
  xdotool key --window "$wid" F8 F8
  read -r wx _ <<< "$(numbers "$points" pile WASTE)"
  read -r fx fy <<< "$(numbers "$points" pile F1)"
  wait_for_table "$shots-dealt.png" "$STEP_SECONDS" banners_gone $(((wx + fx) / 2)) $((fy - 46)) ||
    give_up 91 "the banners did not go"
  echo "step dealt done"
  # The drag, let go once the ace follows the mouse and the foundation's tooltip shows.
  mouse_gesture "$x1" "$y1" "$x2" "$y2" "$shots-held.png" held_with_tooltip ||
    give_up 91 "step held: the ace did not follow the mouse, or no tooltip came"
  echo "step held done"
  park_mouse
  table_step moved card_left "$shots-dealt.png" "$x1" "$y1"

  # The popup shows for a few seconds, and one screenshot after another may take longer than
  # that on a loaded machine: the window's top down to the popup's lower edge is recorded at ten
  # pictures a second from before the undo (the whole window's pictures cost the recorder more
  # than a loaded machine leaves it, and it missed the popup), and the pictures are looked at as
  # they come. The popup stands for seconds, so every third picture is enough to find it; a
  # picture whose popup place shows what it showed before the undo is passed over at once, and
  # once the popup went, the newest picture shows it gone: the look keeps up with the recording
  # however slow the machine is.
  panel=$(popup_crop panel)
  IFS='x+' read -r _ ph _ py <<< "$panel"
  start_live_recording "$shots" $((2 * STEP_SECONDS)) "${WIDTH}x$((py + ph + 1))+0+0" ||
    give_up 92 "the window could not be recorded"
  xdotool key --window "$wid" BackSpace
  before=$(printf '%s-rec-%04d.png' "$shots" 1)
  next=1 shown="" settle="" gone=""
  while [ -z "$gone" ]; do
    # The pictures are numbered from 1; all but the newest are complete.
    complete=$(($(ls "$shots"-rec-*.png 2>/dev/null | wc -l) - 1))
    if [ "$next" -gt "$complete" ]; then
      kill -0 "$recorder" 2>/dev/null || break
      sleep 0.1
      continue
    fi
    frame=$(printf '%s-rec-%04d.png' "$shots" "$next")
    if [ -z "$shown" ]; then
      next=$((next + 3))
      same_crop "$frame" "$before" "$panel" && continue
      popup_shown "$frame" || continue
      cp "$frame" "$shots-popup.png"
      shown=$frame settle=$((next + 7)) next=$settle
      echo "step popup done"
      continue
    fi
    # The newest picture next, and never one twice.
    next=$((complete > next ? complete : next + 1))
    if [ -n "$settle" ]; then
      # The picture kept is the popup a second after it came, standing in its place.
      popup_shown "$frame" && cp "$frame" "$shots-popup.png"
      settle=""
    elif popup_gone "$frame" "$shots-dealt.png"; then
      gone=$frame && cp "$frame" "$shots-gone.png" && echo "step gone done"
    fi
  done
  kill "$recorder" 2>/dev/null; wait "$recorder" 2>/dev/null
  [ -n "$shown" ] || give_up 92 "step popup: no popup came"
  [ -n "$gone" ] || give_up 93 "step gone: the popup did not go, or the table under it changed"
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  exit 0
fi

# [SECTION] Outside the X server

prepare_run "${1:-build}"
cd "$build"
find_solver
export KEEP_PROFILE=1

echo "$MOVE" | "$solver" "$VARIANT_FILE" --points "$SIZE" --first "$GAME" > "$work/points.txt" 2> "$work/points.err"
check "the search tool lays game $GAME out and plays \"$MOVE\"" grep -q '^gesture 1 ' "$work/points.txt"

# A profile that has never undone a move and sees no tutorial strips, and a window of the
# screen's size.
seed_window_config "$SIZE"
sed 's/<TUTORIAL SHOW="1">/<TUTORIAL SHOW="0">/' "$here/../data/profiles/two_profiles.prf" > "$profile"

virtual_x -s "-screen 0 ${SIZE}x24" "$here/achievement_popup.sh" --inside-x "$bin" "$work/run" "$work/points.txt" \
  > "$work/run.log" 2>&1
status=$?
check "1. the first undo shows the achievement popup with its bronze medal" \
  grep -q "step popup done" "$work/run.log"
check "2. the popup goes again and leaves the table as it was (got $status)" test "$status" -eq 0

[ -s "$work/run-popup.png" ] && cp "$work/run-popup.png" "$out/achievement-popup.png"
[ -s "$work/run-gone.png" ] && cp "$work/run-gone.png" "$out/achievement-popup-gone.png"
[ -s "$work/run-held.png" ] && cp "$work/run-held.png" "$out/achievement-popup-held.png"
[ -n "${POPUP_KEEP_FRAMES:-}" ] && mkdir -p "$out/achievement-popup-frames" && cp "$work"/run-rec-*.png "$out/achievement-popup-frames/"
show_failure_logs "$work/points.err"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
