#!/usr/bin/env bash
# End-to-end test of the cards' size: every variant of the catalogue dealt in windows of
# 1024 x 768, 1280 x 800 and 1920 x 1080, as a player sees it.
#
#   tests/e2e/table_sizes.sh [BUILD_FOLDER]     (default: build)
#   TABLE_SIZES="1280x800" TABLE_VARIANTS="KLASSIKER/KLONDIKE/KLONDIKE_DRAW_ONE:KlondikeDrawOne"
#                                               (optional: fewer sizes or variants)
#
# For each size the search tool's window points (tools/tablesolver --points) give where the
# game lays each pile of the deal out; for each variant the program starts under a virtual X
# server of that size, in a window of that size, with "-SHOW_VIDEO 0 -START_VARIANT <variant>
# -GAME_NAME 1"; Enter leaves the title, and once the table shows a card at a dealt pile and
# stands still, the rules banner is sent away (F8) and the table is kept as
# BUILD_FOLDER/test-output/e2e/table-size-<size>-<variant>.png. Each size also gets a contact
# sheet of its variants (table-size-<size>-sheet.png). Checks:
#  1. the search tool lays every variant out at every size;
#  2. every variant is dealt in the real window at every size;
#  3. the cards' width, measured between two neighbouring columns of the points, grows with
#     the window, and a Klondike card at 1280 x 800 is at least 90 pixels wide.
# Every step waits for what it checks, never for a fixed time. Needs xvfb-run, xdotool and
# ImageMagick. Prints "N passed, N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

GAME=1
SIZES=${TABLE_SIZES:-"1024x768 1280x800 1920x1080"}
# Catalogue path and variant file of each variant.
VARIANTS=${TABLE_VARIANTS:-"KLASSIKER/KLONDIKE/KLONDIKE_DRAW_ONE:KlondikeDrawOne
KLASSIKER/KLONDIKE/KLONDIKE_DRAW_THREE:KlondikeDrawThree
KLASSIKER/YUKON/YUKON:Yukon
KLASSIKER/CANFIELD/CANFIELD:Canfield
SPINNEN/SPIDER/SPIDER_ONE_SUIT:SpiderOneSuit
SPINNEN/SPIDER/SPIDER_TWO_SUITS:SpiderTwoSuits
SPINNEN/SPIDER/SPIDER_FOUR_SUITS:SpiderFourSuits
SPINNEN/SCORPION/SCORPION:Scorpion
STRATEGIE/FREECELL/FREECELL:FreeCell
STRATEGIE/FORTY_THIEVES/FORTY_THIEVES:FortyThieves
SCHNELL/PYRAMID/PYRAMID:Pyramid
SCHNELL/GOLF/GOLF:Golf
SCHNELL/TRIPEAKS/TRIPEAKS:TriPeaks"}

# point_of POINTS NAME: "X Y" of a pile in the window points.
point_of() { awk -v n="$2" '$1 == "pile" && $2 == n { print $3, $4; exit }' "$1"; }

# card_width POINTS: the distance of the piles T1 and T2 (1.15 card widths apart in every
# variant that has them) over 1.15, in whole pixels; empty without them.
card_width() {
  local x1 x2
  read -r x1 _ <<< "$(point_of "$1" T1)"
  read -r x2 _ <<< "$(point_of "$1" T2)"
  [ -n "${x1:-}" ] && [ -n "${x2:-}" ] || return 0
  awk -v a="$x1" -v b="$x2" 'BEGIN { print int((b - a) / 1.15 + 0.5) }'
}

# [SECTION] Inside the X server

if [ "${1:-}" = "--inside-x" ]; then
  bin=$2 shots=$3 points=$4 VARIANT_PATH=$5
  start_pinned_game "$bin"
  # A dealt pile: the first one the points name; the felt is sampled just inside the table.
  read -r px py <<< "$(awk '$1 == "pile" { print $3, $4; exit }' "$points")"
  read -r dl dt _ <<< "$(awk '$1 == "window" && $2 == "I_DRAW" { print $3, $4; exit }' "$points")"
  wait_for_table "$shots-dealt.png" "$START_SECONDS" card_dealt_at "$px" "$py" $((dl + 3)) $((dt + 3)) ||
    give_up 91 "the game was not dealt"
  dismiss_help_banner "$shots-dealt.png" "$shots.png"
  echo "step dealt done"
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  exit 0
fi

# [SECTION] Outside

prepare_run "${1:-build}"
cd "$build"
find_solver
export KEEP_PROFILE=1

previous_width=""
for size in $SIZES; do
  sheet=()
  while IFS=: read -r path file; do
    [ -n "$path" ] || continue
    name="table-size-$size-$file"
    points="$work/$name.txt"
    "$solver" "$file" --points "$size" --first "$GAME" < /dev/null > "$points" 2> "$points.err"
    check "$size $file: the search tool lays the game out" grep -q '^pile ' "$points"
    grep -q '^pile ' "$points" || continue
    width=$(card_width "$points")
    [ -n "$width" ] && echo "$size $file: cards $width px wide"
    if [ "$file" = KlondikeDrawOne ]; then
      [ "$size" = 1280x800 ] && check "$size: a Klondike card is at least 90 px wide ($width)" test "$width" -ge 90
      [ -n "$previous_width" ] && check "$size: Klondike cards grow with the window" test "$width" -gt "$previous_width"
      previous_width=$width
    fi

    rm -rf "$folder"; mkdir -p "$folder"
    copy_profile_file "$here/../data/profiles/two_profiles.prf" "$folder/profile.prf"
    seed_window_config "$size"
    rm -f "$out/$name.png"
    virtual_x -s "-screen 0 ${size}x24" "$here/table_sizes.sh" --inside-x "$bin" "$out/$name" "$points" "$path" \
      > "$work/$name.log" 2>&1
    check "$size $file: the variant is dealt in the window" test -s "$out/$name.png"
    if [ -s "$out/$name.png" ]; then
      sheet+=("$out/$name.png")
    else
      show_failure_logs "$work/$name.log"
    fi
    rm -f "$out/$name-dealt.png" "$out/$name-title.png" "$out/$name"*.below-before.*
  done <<< "$VARIANTS"
  if [ "${#sheet[@]}" -gt 0 ]; then
    montage "${sheet[@]}" -tile 4x -geometry 640x+4+4 -background '#202020' "$out/table-size-$size-sheet.png" 2>/dev/null
  fi
done

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
