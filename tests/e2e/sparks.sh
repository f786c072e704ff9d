#!/usr/bin/env bash
# End-to-end test of the sparks on the card table: in a free game a card dropped on a
# foundation sends out a short burst of sparks around it; with the particle amount at 0 it
# sends none.
#
#   tests/e2e/sparks.sh [BUILD_FOLDER]     (default: build)
#
# A pinned game (VARIANT, game GAME) is started twice under a virtual X server of 1024 x 768
# with "-SHOW_VIDEO 0 -START_VARIANT ... -GAME_NAME ...", in a window of that size: once with
# the particle amount of the game's settings ("PARTIKEL_SPAWN_MULT" of the "SOLITAIRE" node in
# config.cfg) at 1, once at 0. Each time, Enter leaves the title, and the ace named in MOVE is
# dragged onto the first foundation at the search tool's window points (tools/tablesolver
# --points); the area around the foundation (its card left out, and not reaching the columns
# below, where a turned card may still be turning) is recorded from before the card is let go
# until the card has landed (its column turns up the next card) and the table stands still
# again, and compared:
#  1. with the amount at 1, the screenshots after the drop light up many pixels there that are
#     dark on the still table of the run with the amount at 0: the sparks (counted over all the
#     shots together, so that a slow machine that shows the burst in one or two frames only
#     still counts every spark it drew);
#  2. the still table afterwards is the same there as with the amount at 0: the sparks have
#     gone and left nothing behind;
#  3. with the amount at 0, no screenshot after the drop differs there from its still table.
# Screenshots: BUILD_FOLDER/test-output/e2e/sparks-burst.png (the recorded area with the most
# sparks), sparks-after.png, sparks-none-burst.png (the amount at 0, right after the drop) and
# sparks-none-after.png; with SPARKS_KEEP_FRAMES set, every recorded picture goes to
# sparks-frames/ beside them. Every step waits for what it checks, never for a fixed time. Needs
# xvfb-run, xdotool, ffmpeg (x11grab) and ImageMagick. Prints "N passed, N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

# The most the window is recorded around the drop: the recording ends once the table stands
# still after the drop (the burst is over within a second of table time, but a loaded machine
# may take long to start the recording and to draw the drop).
RECORD_SECONDS=$((2 * STEP_SECONDS))

# The pinned game and the move: an ace on the left of the table, far from the first
# foundation, so that the card turned up in its column lies outside the compared area.
VARIANT_PATH=KLASSIKER/KLONDIKE/KLONDIKE_DRAW_ONE
VARIANT_FILE=KlondikeDrawOne
GAME=10
MOVE="PIK ASS > F1"
FOUNDATION=F1
SIZE=1024x768

# Differing pixels (colours at least 20 % apart) in the compared area: at least this many show
# sparks, at most the other count is noise (the edge of a card glides into place). A burst
# lights some 300 pixels a frame here; a loaded two-core machine caught it in one frame with 149.
SPARK_PIXELS=80
NOISE_PIXELS=20

# [SECTION] The window points

# point_of POINTS KIND NAME: "X Y" of the line "KIND NAME X Y" ("pile", "end") of a points file.
point_of() { awk -v k="$2" -v n="$3" '$1 == k && $2 == n { print $3, $4; exit }' "$1"; }

# area_of POINTS: the compared area around the foundation after the move, and the foundation's
# card in it, as "W H X Y CL CT CR CB" (the card's rectangle relative to the area). A card is
# as wide as the foundations lie apart, less the gap between them (they are 1.15 widths apart),
# and 1.45 times as high as wide. The area reaches 1.6 widths to either side, from the top of
# the drawing window to 0.8 heights below the card's middle (the columns start 0.85 below it).
area_of() {
  local fx fy gx gy l t r b
  read -r fx fy <<< "$(point_of "$1" end "$FOUNDATION")"
  read -r gx gy <<< "$(point_of "$1" pile F2)"
  read -r l t r b <<< "$(awk '$1 == "window" && $2 == "I_DRAW" { print $3, $4, $5, $6; exit }' "$1")"
  [ -n "${gy:-}" ] && [ -n "${b:-}" ] || return 1
  awk -v fx="$fx" -v fy="$fy" -v gx="$gx" -v top="$t" 'BEGIN {
    w = (gx - fx) / 1.15; h = w * 1.45
    x = int(fx - 1.6 * w); y = top + 2; right = int(fx + 1.6 * w); bottom = int(fy + 0.8 * h)
    cl = int(fx - 0.6 * w) - x; cr = int(fx + 0.6 * w) - x; ct = int(fy - 0.6 * h) - y; cb = int(fy + 0.6 * h) - y
    if (ct < 0) ct = 0
    print right - x, bottom - y, x, y, cl, ct, cr, cb }'
}

