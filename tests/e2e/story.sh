#!/usr/bin/env bash
# End-to-end test of the campaign's prologue, tried as a new player meets it.
#
#   tests/e2e/story.sh [BUILD_FOLDER]     (default: build)
#
# Under a virtual X server (xvfb-run -a) at 1024 x 768, started with "-SHOW_VIDEO 0" from an
# empty user data folder:
# 1. a new profile is made by typing its name (its first strips clicked through, tutorials
#    switched off); the main menu follows;
# 2. the main menu's "Campaign" button opens the campaign map, and the story's prologue plays
#    first on the story screen: its first page (the village) shows;
# 3. a click on the picture turns to the second page (the four shrines);
# 4. the story screen's "Skip" button ends the prologue: the campaign map shows;
# 5. Escape leads back to the main menu, whose Quit button ends the program; profile.prf then
#    holds the prologue's unlocks;
# 6. a second start: the campaign opens straight on the map (the prologue does not play again);
#    profile.prf and its backup both hold the unlocks.
# Screenshots go to BUILD_FOLDER/test-output/e2e/story-*.png. Every step waits for what it
# checks, never for a fixed time. Needs xvfb-run, xdotool, ImageMagick and iconv. Prints
# "N passed, N failed".
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/common.sh"

NAME="Ada"

# The main menu's "Campaign" button (data/GUI/Hauptmenu.gui), in ten-thousandths of the height.
CAMPAIGN_BUTTON_Y=2589

# The unlocks the prologue leaves in the profile: its own name and what it grants
# (data/Story/Story.str).
PROLOGUE_UNLOCKS="STORY_PROLOG BUILDING_0 GOD0"

# [SECTION] Where things are on the story screen (data/GUI/Story.gui)

# picture_crop FX FY FX2 FY2: the crop geometry (WxH+X+Y) of the story picture's part from
# (FX, FY) to (FX2, FY2), in fractions of the picture.
picture_crop() {
  local x y x2 y2
  read -r x y <<< "$(at "$1" "$2")"
  read -r x2 y2 <<< "$(at "$3" "$4")"
  echo "$((x2 - x))x$((y2 - y))+$x+$y"
}

# page_settled FILE: the parchment (the picture's (0.06 to 0.94, 0.745 to 0.975), well below
# the twinkling stars, whose glow reaches halfway down the picture) is the same as in the
# screenshot before: the page has faded in.
page_settled() {
  story_geometry "$1" || return 1
  local crop same=1
  crop=$(picture_crop 0.06 0.745 0.94 0.975)
  [ -s "$1.prev.png" ] && same_crop "$1" "$1.prev.png" "$crop" && same=0
  cp "$1" "$1.prev.png"
  return "$same"
}

# page_has_text FILE: the middle of the parchment (the picture's (0.25 to 0.75, 0.8 to 0.92)),
# paper everywhere else, holds the page's dark letters (ImageMagick: the darkest grey of a part).
page_has_text() {
  convert "$1" -crop "$(picture_crop 0.25 0.8 0.75 0.92)" -colorspace Gray -format '%[fx:minima]' info: 2>/dev/null |
    awk '{ exit !($1 < 0.3) }'
}

# village_page FILE: the first page: the village's moon (the picture's (0.8, 0.2)) in its own
# cream, the parchment's paper at its left end with the page's text on it, and the page
# standing still.
village_page() {
  story_geometry "$1" || return 1
  local colours
  mapfile -t colours < <(pixels_at "$1" $(at 0.8 0.2) $(at 0.085 0.78))
  near "${colours[0]:-}" 255 244 214 && near "${colours[1]:-}" 247 234 200 && page_has_text "$1" && page_settled "$1"
}

# shrines_page FILE: the second page: the night sky over the shrines (the picture's (0.5,
# 0.03)) dark blue where the village's sky was violet, the parchment with its text, the page
# standing still.
shrines_page() {
  story_geometry "$1" || return 1
  local colours
  mapfile -t colours < <(pixels_at "$1" $(at 0.5 0.03) $(at 0.085 0.78))
  near "${colours[0]:-}" 12 17 50 && near "${colours[1]:-}" 247 234 200 && page_has_text "$1" && page_settled "$1"
}