# masked SHOT AREA OUT: the area cut out of the screenshot with the foundation's card blacked out
# (ImageMagick, as the two below: drawing, a comparison within a fuzz, a difference of pictures).
masked() {
  local w h x y cl ct cr cb
  read -r w h x y cl ct cr cb <<< "$2"
  convert "$1" -crop "${w}x${h}+${x}+${y}" +repage -fill black -draw "rectangle $cl,$ct $cr,$cb" "$3" 2>/dev/null
}

# differing A B: the number of pixels in which two masked areas differ.
differing() {
  local count
  count=$(compare -metric AE -fuzz 20% "$1" "$2" null: 2>&1) || true
  echo "${count%%.*}"
}

# brighter A B: the number of pixels of masked area A that are brighter than in B by a sixth or
# more: sparks light the felt up, where a held card's shadow only darkens it.
brighter() {
  local count
  count=$(convert "$1" "$2" -compose minus_src -composite -colorspace gray -threshold 16% \
    -format '%[fx:int(mean*w*h+0.5)]' info: 2>/dev/null)
  echo "${count:-0}"
}

# add_lit A B SUM: adds the pixels of masked area A that are brighter than in B (as `brighter`
# counts them) to the picture SUM of every such pixel so far (made on the first call).
add_lit() {
  convert "$1" "$2" -compose minus_src -composite -colorspace gray -threshold 16% "$3.new" 2>/dev/null || return
  if [ -f "$3" ]; then
    convert "$3" "$3.new" -compose lighten -composite "$3" 2>/dev/null
  else
    mv "$3.new" "$3"
  fi
  rm -f "$3.new"
}

# lit_count SUM: the number of lit pixels of a picture made by add_lit.
lit_count() {
  local count
  count=$(convert "$1" -format '%[fx:int(mean*w*h+0.5)]' info: 2>/dev/null)
  echo "${count:-0}"
}

# landed FILE HELD: the ace has landed: its column turned up the next card, so the ace's old
# place shows something else than while it was held.
landed() { differs_at "$1" "$2" "$x1" "$y1"; }

# [SECTION] Inside the virtual X server



if [ "${1:-}" = "--inside-x" ]; then
  bin=$2 shots=$3 points=$4
  start_pinned_game "$bin"

  read -r _ _ _ x1 y1 x2 y2 _ <<< "$(awk '$1 == "gesture" && $2 == 1 { print; exit }' "$points")"
  read -r dl dt _ <<< "$(awk '$1 == "window" && $2 == "I_DRAW" { print $3, $4; exit }' "$points")"
  wait_for_table "$shots-dealt.png" "$START_SECONDS" card_dealt_at "$x1" "$y1" $((dl + 6)) $((dt + 6)) ||
    give_up 91 "the game was not dealt"
  dismiss_help_banner "$shots-dealt.png" "$shots-dealt-clear.png"
  cp "$shots-dealt-clear.png" "$shots-dealt.png"
  echo "step dealt done"

  # The drag: pressed on the ace, moved by way of the middle, let go on the foundation once the
  # card follows the mouse.
  xdotool mousemove --window "$wid" "$x1" "$y1" mousedown 1
  xdotool mousemove --window "$wid" $(((x1 + x2) / 2)) $(((y1 + y2) / 2))
  xdotool mousemove --window "$wid" "$x2" "$y2"
  wait_until "$shots-held.png" "$STEP_SECONDS" card_left "$shots-dealt.png" "$x1" "$y1" ||
    give_up 92 "the ace did not follow the mouse"
  # A recording of the compared area at ten pictures a second (one screenshot after another
  # would take too long on a loaded machine, and the whole window's pictures cost the recorder
  # more than a loaded machine leaves it: it then grabbed a picture a second and missed the
  # burst), started before the card is let go and ended once the card has landed and the table
  # stands still again, however long the machine takes.
  read -r aw ah ax ay _ <<< "$(area_of "$points")"
  start_live_recording "$shots-burst" "$RECORD_SECONDS" "${aw}x$ah+$ax+$ay" ||
    give_up 93 "the window could not be recorded"
  xdotool mouseup 1 mousemove --window "$wid" 2 $((HEIGHT - 3))
  wait_until "$shots-landed.png" "$STEP_SECONDS" landed "$shots-held.png" || give_up 93 "the ace did not land"
  wait_for_table "$shots-after.png" "$STEP_SECONDS" true || give_up 93 "the table did not stand still"
  kill "$recorder" 2>/dev/null; wait "$recorder" 2>/dev/null
  echo "step burst done ($(ls "$shots"-burst-*.png | wc -l) pictures)"
  echo "step after done"
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  exit 0
fi

prepare_run "${1:-build}"
cd "$build"
find_solver

# The profile file with its active profile, and the settings: a window of the screen's size, the
# particle amount, and no tooltips (the foundation's tooltip at the cursor would light up the
# pixels around it while the card is dropped).
export KEEP_PROFILE=1
settings() {
  printf '%s\n' "<MyEngineParams><API_PARAMS><SOLITAIRE PARTIKEL_SPAWN_MULT=\"$1\" TOOLTIP_TYPE=\"2\"/></API_PARAMS>" \
    "<ENGINE_PARAMS><D3DINITPARAMS><WINDOW SIZE_X=\"${SIZE%x*}\" SIZE_Y=\"${SIZE#*x}\"/>" \
    "<DISP_MODE RES_X=\"${SIZE%x*}\" RES_Y=\"${SIZE#*x}\"/><PRESENTER_PARAMS FULLSCREEN=\"0\"/>" \
    '</D3DINITPARAMS></ENGINE_PARAMS></MyEngineParams>' > "$folder/config.cfg"
}

echo "$MOVE" | "$solver" "$VARIANT_FILE" --points "$SIZE" --first "$GAME" > "$work/points.txt" 2> "$work/points.err"
check "the search tool lays game $GAME out and plays \"$MOVE\"" grep -q '^gesture 1 ' "$work/points.txt"
area=$(area_of "$work/points.txt")
check "the foundation's area is found" test -n "$area"

# The two runs: the amount at 0 first, whose still table the sparks are compared with.
for run in none sparks; do
  rm -rf "$folder"; mkdir -p "$folder"
  copy_profile_file "$here/../data/profiles/two_profiles.prf" "$folder/profile.prf"
  if [ "$run" = none ]; then settings 0; else settings 1; fi
  virtual_x -s "-screen 0 ${SIZE}x24" "$here/sparks.sh" --inside-x "$bin" "$work/$run" "$work/points.txt" \
    > "$work/run-$run.log" 2>&1
  status=$?
  check "the $run run deals the game, drops the ace and sees the table stand still (got $status)" test "$status" -eq 0
done

if [ -n "$area" ] && [ -s "$work/none-after.png" ] && [ -s "$work/sparks-after.png" ]; then
  masked "$work/none-after.png" "$area" "$work/none-still.png"
  masked "$work/sparks-after.png" "$area" "$work/sparks-still.png"
  # The recorded pictures hold the area alone: the same area at their top left corner.
  read -r aw ah _ _ card <<< "$area"
  recorded="$aw $ah 0 0 $card"
  # The screenshot after the drop that differs most from the still table with the amount at 0.
  best=0 best_shot="" none_most=0 none_shot=""
  rm -f "$work/lit.png"
  for shot in "$work"/sparks-burst-*.png; do
    masked "$shot" "$recorded" "$work/cut.png" || continue
    count=$(brighter "$work/cut.png" "$work/none-still.png")
    add_lit "$work/cut.png" "$work/none-still.png" "$work/lit.png"
    echo "$shot: $count" >> "$work/counts.txt"
    [ "${count:-0}" -gt "$best" ] && best=$count best_shot=$shot
  done
  lit=0
  [ -f "$work/lit.png" ] && lit=$(lit_count "$work/lit.png")
  for shot in "$work"/none-burst-*.png; do
    masked "$shot" "$recorded" "$work/cut.png" || continue
    count=$(brighter "$work/cut.png" "$work/none-still.png")
    echo "$shot: $count" >> "$work/counts.txt"
    [ -z "$none_shot" ] && none_shot=$shot
    [ "${count:-0}" -gt "$none_most" ] && none_most=$count none_shot=$shot
  done
  echo "most lit pixels around the foundation in one shot: $best with sparks, $none_most without"
  check "1. sparks around the foundation after the drop ($lit pixels lit in the shots, $best in one)" \
    test "$lit" -ge "$SPARK_PIXELS"
  check "2. the sparks are gone once the table stands still" \
    test "$(differing "$work/sparks-still.png" "$work/none-still.png")" -le "$NOISE_PIXELS"
  check "3. no sparks with the particle amount at 0 ($none_most pixels brighter)" test "$none_most" -le "$NOISE_PIXELS"
  [ -n "$best_shot" ] && cp "$best_shot" "$out/sparks-burst.png"
  [ -n "$none_shot" ] && cp "$none_shot" "$out/sparks-none-burst.png"
  cp "$work/sparks-after.png" "$out/sparks-after.png"
  cp "$work/none-after.png" "$out/sparks-none-after.png"
fi

[ -n "${SPARKS_KEEP_FRAMES:-}" ] && mkdir -p "$out/sparks-frames" && cp "$work"/*-burst-*.png "$out/sparks-frames/"
if [ "$failed" -ne 0 ]; then
  echo "--- lit pixels of each picture:"; cat "$work/counts.txt" 2>/dev/null
  for run in none sparks; do echo "--- run $run:"; cat "$work/run-$run.log" 2>/dev/null; done
  echo "--- search tool:"; cat "$work/points.err" 2>/dev/null
  echo "--- program log:"; find "$XDG_DATA_HOME" -name logfile.log -exec tail -n 40 {} + 2>/dev/null
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