if [ "${1:-}" = "--inside-x" ]; then
  # [SECTION] Inside the virtual X server
  bin=$2 shots=$3 how=$4
  start_program "$bin" -SHOW_VIDEO 0
  wait_for_screen "$shots-title.png" "$START_SECONDS" loading_screen_shown || give_up 91 "the title screen did not show"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  xdotool windowfocus --sync "$wid" 2>/dev/null
  xdotool mousemove --window "$wid" 2 2
  xdotool key --window "$wid" Return

  if [ "$how" = first ]; then
    # 1. A new profile, typed.
    # No strip covers what this script looks at.
    turn_new_profile_tutorials_off "$shots-new-profile" || give_up 92 "the new player's strips did not show, end or switch off"
    xdotool type --window "$wid" --delay 120 "$NAME"
    wait_until "$shots-typed.png" "$STEP_SECONDS" name_field_changed "$shots-new-profile.png" ||
      give_up 92 "the typed name did not show"
    xdotool key --window "$wid" Return
  fi
  wait_for_main_menu "$shots-menu.png" || give_up 93 "no main menu"

  # 2. The campaign: the prologue's first page, or (the second time) the map at once.
  click_at $((WIDTH / 2)) $((HEIGHT * CAMPAIGN_BUTTON_Y / 10000))
  if [ "$how" = first ]; then
    wait_until "$shots-page1.png" "$STEP_SECONDS" village_page || give_up 94 "the prologue's first page did not show"
    # 3. A click on the picture turns the page.
    story_geometry "$shots-page1.png"
    click_at $(at 0.5 0.3)
    wait_until "$shots-page2.png" "$STEP_SECONDS" shrines_page || give_up 95 "a click did not turn to the second page"
    # 4. Skip ends the prologue: the map.
    click_at "$sx" "$sy"
  fi
  # The map never stands still (its windmill turns, a new shrine sparkles): no waiting for that.
  wait_until "$shots-map.png" "$STEP_SECONDS" map_shown || give_up 96 "the campaign map did not show"

  # 5. Back to the main menu and quit.
  xdotool key --window "$wid" Escape
  wait_for_screen "$shots-back.png" "$STEP_SECONDS" main_menu_shown || give_up 97 "Escape did not lead back"
  click_quit
  finish_program "the Quit button did not end the program"
fi

prepare_run "${1:-build}"
cd "$build"
export KEEP_PROFILE=1

# run NAME: one start of the program; its exit code is the result.
run() {
  virtual_x -s "-screen 0 1024x768x24" "$here/story.sh" --inside-x "$bin" "$work/$1" "$1" > "$work/$1.log" 2>&1
}

keep() { [ -s "$1" ] && cp "$1" "$out/$2"; }

# holds_unlocks FILE: the profile file holds every unlock of the prologue.
holds_unlocks() {
  local text unlock
  text=$(profile_text "$1") || return 1
  for unlock in $PROLOGUE_UNLOCKS; do
    grep -q "\"|$unlock|\"" <<< "$text" || return 1
  done
}

# [SECTION] 1-5. The first start: a new profile plays the prologue.
run first
status=$?
check "a new profile opens the campaign, reads two pages, skips the rest (exit $status)" test "$status" -eq 0
check "... the prologue's first page showed" village_page "$work/first-page1.png"
check "... a click turned to the second page" shrines_page "$work/first-page2.png"
check "... Skip led to the campaign map" map_shown "$work/first-map.png"
check "... the profile file holds the prologue's unlocks" holds_unlocks "$profile"
for shot in page1 page2 map; do
  keep "$work/first-$shot.png" "story-$shot.png"
done

# [SECTION] 6. The second start: the campaign opens on the map.
run again
status=$?
check "a second start opens the campaign straight on the map (exit $status)" test "$status" -eq 0
check "... the profile file still holds the unlocks" holds_unlocks "$profile"
check "... and so does its backup" holds_unlocks "$profile.bak"
keep "$work/again-map.png" story-second-visit.png

if [ "$failed" -ne 0 ]; then
  for name in first again; do
    echo "--- $name start:"; cat "$work/$name.log" 2>/dev/null
  done
  echo "--- program log:"; tail -n 30 "$log" 2>/dev/null
fi
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
