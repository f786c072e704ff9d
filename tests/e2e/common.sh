# What the end-to-end scripts share (sourced, not run): finding the program, a temporary user
# data folder, test cases, pixels of screenshots, waiting for what the window shows (the
# loading screen and the title screen, the table green, the menus' dialogs), and starting and
# ending the program inside the virtual X server (the main menu's Quit button ends it).
# Screenshots are taken and read by the build's screenshot tool (tools/wingrab), a few
# milliseconds each; ImageMagick stays only where a picture is analysed further (fuzzy
# comparisons, colour counts, the tutorial box's search), each such place says so.

# How long the start may take until the title or the main menu shows, and how long one step
# may take. A wait ends as soon as what it waits for shows: these limits are reached only when
# something went wrong, so they are generous; two busy processes beside four scripts on two
# cores ran the program over four times slower than an idle machine.
START_SECONDS=240
STEP_SECONDS=180

# wingrab ARGS...: the build's screenshot tool (find_wingrab sets WINGRAB): grabs the window
# into a PNG, reads a screenshot's size, pixels and crops, tells two screenshots apart.
wingrab() { "$WINGRAB" "$@"; }

# picture_size FILE: "W H" of a screenshot; nothing when it cannot be read.
picture_size() { wingrab size "$1" 2>/dev/null; }

# The colour of one pixel of a screenshot (x, y as fractions of its size), as srgb(r,g,b).
pixel_colour() { wingrab pixels "$1" "w*$2" "h*$3" 2>/dev/null; }

# The table green the program clears every frame to.
TABLE_GREEN="srgb(30,100,50)"

# console_typed TEXT: types a line into the open developer console and runs it.
console_typed() {
  xdotool type --window "$wid" --delay 80 "$1"
  xdotool key --window "$wid" Return
}

# blue_sky COLOUR: an "srgb(r,g,b)" colour of the 3D world's daytime sky: blue clearly above red
# and bright.
blue_sky() {
  local r g b
  IFS=, read -r r g b <<< "$(sed 's/srgb(\([0-9]*\),\([0-9]*\),\([0-9]*\))/\1,\2,\3/' <<< "$1")"
  [ -n "$b" ] && [ "$b" -gt 120 ] && [ "$b" -gt $((r + 30)) ]
}

# Takes a screenshot of the program's window (`wid`) into the file; false when it failed.
window_shot() { wingrab grab "$wid" "$1" 2>/dev/null; }

# [SECTION] Waiting for the window
# A picture that did not change between two screenshots proves little on a loaded machine: the
# program may simply not have run in between, a dialog caught half way through its blend. So
# a picture counts as standing still only once the program had its chance to change it: since
# the earlier screenshot, SETTLE_MS passed and the program's main loop went round SETTLE_RUNS
# times (its main thread gave up the processor by itself that often: once a pass, waiting for
# the next tick, and while a frame is drawn), or its threads never waited to run more than
# SETTLE_WAIT_MS in all (whatever they wanted to do, they did), or since SETTLE_MS it went to
# sleep by itself at least REST_RUNS times and waited to run no more than SETTLE_WAIT_MS for
# each: a program that rests while its picture stands still wakes only a few times a second,
# and each time it was let to run at once. The figures are the kernel's
# (/proc/PID/task/*/schedstat and status), the sound threads left out: they mix on whatever
# the window shows.
SETTLE_MS=1000
SETTLE_RUNS=100
SETTLE_WAIT_MS=10
REST_RUNS=3
# A main loop that never waits (it draws one frame after another) gives up the processor by
# itself hardly ever: for it, its main thread having run SETTLE_CPU_MS counts as its chance.
SETTLE_CPU_MS=300

# The fewest screenshots a wait looks at before it gives up, however long they took: on a
# loaded machine a few screenshots may take up a step's whole time.
MIN_LOOKS=10

# waiting END LOOKS: a wait that ends at END (of SECONDS) and has looked LOOKS times goes on.
waiting() { [ "$SECONDS" -lt "$1" ] || [ "$2" -lt "$MIN_LOOKS" ]; }

# run_stamp: "TIME WAIT RUNS CPU": the time now in milliseconds, the milliseconds the program's
# threads (`pid`, sound threads left out) have waited to run so far, how often its main thread
# gave up the processor by itself, and the milliseconds it ran.
run_stamp() {
  local task comm cpu wait rest key value all_wait=0 main_runs=0 main_cpu=0
  for task in /proc/"$pid"/task/*; do
    read -r comm < "$task/comm" 2>/dev/null || continue
    case $comm in SDLAudio* | *:disk*) continue ;; esac
    read -r cpu wait rest < "$task/schedstat" 2>/dev/null || continue
    all_wait=$((all_wait + wait))
    [ "${task##*/}" = "$pid" ] && main_cpu=$cpu
  done
  while read -r key value; do
    [ "$key" = "voluntary_ctxt_switches:" ] && main_runs=$value
  done < /proc/"$pid"/status 2>/dev/null
  echo "$((${EPOCHREALTIME/./} / 1000)) $((all_wait / 1000000)) $main_runs $((main_cpu / 1000000))"
}

# had_its_chance STAMP: since run_stamp gave STAMP, SETTLE_MS passed and the program's main loop
# went round SETTLE_RUNS times (or its main thread ran SETTLE_CPU_MS, or it rested: REST_RUNS
# rounds, none held back longer than SETTLE_WAIT_MS on average), or its threads never waited
# to run longer than SETTLE_WAIT_MS.
had_its_chance() {
  local time0 wait0 runs0 cpu0 time wait runs cpu
  read -r time0 wait0 runs0 cpu0 <<< "$1"
  read -r time wait runs cpu <<< "$(run_stamp)"
  { [ $((time - time0)) -ge "$SETTLE_MS" ] &&
    { [ $((runs - runs0)) -ge "$SETTLE_RUNS" ] || [ $((cpu - ${cpu0:-0})) -ge "$SETTLE_CPU_MS" ] ||
      { [ $((runs - runs0)) -ge "$REST_RUNS" ] &&
        [ $((wait - wait0)) -le $(((runs - runs0) * SETTLE_WAIT_MS)) ]; }; }; } ||
    [ $((wait - wait0)) -le "$SETTLE_WAIT_MS" ]
}

# wait_until FILE SECONDS TEST [ARGS...]: takes screenshots of the window into FILE until
# `TEST FILE ARGS...` holds; false when the program ended or SECONDS passed first (and
# MIN_LOOKS screenshots were looked at).
wait_until() {
  local file=$1 end=$((SECONDS + $2)) looks=0
  shift 2
  while waiting "$end" "$looks"; do
    kill -0 "$pid" 2>/dev/null || return 1
    window_shot "$file" && "$1" "$file" "${@:2}" && return 0
    looks=$((looks + 1))
    sleep 0.2
  done
  return 1
}

# wait_for_screen FILE SECONDS TEST [ARGS...]: takes screenshots of the window into FILE until
# the picture stands still (the same as an earlier screenshot, and the program had its chance
# to change it since) and `TEST FILE ARGS...` holds; false when the program ended or SECONDS
# passed first.
wait_for_screen() {
  local file=$1 end=$((SECONDS + $2)) previous="$1.previous.png" stamp="" looks=0
  shift 2
  rm -f "$previous"
  while waiting "$end" "$looks"; do
    kill -0 "$pid" 2>/dev/null || return 1
    looks=$((looks + 1))
    if window_shot "$file"; then
      if [ -s "$previous" ] && same_picture "$file" "$previous"; then
        if had_its_chance "$stamp" && "$1" "$file" "${@:2}"; then
          rm -f "$previous"
          return 0
        fi
      else
        cp "$file" "$previous"
        stamp=$(run_stamp)
      fi
    fi
    sleep 0.2
  done
  rm -f "$previous"
  return 1
}

# pixels_at FILE X Y [X Y ...]: the colours of the screenshot's pixels at those whole-pixel
# positions (numbers, or 'w/N', 'h/N' of the size, rounded down; a point past an edge takes the
# edge's pixel), one "srgb(r,g,b)" a line, read in one pass over the file.
pixels_at() { wingrab pixels "$@" 2>/dev/null; }

# probe FILE KIND X Y [KIND X Y ...]: every pixel is of its kind: "green" the table green,
# "picture" a picture (neither the table green nor black), "title" the middle of the title
# picture (green above all, but not the table green).
probe() {
  local file=$1 kinds=() points=() colour i=0 r g b
  shift
  while [ $# -ge 3 ]; do
    kinds+=("$1"); points+=("$2" "$3")
    shift 3
  done
  while read -r colour; do
    case ${kinds[$i]} in
      green) [ "$colour" = "$TABLE_GREEN" ] || return 1 ;;
      picture) [ "$colour" != "$TABLE_GREEN" ] && [ "$colour" != "srgb(0,0,0)" ] || return 1 ;;
      title)
        IFS='(),' read -r _ r g b <<< "$colour"
        [ "$colour" != "$TABLE_GREEN" ] && [ "${g:-0}" -gt "${r:-0}" ] && [ "${g:-0}" -gt "${b:-0}" ] || return 1 ;;
    esac
    i=$((i + 1))
  done < <(pixels_at "$file" "${points[@]}")
  [ "$i" -eq "${#kinds[@]}" ]
}

# loading_screen_shown FILE [WIDTH HEIGHT]: the screenshot (of that size, when given) shows the
# title picture at 16:9, as large as it fits and centred: its middle is the title picture's
# green, points a twentieth inside its edges are picture, points three pixels outside it (where
# there is room) are green.
loading_screen_shown() {
  local file=$1 w h
  read -r w h <<< "$(picture_size "$file")"
  [ -n "$h" ] || return 1
  [ -n "${2:-}" ] && { [ "$w" = "$2" ] && [ "$h" = "$3" ] || return 1; }
  local pw ph
  if [ $((w * 9)) -gt $((h * 16)) ]; then ph=$h pw=$((h * 16 / 9)); else pw=$w ph=$((w * 9 / 16)); fi
  local left=$(((w - pw) / 2)) top=$(((h - ph) / 2)) dx=$((pw / 20)) dy=$((ph / 20))
  local probes=(title $((w / 2)) $((h / 2))
    picture $((left + dx)) $((h / 2)) picture $((left + pw - 1 - dx)) $((h / 2))
    picture $((w / 2)) $((top + dy)) picture $((w / 2)) $((top + ph - 1 - dy)))
  [ "$left" -ge 4 ] && probes+=(green $((left - 3)) $((h / 2)) green $((left + pw + 2)) $((h / 2)))
  [ "$top" -ge 4 ] && probes+=(green $((w / 2)) $((top - 3)) green $((w / 2)) $((top + ph + 2)))
  probe "$file" "${probes[@]}"
}

# dialog_shown FILE BESIDE ABOVE: a menu's dialog in the middle of the screen; the point 0.35 of
# the height left of the middle is of kind BESIDE ("green": only the narrow main menu's dialog
# is there; "picture": the wider options dialog covers it), and the point ABOVE (a fraction of
# the height) over the middle is table green.
dialog_shown() {
  local w h
  read -r w h <<< "$(picture_size "$1")"
  [ -n "$h" ] || return 1
  local left above
  left=$(awk -v w="$w" -v h="$h" 'BEGIN { printf "%d", w / 2 - 0.35 * h }')
  above=$(awk -v h="$h" -v f="$3" 'BEGIN { printf "%d", h * f }')
  probe "$1" picture $((w / 2)) $((h / 2)) "$2" "$left" $((h / 2)) green $((w / 2)) "$above"
}

# options_shown FILE: the options' (or help's) dialog, wider than the main menu's.
options_shown() { dialog_shown "$1" picture 0.02; }

# differs_at FILE BEFORE X Y: the pixel at X Y is not what it was in BEFORE.
differs_at() { [ "$(pixels_at "$1" "$3" "$4")" != "$(pixels_at "$2" "$3" "$4")" ]; }

# same_picture A B: the two screenshots are the same picture.
same_picture() { wingrab same "$1" "$2"; }

# same_crop A B CROP: the two screenshots show the same picture inside CROP (WxH+X+Y).
same_crop() { wingrab same "$1" "$2" "$3"; }

# dismiss_help_banner DEALT NEW: every game opens with the help banner, the rules of its variant,
# over the middle of the table; a key sends it away (F8 does nothing else). Waits until the
# banner's place in the screenshot DEALT shows something else and the table stands still, the
# screenshot kept as NEW; gives up with 94 when it does not go.
dismiss_help_banner() {
  local dealt=$1 new=$2 w h
  read -r w h <<< "$(picture_size "$dealt")"
  xdotool key --window "$wid" F8
  wait_for_table "$new" "${STEP_SECONDS:-30}" differs_at "$dealt" $((w / 2)) $((h * 30 / 100)) ||
    give_up 94 "the help banner did not go"
}

# Clicks at the point of the program's window and moves the mouse away to the top left corner.
click_at() { xdotool mousemove --window "$wid" "$1" "$2" click 1 mousemove --window "$wid" 2 2; }

# main_menu_shown FILE: the main menu's dialog over the table green.
main_menu_shown() { dialog_shown "$1" green 0.04; }

# new_profile_shown FILE: the new-profile dialog (half the height high, 1.6 times that wide).
new_profile_shown() { dialog_shown "$1" picture 0.2; }

# name_field_changed FILE BEFORE: the new-profile dialog's name field (left part of the dialog's
# upper half) looks different from the screenshot BEFORE.
name_field_changed() {
  local w h crop
  read -r w h <<< "$(picture_size "$1")"
  [ -n "$h" ] || return 1
  crop="$((h * 3 / 10))x$((h * 6 / 100))+$((w / 2 - h * 14 / 100))+$((h * 37 / 100))"
  ! same_crop "$1" "$2" "$crop"
}

# The profile file the scripts start with unless they set KEEP_PROFILE: one active profile with
# the tutorials switched off, so that leaving the title leads to the main menu and no strip
# covers the screens the scripts look at.
DEV_PROFILE='<PROFILE ACTIVE_PROFIL="Dev"><PROFIL NAME="Dev"><TUTORIAL SHOW="0"/></PROFIL></PROFILE>'
# For the scripts that test the menus' strips (they set DEV_PROFILE to it): the tutorials on,
# the strip that introduces them and the help's strip seen, so that the main menu's strip is
# the first to show.
MENU_TUTORIAL_PROFILE='<PROFILE ACTIVE_PROFIL="Dev"><PROFIL NAME="Dev"><TUTORIAL SHOW="1"> "|TUTORIALMENU|" "|HILFEMENU|" </TUTORIAL></PROFIL></PROFILE>'

# The text of a profile file (UTF-16 or 8-bit) as UTF-8.
profile_text() {
  if [ "$(head -c 2 "$1" | od -An -tx1 | tr -d ' ')" = "fffe" ]; then
    iconv -f UTF-16 -t UTF-8 "$1"
  else
    cat "$1"
  fi
}

# The profile names a profile file holds, one a line in file order.
profile_names() { profile_text "$1" | grep -o '<PROFIL NAME="[^"]*"' | sed 's/.*NAME="//; s/"$//'; }

# seed_window_config WxH: a config.cfg in the game's folder (`folder`) that opens a window of
# that size, the display offering the same mode.
seed_window_config() {
  local w=${1%x*} h=${1#*x}
  mkdir -p "$folder"
  printf '%s\n' "<MyEngineParams><ENGINE_PARAMS><D3DINITPARAMS><WINDOW SIZE_X=\"$w\" SIZE_Y=\"$h\"/>" \
    "<DISP_MODE RES_X=\"$w\" RES_Y=\"$h\"/><PRESENTER_PARAMS FULLSCREEN=\"0\"/>" \
    '</D3DINITPARAMS></ENGINE_PARAMS></MyEngineParams>' > "$folder/config.cfg"
}

# Writes that profile file into the user data folder (quietly nothing where none can be made).
seed_profile() {
  mkdir -p "$XDG_DATA_HOME/quindle" 2>/dev/null && printf '%s\n' "$DEV_PROFILE" > "$XDG_DATA_HOME/quindle/profile.prf" 2>/dev/null
  return 0
}

# copy_profile_file SOURCE DEST: an 8-bit profile file copied with every profile's tutorials
# switched off, for the scripts that start from a fixture and do not test the strips.
copy_profile_file() { sed 's/<TUTORIAL SHOW="1">/<TUTORIAL SHOW="0">/' "$1" > "$2"; }

# The main menu's buttons (data/GUI/Hauptmenu.gui): the dialog is 0.88 of the window's height
# high and centred; "Options" and "Quit" are centred in its width, at these fractions (in
# ten-thousandths) of the window's height.
OPTIONS_BUTTON_Y=5475
QUIT_BUTTON_Y=8361

# [SECTION] Tutorial strips

# The fill of the tutorial page box (data/GUI/Tutorial.gui), opaque and found nowhere else on
# the screens in patches larger than a few pixels (the tooltips' paper is a shade lighter).
TUTORIAL_BOX_FILL="srgb(246,238,212)"

# Where tutorial_box looks for the box's fill first: a grid of 64 by 48 points over the picture
# (16 pixels apart at 1024 x 768, where the box is over 200 pixels wide and high), given as
# fractions of its size (pixels_at), made once.
tutorial_box_grid() {
  local row col x y
  TUTORIAL_BOX_GRID=()
  for ((row = 1; row < 96; row += 2)); do
    printf -v y 'h*0.%09d' $((row * 1000000000 / 96))
    for ((col = 1; col < 128; col += 2)); do
      printf -v x 'w*0.%07d' $((col * 78125))
      TUTORIAL_BOX_GRID+=("$x" "$y")
    done
  done
}
tutorial_box_grid

# tutorial_box FILE: the tutorial page box in the screenshot as "X Y W H" (its fill, a few pixels
# in from its rim); false when no page shows. The grid's points of about the fill's colour (each
# channel within 4; the fill itself is within 1 % of it) tell where the box may be: without one
# no box shows; else ImageMagick looks at that part, two grid cells wider on every side (the
# fill within a fuzz, eroded: what it finds there is what it finds in the whole picture, in
# half the time or less).
tutorial_box() {
  local cells l t r b w h x y box
  cells=$(pixels_at "$1" "${TUTORIAL_BOX_GRID[@]}" | awk -F'[(),]' -v fill="$TUTORIAL_BOX_FILL" '
    BEGIN { split(fill, want, /[(),]/) }
    function near(value, wanted) { return value - wanted <= 4 && wanted - value <= 4 }
    near($2, want[2]) && near($3, want[3]) && near($4, want[4]) {
      col = (NR - 1) % 64; row = int((NR - 1) / 64)
      if (!found++) { l = r = col; t = b = row }
      if (col < l) l = col; if (col > r) r = col; if (row < t) t = row; if (row > b) b = row }
    END { if (!found) exit 1; print l - 2, t - 2, r + 3, b + 3 }') || return 1
  read -r l t r b <<< "$cells"
  read -r w h <<< "$(picture_size "$1")"
  [ -n "$h" ] || return 1
  x=$((l < 0 ? 0 : l * w / 64)) y=$((t < 0 ? 0 : t * h / 48))
  r=$((r > 64 ? w : r * w / 64)) b=$((b > 48 ? h : b * h / 48))
  box=$(convert "$1[$((r - x))x$((b - y))+$x+$y]" +repage -fuzz 1% -fill black +opaque "$TUTORIAL_BOX_FILL" \
    -fill white -opaque "$TUTORIAL_BOX_FILL" -morphology Erode Square:3 -format '%@' info: 2>/dev/null)
  case $box in "" | 0x0*) return 1 ;; esac
  IFS='x+' read -r w h l t <<< "$box"
  echo "$((x + l)) $((y + t)) $w $h"
}

# box_settled FILE: a page box shows, in the same place as in the screenshot before (the arrow
# keeps pulsing, so the whole screen never stands still while a page shows). LAST_BOX keeps the
# box found ("X Y W H"), empty when none shows.
box_settled() {
  local box
  box=$(tutorial_box "$1") || { LAST_BOX=""; return 1; }
  [ "$box" = "$LAST_BOX" ] && return 0
  LAST_BOX=$box
  return 1
}

# box_text_changed FILE BEFORE X Y W H: the upper part of the box (its text) differs from the
# screenshot BEFORE, or the box is gone.
box_text_changed() {
  tutorial_box "$1" >/dev/null || return 0
  local crop="$4x$(($6 * 6 / 10))+$3+$5"
  ! same_crop "$1" "$2" "$crop"
}

# next_hovered FILE BEFORE X Y: the Next button around X Y looks different from BEFORE (it shows
# the pointer is over it, so a click reaches it); a patch, as a single pixel may fall on the
# caption, which keeps its colour.
next_hovered() { ! same_crop "$1" "$2" "40x16+$(($3 - 20))+$(($4 - 14))"; }

# dismiss_strip PREFIX [SETTLED]: waits for a tutorial strip's page, then clicks its Next button
# page by page until the strip has ended: SETTLED (default page_or_end) tells a settled next page
# from the end of the strip, and leaves the settled page's box in LAST_BOX (box_settled), or
# LAST_BOX empty at the end. Screenshots: PREFIX-page<n>.png. False when no page showed or a
# click did not move the strip on.
dismiss_strip() {
  local page=0 x y w h next_x next_y
  LAST_BOX=""
  wait_until "$1-page$page.png" "$STEP_SECONDS" box_settled || return 1
  while read -r x y w h <<< "$LAST_BOX" && [ -n "$h" ]; do
    # The Next button: centred at the foot of the box.
    next_x=$((x + w / 2)) next_y=$((y + h * 85 / 100))
    xdotool mousemove --window "$wid" "$next_x" "$next_y"
    wait_until "$1-hover.png" "$STEP_SECONDS" next_hovered "$1-page$page.png" "$next_x" "$next_y" || return 1
    xdotool click 1 mousemove --window "$wid" 2 2
    wait_until "$1-after.png" "$STEP_SECONDS" box_text_changed "$1-page$page.png" "$x" "$y" "$w" "$h" || return 1
    page=$((page + 1))
    [ "$page" -lt 8 ] || return 1
    LAST_BOX=""
    # The next page settles, or the strip has ended and the screen stands still.
    wait_until "$1-page$page.png" "$STEP_SECONDS" "${2:-page_or_end}" || return 1
    [ -n "$LAST_BOX" ] || { rm -f "$1-hover.png" "$1-after.png"; return 0; }
  done
  return 1
}

# wait_for_main_menu FILE [SECONDS]: after leaving the title, clicks the main menu's tutorial
# strip through when it shows (the first time for a profile) and waits for the main menu
# standing still; FILE keeps the last screenshot.
wait_for_main_menu() {
  LAST_BOX=""
  rm -f "$1.end.png"
  wait_until "$1" "${2:-$STEP_SECONDS}" menu_or_strip || return 1
  if tutorial_box "$1" >/dev/null; then
    dismiss_strip "$1.strip" || return 1
  fi
  wait_for_screen "$1" "${2:-$STEP_SECONDS}" main_menu_shown
}

# menu_or_strip FILE: a tutorial page box has settled, or the main menu shows without one and
# stands still.
menu_or_strip() {
  box_settled "$1" && return 0
  [ -z "$LAST_BOX" ] || return 1
  main_menu_shown "$1" || return 1
  stands_still "$1"
}

# page_or_end FILE: a page box has settled, or no box shows and the screen stands still.
page_or_end() {
  box_settled "$1" && return 0
  [ -z "$LAST_BOX" ] || return 1
  stands_still "$1"
}

# stands_still FILE: the screenshot is the same picture as the one kept beside it (FILE.end.png,
# its run_stamp in FILE.end.stamp) and the program had its chance to change it since; otherwise
# it is kept for the next look.
stands_still() {
  if [ -s "$1.end.png" ] && same_picture "$1" "$1.end.png"; then
    had_its_chance "$(cat "$1.end.stamp")" || return 1
    rm -f "$1.end.png" "$1.end.stamp"
    return 0
  fi
  cp "$1" "$1.end.png"
  run_stamp > "$1.end.stamp"
  return 1
}

# turn_new_profile_tutorials_off PREFIX: the strips a new player sees over the new-profile
# dialog (they come with it) are clicked through (screenshots PREFIX-strip-page<n>.png); then
# the show-tutorials box is switched off, so that no strip covers the screens the script goes on
# to look at. False when no strip showed or the box did not change.
# The dialog, settled after the strips, is kept as PREFIX.png.
turn_new_profile_tutorials_off() {
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  dismiss_strip "$1-strip" || return 1
  wait_for_screen "$1.png" "$STEP_SECONDS" new_profile_shown || return 1
  cp "$1.png" "$1-box-on.png"
  # The box: the left end of its row, in the dialog's lower half.
  click_at $((WIDTH / 2 - HEIGHT * 112 / 1000)) $((HEIGHT * 515 / 1000))
  wait_until "$1-box-off.png" "$STEP_SECONDS" tutorial_box_switched "$1-box-on.png"
}

# tutorial_box_switched FILE BEFORE: the new-profile dialog's show-tutorials row differs from
# BEFORE.
tutorial_box_switched() {
  local crop="$((HEIGHT * 48 / 100))x$((HEIGHT * 5 / 100))+$((WIDTH / 2 - HEIGHT * 14 / 100))+$((HEIGHT * 49 / 100))"
  ! same_crop "$1" "$2" "$crop"
}

# Clicks the main menu's Quit button ("H_Exit") of the program's window (`wid`).
click_quit() {
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  xdotool mousemove --window "$wid" $((WIDTH / 2)) $((HEIGHT * QUIT_BUTTON_Y / 10000)) click 1
}

# Starts the program (its arguments follow) on the X server and waits for its window: sets
# `pid` and `wid`, or exits with 90 when no window appears. Unless KEEP_PROFILE is set, the
# profile file is seeded first (seed_profile).
start_program() {
  [ -n "${KEEP_PROFILE:-}" ] || seed_profile
  SDL_VIDEODRIVER=x11 "$@" &
  pid=$!
  wid=$(timeout "$START_SECONDS" xdotool search --sync --onlyvisible --name "Quindle Solitaire" 2>/dev/null | head -n 1)
  if [ -z "$wid" ]; then
    echo "no window appeared" >&2
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
    exit 90
  fi
}

# give_up CODE MESSAGE: says why, ends the program and exits with the code.
give_up() {
  echo "$2" >&2
  kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
  exit "$1"
}

# Waits up to STEP_SECONDS for the program to end (saving and closing take a while on a loaded
# machine) and exits with its exit code; exits with 93 (saying MESSAGE) when it does not end.
finish_program() {
  local end=$((SECONDS + STEP_SECONDS))
  while [ "$SECONDS" -lt "$end" ]; do
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$pid" 2>/dev/null; then
    echo "$1" >&2
    kill "$pid"; wait "$pid" 2>/dev/null
    exit 93
  fi
  wait "$pid"
  exit $?
}

# Outside the X server: sets `build`, `bin` (the program), WINGRAB (find_wingrab), `work` (a
# temporary folder, removed at exit, holding the user data folder), `folder` (the game's folder
# in it), `profile` and `log` (the profile file and the log there) and `out` (the screenshots'
# folder, made), and counts the cases of `check`.
prepare_run() {
  build=$(cd "${1:-build}" && pwd) || { echo "no build folder ${1:-build}" >&2; exit 2; }
  bin=""
  for candidate in "$build/quindle" "$build/game/quindle"; do
    [ -x "$candidate" ] && bin=$candidate && break
  done
  [ -n "$bin" ] || { echo "no quindle program in $build" >&2; exit 2; }
  find_wingrab
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  export XDG_DATA_HOME="$work/share"
  export QUINDLE_NO_DIALOGS=1
  # The software renderer draws in the program's own thread: its helper threads only add work
  # where several scripts share two cores (a tenth of a script's processor time).
  export LP_NUM_THREADS=0
  folder="$XDG_DATA_HOME/quindle" out="$build/test-output/e2e"
  profile="$folder/profile.prf" log="$folder/logs/logfile.log"
  mkdir -p "$out"
  passed=0 failed=0
}

check() { # check NAME COMMAND...: one test case
  local name=$1; shift
  if "$@"; then
    echo "PASS $name"; passed=$((passed + 1))
  else
    echo "FAIL $name"; failed=$((failed + 1))
  fi
}

# virtual_x [-s SERVER_ARGS] COMMAND...: runs the command under a virtual X server of its own
# (xvfb-run -a). The search for a free server number starts at QUINDLE_X_FROM (default 99), so
# that scripts run side by side with different starts never take the same number. The screen is
# the smallest the game is made for, 1024 x 768 (llvmpipe's cost grows with the pixels), unless
# -s gives another. The server repeats no held key: on a loaded machine a typed key's release
# may come after the repeat delay, and "E_Exit" arrived as "E_Exitt". The exit code is the
# command's: xvfb-run ends with 5 of its own when it cannot remove its temporary folder.
virtual_x() {
  local server="-screen 0 1024x768x24" status status_file
  if [ "${1:-}" = "-s" ]; then
    server=$2
    shift 2
  fi
  status_file=$(mktemp)
  xvfb-run -a -n "${QUINDLE_X_FROM:-99}" -s "$server -ardelay 30000 -arinterval 30000" \
    bash -c '"$@"; s=$?; echo "$s" > "$0"; exit "$s"' "$status_file" "$@"
  status=$?
  if [ -s "$status_file" ] && [ "$(cat "$status_file")" != "$status" ]; then
    echo "xvfb-run ended with $status, the command with $(cat "$status_file")" >&2
    status=$(cat "$status_file")
  fi
  rm -f "$status_file"
  return "$status"
}

# [SECTION] The table screen standing still
# The table screen's top bar counts the game's time up and its bottom bar's hint button sparkles
# now and then, so during a game the window as a whole never stands still: these wait for the
# table between the bars instead.

# The full hint bar's reminder sparkles over the lowest REMINDER_BOTTOM percent of the window's
# height above the bottom bar, however still the cards lie; the sparkles age by at most a tenth
# of a second a frame, so on a loaded machine that draws a frame every few seconds they last
# from one reminder to the next. The table counts as still without that row.
REMINDER_BOTTOM=6

# still_below_bar FILE TEST [ARGS...]: `TEST FILE ARGS...` holds and the table between the bars
# (6 % and 10 % of the window's height, the reminder row left out) is the same picture as in an
# earlier screenshot (kept beside FILE as FILE.below-before.png, its run_stamp as
# FILE.below-before.stamp), the program having had its chance to change it since. STILL_LEFT
# (percent of the width, default 0) leaves a strip at the left out: the campaign's god bars
# there sparkle while full.
still_below_bar() {
  local file=$1 w h top left
  shift
  read -r w h <<< "$(picture_size "$file")"
  [ -n "$h" ] || return 1
  top=$((h * 6 / 100 + 1)) left=$((w * ${STILL_LEFT:-0} / 100))
  if [ -s "$file.below-before.png" ] &&
    same_crop "$file" "$file.below-before.png" "$((w - left))x$((h * (90 - REMINDER_BOTTOM) / 100 - top))+$left+$top"; then
    if had_its_chance "$(cat "$file.below-before.stamp")" && "$1" "$file" "${@:2}"; then
      rm -f "$file.below-before.png" "$file.below-before.stamp"
      return 0
    fi
    return 1
  fi
  cp "$file" "$file.below-before.png"
  run_stamp > "$file.below-before.stamp"
  return 1
}

# wait_for_table FILE SECONDS TEST [ARGS...]: as wait_for_screen, but only the table between the
# bars must stand still.
wait_for_table() {
  local file=$1 seconds=$2
  shift 2
  rm -f "$file.below-before.png" "$file.below-before.stamp"
  wait_until "$file" "$seconds" still_below_bar "$@"
}

# step NAME TEST [ARGS...]: waits for the window to stand still showing what TEST checks, the
# screenshot kept as $shots-NAME.png; gives up with 91 when it does not come in STEP_SECONDS.
step() {
  local name=$1
  shift
  wait_for_screen "$shots-$name.png" "$STEP_SECONDS" "$@" || give_up 91 "step $name: the screen did not come"
  echo "step $name done"
}

# typing_step NAME TEST [ARGS...]: as step, for a screen with a field typed into: its cursor
# blinks four times a second, so the screen never stands still, and a loaded machine that takes
# a screenshot every quarter second would not see two alike.
typing_step() {
  local name=$1
  shift
  wait_until "$shots-$name.png" "$STEP_SECONDS" "$@" || give_up 91 "step $name: the typing did not show"
  echo "step $name done"
}

# table_step NAME TEST [ARGS...]: as step, but only the table between the bars (whose clock
# counts on) must stand still.
table_step() {
  local name=$1
  shift
  wait_for_table "$shots-$name.png" "$STEP_SECONDS" "$@" || give_up 91 "step $name: the table did not come"
  echo "step $name done"
}

# [SECTION] Playing a pinned game through the search tool's window points
# (tools/tablesolver --points prints where a player presses and lets go for each action, the
# piles' points and the rectangles of the table screen's windows.)

# find_wingrab: sets and exports WINGRAB, the build's screenshot tool, for this script and the
# parts of it run inside the virtual X server; without one the script ends with 2.
find_wingrab() {
  export WINGRAB=$build/tools/wingrab/wingrab
  [ -x "$WINGRAB" ] || { echo "no screenshot tool in $build/tools/wingrab (build the wingrab target)" >&2; exit 2; }
}

# find_solver: sets `solver` to the build's search tool; without one the script ends with 2.
find_solver() {
  solver=$build/tools/tablesolver/tablesolver
  [ -x "$solver" ] || { echo "no search tool in $build/tools/tablesolver" >&2; exit 2; }
}

# show_failure_logs ERROR_FILE...: after a failed case, the run's log ($work/run.log), the search
# tool's error files and the end of the program's log.
show_failure_logs() {
  [ "$failed" -ne 0 ] || return 0
  echo "--- run:"; cat "$work/run.log" 2>/dev/null
  echo "--- search tool:"; cat "$@" 2>/dev/null
  echo "--- program log:"; find "$XDG_DATA_HOME" -name logfile.log -exec tail -n 40 {} + 2>/dev/null
}

# window_rect POINTS NAME: "LEFT TOP RIGHT BOTTOM" of the window NAME of a window points file.
window_rect() { awk -v n="$2" '$1 == "window" && $2 == n { print $3, $4, $5, $6; exit }' "$1"; }

# Parks the mouse on the bottom bar's left end, where nothing reacts to it.
park_mouse() { xdotool mousemove --window "$wid" 2 $((HEIGHT - 3)); }

# mouse_gesture X1 Y1 X2 Y2 [HELD_FILE TEST ARGS...]: a click where press and release meet, else
# a drag: pressed at the first point, moved by way of the middle to the second and let go
# there. With HELD_FILE and TEST the release waits until `wait_until HELD_FILE` sees TEST hold
# (the dragged card follows the mouse); false, the button still down, when it does not come.
mouse_gesture() {
  local x1=$1 y1=$2 x2=$3 y2=$4
  shift 4
  if [ "$x1" = "$x2" ] && [ "$y1" = "$y2" ]; then
    xdotool mousemove --window "$wid" "$x1" "$y1" click 1
    return 0
  fi
  xdotool mousemove --window "$wid" "$x1" "$y1" mousedown 1
  xdotool mousemove --window "$wid" $(((x1 + x2) / 2)) $(((y1 + y2) / 2))
  xdotool mousemove --window "$wid" "$x2" "$y2"
  if [ $# -ge 2 ]; then
    wait_until "$1" "$STEP_SECONDS" "${@:2}" || return 1
  fi
  xdotool mouseup 1
}

# play_action POINTS N: action N's gestures, each a click or a drag (mouse_gesture); the mouse
# is parked afterwards.
play_action() {
  local button x1 y1 x2 y2
  while read -r button x1 y1 x2 y2; do
    mouse_gesture "$x1" "$y1" "$x2" "$y2"
  done < <(awk -v n="$2" '$1 == "gesture" && $2 == n { print $3, $4, $5, $6, $7 }' "$1")
  park_mouse
}

# results_shown FILE TABLE: a page over the table: the middle of the screen differs from the
# table's, and the table's left edge is darkened by the page's veil.
results_shown() {
  local now was
  differs_at "$1" "$2" $((WIDTH / 2)) $((HEIGHT / 2)) || return 1
  now=$(pixels_at "$1" 8 $((HEIGHT / 3))) was=$(pixels_at "$2" 8 $((HEIGHT / 3)))
  IFS='(),' read -r _ nr ng nb <<< "$now"
  IFS='(),' read -r _ wr wg wb <<< "$was"
  [ -n "${wb:-}" ] && [ $((4 * (nr + ng + nb))) -le $((3 * (wr + wg + wb))) ]
}

# table_grab FILE: the table between the bars, the hint bar's reminder row left out
# (still_below_bar), grabbed as raw pixels of that part alone into FILE (a name ending in
# .rgb); false when no grab came.
table_grab() {
  local top=$((HEIGHT * 6 / 100 + 1))
  wingrab grab "$wid" "$1" "${WIDTH}x$((HEIGHT * (90 - REMINDER_BOTTOM) / 100 - top))+0+$top" 2>/dev/null
}

# How long the table must show the same picture before an action counts as over, besides the
# program having had its chance to change it (had_its_chance): a card waits a moment before it
# flies to its foundation on its own, and a program that never waited to run may show that
# moment as a still table.
TABLE_STILL_MS=700

# table_settles FILE SECONDS [BEFORE]: waits until the table between the bars has shown the
# same picture for TABLE_STILL_MS and the program had its chance to change it (grabs by
# table_grab into FILE), the quick wait between the actions of a game. With BEFORE, a grab
# from before an action, the table must also differ from it: a loaded machine may show the
# action only some frames after the gesture, and a table still as it was does not mean the
# action is over. False when the program ended or SECONDS passed first.
table_settles() {
  local end=$((SECONDS + $2)) before=${3:-} since=0 stamp="" looks=0
  rm -f "$1" "$1.before"
  while waiting "$end" "$looks"; do
    kill -0 "$pid" 2>/dev/null || return 1
    looks=$((looks + 1))
    if table_grab "$1"; then
      if [ -s "$1.before" ] && cmp -s "$1" "$1.before" && { [ -z "$before" ] || ! cmp -s "$1" "$before"; }; then
        if [ $((${EPOCHREALTIME/./} - since)) -ge $((TABLE_STILL_MS * 1000)) ] && had_its_chance "$stamp"; then
          rm -f "$1" "$1.before"
          return 0
        fi
      else
        mv "$1" "$1.before"
        since=${EPOCHREALTIME/./} stamp=$(run_stamp)
      fi
    fi
    sleep 0.1
  done
  return 1
}

# play_action_settled POINTS N FILE: action N (play_action), then waits until the table has
# changed and stands still again (table_settles, grabs in FILE, a name ending in .rgb); false
# when it does not in STEP_SECONDS.
play_action_settled() {
  local start="${3%.rgb}-start.rgb"
  table_grab "$start" || return 1
  play_action "$1" "$2"
  table_settles "$3" "$STEP_SECONDS" "$start"
}

# [SECTION] The statistics and highscore pages

# The main menu's "Statistics" button (data/GUI/Hauptmenu.gui), centred in its width, at this
# fraction (in ten-thousandths) of the window's height; the statistics page's "Highscores"
# button, centred under its dialog; the highscore page's first line, centred, and the step to
# the next line (data/GUI/Statistiken.gui).
STATISTICS_BUTTON_Y=3310
ST_HIGHSCORES_BUTTON_Y=8548
STG_FIRST_LINE_Y=2304
STG_LINE_STEP=497

# statistics_shown FILE: the statistics page (0.86 of the height high, 1.15 times that wide):
# picture beside the main menu's width, table green over its top.
statistics_shown() { dialog_shown "$1" picture 0.04; }

# highscores_shown FILE: the highscore page (0.92 of the height high, so its top rim lies where
# the statistics page shows table green), with the table green still over it.
highscores_shown() {
  local w h
  read -r w h <<< "$(picture_size "$1")"
  [ -n "$h" ] || return 1
  probe "$1" picture $((w / 2)) $((h * 55 / 1000)) green $((w / 2)) $((h * 2 / 100)) picture $((w / 2)) $((h / 2))
}

# highscore_entry_shown FILE: the highscore entry menu's veil darkens the table green above the
# page.
highscore_entry_shown() {
  local w h
  read -r w h <<< "$(picture_size "$1")"
  [ -n "$h" ] || return 1
  probe "$1" picture $((w / 2)) $((h * 2 / 100)) picture $((w / 2)) $((h / 2))
}

# open_statistics_page FILE: on the main menu, clicks "Statistics" and waits for the statistics
# page standing still; FILE keeps the last screenshot. False when it does not come.
open_statistics_page() {
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  click_at $((WIDTH / 2)) $((HEIGHT * STATISTICS_BUTTON_Y / 10000))
  wait_for_screen "$1" "$STEP_SECONDS" statistics_shown
}

# open_highscore_page FILE: on the statistics page, clicks "Highscores" and waits for the actual
# variant's highscore page standing still; FILE keeps the last screenshot.
open_highscore_page() {
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  click_at $((WIDTH / 2)) $((HEIGHT * ST_HIGHSCORES_BUTTON_Y / 10000))
  wait_for_screen "$1" "$STEP_SECONDS" highscores_shown
}

# open_highscore_entry FILE N: on the highscore page, clicks the Nth line (from 1) and waits
# for the entry menu standing still; FILE keeps the last screenshot.
open_highscore_entry() {
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  click_at $((WIDTH / 2)) $((HEIGHT * (STG_FIRST_LINE_Y + ($2 - 1) * STG_LINE_STEP) / 10000))
  wait_for_screen "$1" "$STEP_SECONDS" highscore_entry_shown
}

# [SECTION] The achievements page and the extras screen

# The main menu's buttons for the achievements page and the extras screen, in ten-thousandths
# of the window's height (data/GUI/Hauptmenu.gui).
ACHIEVEMENTS_BUTTON_Y=4032
EXTRAS_BUTTON_Y=6197

# click_main_menu_button Y: clicks the main menu's button centred Y ten-thousandths of the
# window's height down.
click_main_menu_button() {
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  click_at $((WIDTH / 2)) $((HEIGHT * $1 / 10000))
}

# stub_desktop_opener FOLDER RECORD: puts an "xdg-open" into FOLDER (for PATH) that only appends
# its arguments, one call a line, to the file RECORD, so that no file browser starts.
stub_desktop_opener() {
  mkdir -p "$1"
  printf '#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s"\n' "$2" > "$1/xdg-open"
  chmod +x "$1/xdg-open"
}

# wait_for_file FILE SECONDS: waits until the file exists and is not empty.
wait_for_file() {
  local end=$((SECONDS + $2))
  while [ "$SECONDS" -lt "$end" ]; do
    [ -s "$1" ] && return 0
    sleep 0.2
  done
  return 1
}

# [SECTION] The story screen and the campaign map
# (data/GUI/Story.gui, data/GUI/Levelauswahl.gui)

# story_geometry FILE: sets w, h and the story picture's rectangle px, py, pw, ph (pixels) and
# the Skip button's middle sx, sy: the screen is a dialog 0.78 of the height high and 1.6 times
# that wide, centred; the picture lies in it from (0.0665, 0.05), 0.867 of its width and 0.78
# of its height.
story_geometry() {
  read -r w h <<< "$(picture_size "$1")"
  [ -n "${h:-}" ] || return 1
  eval "$(awk -v w="$w" -v h="$h" 'BEGIN {
    dh = 0.78 * h; dw = 1.6 * dh; dx = (w - dw) / 2; dy = (h - dh) / 2
    printf "px=%d py=%d pw=%d ph=%d sx=%d sy=%d\n", dx + 0.0665 * dw, dy + 0.05 * dh, 0.867 * dw, 0.78 * dh,
      dx + 0.8235 * dw, dy + 0.905 * dh }')"
}

# at FX FY: the pixel of the story picture at those fractions of it (after story_geometry).
at() { awk -v x="$px" -v y="$py" -v w="$pw" -v h="$ph" -v fx="$1" -v fy="$2" 'BEGIN { printf "%d %d", x + w * fx, y + h * fy }'; }

# near COLOUR R G B: the srgb(...) colour is within 24 of (R, G, B) in every channel.
near() {
  local r g b
  IFS='(),' read -r _ r g b <<< "$1"
  [ -n "${b:-}" ] || return 1
  awk -v r="$r" -v g="$g" -v b="$b" -v R="$2" -v G="$3" -v B="$4" -v t=24 \
    'BEGIN { exit !((r - R) ^ 2 <= t * t && (g - G) ^ 2 <= t * t && (b - B) ^ 2 <= t * t) }'
}

# story_shown FILE: the story screen: the parchment's paper at the picture's (0.085, 0.78).
story_shown() {
  story_geometry "$1" || return 1
  near "$(pixels_at "$1" $(at 0.085 0.78))" 247 234 200
}

# map_shown FILE: the campaign map's dialog (data/GUI/Levelauswahl.gui), 0.92 of the height
# high and wide: the point 0.08 of the height from the top (above the story screen's dialog)
# and the point 0.35 of the height left of the middle (beside the main menu's) are on it. (The
# border bands around it cover the table green.)
map_shown() {
  local w h
  read -r w h <<< "$(picture_size "$1")"
  [ -n "$h" ] || return 1
  probe "$1" picture $((w / 2)) $((h / 2)) picture $((w / 2)) $((h * 8 / 100)) \
    picture $((w / 2 - h * 35 / 100)) $((h / 2))
}

# map_point FX FY: the window pixels "X Y" of a point of the map picture ("LA_AuswahlFrame"), in
# fractions of it: the map screen is 0.92 of the height high and 1.3 times that wide, centred;
# its map panel lies at (0.035, 0.1), 0.93 by 0.762 of it, the picture in the panel at (0.009,
# 0.014), 0.982 by 0.972 of it. Needs WIDTH and HEIGHT.
map_point() {
  awk -v w="$WIDTH" -v h="$HEIGHT" -v fx="$1" -v fy="$2" 'BEGIN {
    sh = 0.92 * h; sw = 1.3 * sh; sx = (w - sw) / 2; sy = (h - sh) / 2
    fx0 = sx + 0.035 * sw; fy0 = sy + 0.1 * sh; fw = 0.93 * sw; fh = 0.762 * sh
    mx = fx0 + 0.009 * fw; my = fy0 + 0.014 * fh; mw = 0.982 * fw; mh = 0.972 * fh
    printf "%d %d", mx + fx * mw, my + fy * mh }'
}

# [SECTION] The achievement popup
# data/GUI/Achievements.gui: 0.14 of the height high, 3.3 times that wide, centred, its top
# 0.075 of the height down. Its picture square starts at 0.05 of its width, 0.84 of its height
# high; its heading fills 0.33 to 0.96 of its width and 0.14 to 0.52 of its height.

# popup_crop PART: the crop geometry (WxH+X+Y) of "panel", "picture" or "heading".
popup_crop() {
  awk -v w="$WIDTH" -v h="$HEIGHT" -v part="$1" 'BEGIN {
    ph = 0.14 * h; pw = 3.3 * ph; left = w / 2 - pw / 2; top = 0.075 * h
    if (part == "panel")   { x = left; y = top; cw = pw; ch = ph }
    if (part == "picture") { x = left + 0.05 * pw; y = top + 0.08 * ph; cw = 0.84 * ph; ch = 0.84 * ph }
    if (part == "heading") { x = left + 0.33 * pw; y = top + 0.14 * ph; cw = 0.63 * pw; ch = 0.38 * ph }
    printf "%dx%d+%d+%d", cw, ch, x, y }'
}

# count_pixels FILE CROP FX: the pixels of the crop (WxH+X+Y) for which the ImageMagick
# expression FX holds (ImageMagick: a colour test on every pixel).
count_pixels() {
  convert "$1" -crop "$2" +repage -fx "$3" -format '%[fx:int(mean*w*h+0.5)]' info: 2>/dev/null || echo 0
}

# Golden letters (the headings' font style) and bronze (orange-brown: red over green over blue).
GOLDEN='r > 0.85 && g > 0.7 && b < 0.7 && b < g - 0.15'
BRONZE='r > 0.4 && r - g > 0.12 && g - b > 0.08 && b < 0.55'

# popup_shown FILE: the heading shows golden letters and the picture square a bronze medal.
popup_shown() {
  [ "$(count_pixels "$1" "$(popup_crop heading)" "$GOLDEN")" -ge 150 ] &&
    [ "$(count_pixels "$1" "$(popup_crop picture)" "$BRONZE")" -ge 1000 ]
}

# popup_recorded PREFIX SECONDS: looks at every third recorded picture (the popup stands for
# seconds; looking at each would fall behind the recording on a loaded machine) as they come
# until one shows the popup (kept as PREFIX-popup.png); ends the recording. A picture whose
# popup place shows what the first one (recorded before the popup was earned) showed there is
# passed over at once. False when none did in SECONDS.
popup_recorded() {
  local next=1 frame end=$((SECONDS + $2)) found=1 first panel
  printf -v first '%s-rec-%04d.png' "$1" 1
  panel=$(popup_crop panel)
  while [ "$SECONDS" -lt "$end" ]; do
    # A picture is complete once the one after it has been started.
    printf -v frame '%s-rec-%04d.png' "$1" $((next + 1))
    if [ ! -s "$frame" ]; then
      kill -0 "$recorder" 2>/dev/null || break
      sleep 0.1
      continue
    fi
    printf -v frame '%s-rec-%04d.png' "$1" "$next"
    next=$((next + 3))
    same_crop "$frame" "$first" "$panel" && continue
    popup_shown "$frame" && { cp "$frame" "$1-popup.png"; found=0; break; }
  done
  kill "$recorder" 2>/dev/null; wait "$recorder" 2>/dev/null
  rm -f "$1"-rec-*.png
  return "$found"
}

# [SECTION] Pinned games played on the table screen

# numbers POINTS KIND NAME: the numbers of the line "KIND NAME ..." of a window points file.
numbers() { awk -v k="$2" -v n="$3" '$1 == k && $2 == n { $1 = ""; $2 = ""; print; exit }' "$1"; }

# click_pile POINTS NAME: a click on the pile's top card, as dealt; the mouse is parked after.
click_pile() {
  local x y
  read -r x y <<< "$(numbers "$1" pile "$2")"
  xdotool mousemove --window "$wid" "$x" "$y" click 1
  park_mouse
}

# same_at FILE BEFORE POINTS NAME: the pile's point shows what it showed in BEFORE.
same_at() {
  local x y
  read -r x y <<< "$(numbers "$3" pile "$4")"
  ! differs_at "$1" "$2" "$x" "$y"
}

# no_box FILE: no tutorial page shows.
no_box() { ! tutorial_box "$1" >/dev/null; }

# play_actions SHOTS POINTS FROM TO: plays actions FROM to TO of a window points file, each once
# the one before has changed the table and it stands still.
play_actions() {
  local n
  for n in $(seq "$3" "$4"); do
    play_action_settled "$2" "$n" "$1-action.rgb" || give_up 93 "action $n: the table did not change and settle"
  done
}

# window_crop POINTS NAME: the crop geometry (WxH+X+Y) of a window of a window points file.
window_crop() {
  local l t r b
  read -r l t r b <<< "$(window_rect "$1" "$2")"
  [ -n "${b:-}" ] && echo "$((r - l))x$((b - t))+$l+$t"
}

# window_middle POINTS NAME: "X Y", the middle of a window of a window points file (nothing,
# and false, when the file has no such window).
window_middle() {
  local l t r b
  read -r l t r b <<< "$(window_rect "$1" "$2")"
  [ -n "${b:-}" ] && echo "$(((l + r) / 2)) $(((t + b) / 2))"
}

# click_window POINTS NAME: a click on the middle of a window of the window points; the mouse
# is parked after.
click_window() {
  local x y
  read -r x y <<< "$(window_middle "$1" "$2")"
  xdotool mousemove --window "$wid" "$x" "$y" click 1
  park_mouse
}
# [SECTION] The help screen and the card tooltip
# The help dialog (data/GUI/Hilfe.gui): 0.96 of the window's height high, 1.3 times that wide,
# centred; the topic buttons down its left side, the page (picture, topic text, credits) right
# of them.

# The main menu's Help button, in ten-thousandths of the window's height.
HELP_BUTTON_Y=6918

# help_x F, help_y F: a point of the help dialog, given as fractions of it, in pixels.
help_x() { awk -v w="$WIDTH" -v h="$HEIGHT" -v f="$1" 'BEGIN { printf "%d", w / 2 + (f - 0.5) * 1.3 * 0.96 * h }'; }
help_y() { awk -v h="$HEIGHT" -v f="$1" 'BEGIN { printf "%d", 0.02 * h + f * 0.96 * h }'; }

# help_page_crop: the page part of the help dialog as WxH+X+Y.
help_page_crop() {
  local l t r b
  l=$(help_x 0.28) t=$(help_y 0.1) r=$(help_x 0.96) b=$(help_y 0.87)
  echo "$((r - l))x$((b - t))+$l+$t"
}

# help_shown FILE: the help dialog, as wide as the options' and a little higher.
help_shown() { dialog_shown "$1" picture 0.01; }

# help_page_changed FILE BEFORE: the help dialog shows another page than in BEFORE.
help_page_changed() { help_shown "$1" && ! same_crop "$1" "$2" "$(help_page_crop)"; }

# next_help_page BEFORE NEW: the right arrow key steps the help on; waits for the new page
# standing still, kept as NEW. False when the page did not change.
next_help_page() {
  xdotool key --window "$wid" Right
  wait_for_screen "$2" "$STEP_SECONDS" help_page_changed "$1"
}

# cursor_tooltip_shown FILE BEFORE X Y: the tooltip window at the cursor (data/GUI/Tooltips.gui)
# shows below and right of the point X Y, where BEFORE had something else.
cursor_tooltip_shown() { ! same_crop "$1" "$2" "$((WIDTH / 8))x$((HEIGHT / 32))+$(($3 + 30))+$(($4 + 34))"; }
# [SECTION] The options screen (data/GUI/Optionen.gui)

# options_point FX FY: "X Y" in the window (WIDTH x HEIGHT) of the point at those fractions of
# the options dialog, which is 0.92 of the window's height high, 1.34 times that wide and centred.
options_point() {
  awk -v w="$WIDTH" -v h="$HEIGHT" -v fx="$1" -v fy="$2" \
    'BEGIN { printf "%d %d\n", w / 2 + (fx - 0.5) * 1.2328 * h, h / 2 + (fy - 0.5) * 0.92 * h }'
}

# click_option FX FY: a click at that point of the options dialog (the mouse then moves away).
click_option() {
  local x y
  read -r x y <<< "$(options_point "$1" "$2")"
  click_at "$x" "$y"
}

# option_crop FX FY FW FH: the crop geometry (WxH+X+Y) of that part of the options dialog.
option_crop() {
  local x y x2 y2
  read -r x y <<< "$(options_point "$1" "$2")"
  read -r x2 y2 <<< "$(options_point "$(awk -v a="$1" -v b="$3" 'BEGIN { print a + b }')" \
    "$(awk -v a="$2" -v b="$4" 'BEGIN { print a + b }')")"
  echo "$((x2 - x))x$((y2 - y))+$x+$y"
}

# crop_changed FILE BEFORE CROP: the screenshot differs from BEFORE inside CROP.
crop_changed() { ! same_crop "$1" "$2" "$3"; }

# The options' previews (card set, card back, background) and their next arrows, and the
# full-screen box, as fractions of the dialog.
OPTION_CARDSET_PREVIEW="0.661 0.18 0.09 0.175"
OPTION_BACKGROUND_PREVIEW="0.671 0.56 0.249 0.25"
OPTION_CARDSET_NEXT="0.7745 0.2675"
OPTION_BACKGROUND_NEXT="0.943 0.685"
OPTION_FULLSCREEN_BOX="0.2705 0.1525"
OPTION_BACK="0.5 0.9325"

# The display question (US_Screen in data/GUI/Optionen.gui): a dialog 0.42 of the window's
# height high and 1.6 times that wide, centred; question_point FX FY as options_point.
question_point() {
  awk -v w="$WIDTH" -v h="$HEIGHT" -v fx="$1" -v fy="$2" \
    'BEGIN { printf "%d %d\n", w / 2 + (fx - 0.5) * 0.672 * h, h / 2 + (fy - 0.5) * 0.42 * h }'
}

# question_text_crop: the crop geometry of the question's text line with its countdown.
question_text_crop() {
  local x y x2 y2
  read -r x y <<< "$(question_point 0.07 0.26)"
  read -r x2 y2 <<< "$(question_point 0.93 0.66)"
  echo "$((x2 - x))x$((y2 - y))+$x+$y"
}

# question_shown FILE BEFORE: the question's dialog: the middle of the screen differs from
# BEFORE, and the dialog's fill (just inside its top edge) is no table green.
question_shown() {
  local x y
  differs_at "$1" "$2" $((WIDTH / 2)) $((HEIGHT / 2)) || return 1
  read -r x y <<< "$(question_point 0.5 0.04)"
  probe "$1" picture "$x" "$y"
}


# follow_window: a change of the display (full screen and back) may give the program a new X
# window; `wid` becomes the visible one of the program's name, when there is one.
follow_window() {
  local found
  found=$(xdotool search --onlyvisible --name "Quindle Solitaire" 2>/dev/null | tail -n 1)
  [ -n "$found" ] && wid=$found
  return 0
}

# [SECTION] A developer start of a pinned free game

# start_pinned_game BIN: starts the program on the free game $VARIANT_PATH, game $GAME, waits
# for the title ($shots-title.png) and leaves it with Enter; the mouse is parked.
start_pinned_game() {
  start_program "$1" -SHOW_VIDEO 0 -START_VARIANT "$VARIANT_PATH" -GAME_NAME "$GAME"
  wait_for_screen "$shots-title.png" "$START_SECONDS" loading_screen_shown ||
    give_up 90 "the title screen did not show"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  xdotool windowfocus --sync "$wid" 2>/dev/null
  xdotool key --window "$wid" Return
  park_mouse
}

# card_dealt_at FILE X Y FX FY: the table shows a card at X Y (not the felt, sampled at FX FY).
card_dealt_at() { [ "$(pixels_at "$1" "$2" "$3")" != "$(pixels_at "$1" "$4" "$5")" ]; }

# card_left FILE BEFORE X Y: the card BEFORE showed at X Y has left its place.
card_left() { [ "$(pixels_at "$1" "$3" "$4")" != "$(pixels_at "$2" "$3" "$4")" ]; }

# start_live_recording PREFIX SECONDS [CROP]: records the program's window, or only the part CROP
# of it (WxH+X+Y in the window), at ten pictures a second into PREFIX-rec-NNNN.png for at most
# SECONDS (one screenshot after another may take longer than a popup shows on a loaded machine).
# The recorder runs at the program's own priority: a lowered one starves on a loaded machine and
# misses a popup or a burst of sparks that lasts a few seconds or less. It writes its pictures at
# the quickest compression: at the default one a window of 1024 x 768 took it 1.6 cores at ten
# pictures a second, more than a loaded machine leaves it, and it then grabbed only now and then
# (the pictures between were copies) and missed what lasts a few seconds; at the quickest such a
# window takes it half a core, and a strip of 1024 x 165 a tenth. Sets `recorder`; false when no
# picture came.
start_live_recording() {
  local size x y w h cx cy
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  size="${WIDTH}x$HEIGHT" x=$X y=$Y
  if [ -n "${3:-}" ]; then
    IFS='x+' read -r w h cx cy <<< "$3"
    size="${w}x$h" x=$((X + cx)) y=$((Y + cy))
  fi
  ffmpeg -nostdin -loglevel error -f x11grab -framerate 10 -video_size "$size" \
    -i "$DISPLAY+$x,$y" -t "$2" -compression_level 1 "$1-rec-%04d.png" &
  recorder=$!
  wait_for_file "$1-rec-0002.png" "$STEP_SECONDS"
}

# [SECTION] A new player's free game
# A profile made on the new-profile dialog, the free-game screen (data/GUI/FreiesSpiel.gui), the
# pinned won game of Klondike (draw one) and its results page. The functions that type or take
# screenshots use `shots` (the screenshots' prefix) and `solver` (the search tool).

# The pinned won game: Klondike (draw one) game 5 is won in 125 actions (tablesolver
# KlondikeDrawOne --first 5 --count 1), played by mouse through the search tool's window
# points (window_points, play_actions).
KLONDIKE_GAME=5
KLONDIKE_ACTIONS=(
  "HERZ ASS > F1" "PIK 8 > T1" "PIK 5 > T6" "click HERZ 6" "click KARO 2" "click KREUZ 8" "click HERZ 5"
  "click KREUZ 6" "click PIK 9" "click KREUZ ASS" "KREUZ ASS > F2" "click KARO 5" "click HERZ DAME"
  "HERZ DAME > T4" "KREUZ BUBE > T4" "click KARO BUBE" "click KREUZ 2" "KREUZ 2 > F2" "KREUZ 3 > F2"
  "PIK ASS > F3" "click PIK 3" "click PIK 7" "click PIK DAME" "PIK DAME > T3" "HERZ BUBE > T3" "PIK 2 > F3"
  "KREUZ 9 > T5" "KARO 10 > T4" "PIK KÖNIG > T5" "HERZ 2 > F1" "click HERZ 3" "HERZ 3 > F1" "click KREUZ 4"
  "KREUZ 4 > F2" "click KREUZ DAME" "KREUZ DAME > T2" "click KREUZ KÖNIG" "click KARO 7" "KARO 7 > T1"
  "click KREUZ 5" "KREUZ 5 > F2" "click KREUZ 10" "KREUZ 10 > T3" "KARO 9 > T3" "HERZ 10 > T7"
  "click KARO ASS" "KARO ASS > F4" "click KARO DAME" "click KARO 8" "KARO 8 > T5" "click STOCK"
  "click HERZ 6" "click KARO 2" "KARO 2 > F4" "KARO 3 > F4" "click KREUZ 8" "KREUZ 8 > T3" "click HERZ 5"
  "click KREUZ 6" "KREUZ 6 > F2" "click PIK 9" "click KARO 5" "click KARO BUBE" "KARO BUBE > T2"
  "click PIK 3" "PIK 3 > F3" "click PIK 7" "PIK 7 > T5" "KARO 6 > T5" "KREUZ 7 > F2" "KREUZ 8 > F2"
  "PIK 10 > T2" "HERZ 9 > T2" "PIK 7 > T6" "click KREUZ KÖNIG" "click KARO DAME" "click STOCK"
  "click HERZ 6" "click HERZ 5" "click PIK 9" "PIK 7 > T5" "PIK 9 > T7" "HERZ 8 > T7" "HERZ 4 > F1"
  "HERZ 5 > F1" "HERZ 6 > F1" "click KARO 5" "click KREUZ KÖNIG" "KREUZ KÖNIG > T1" "click KARO DAME"
  "KARO DAME > T1" "PIK BUBE > T1" "KARO 4 > F4" "KARO 5 > F4" "PIK 6 > T2" "PIK 4 > F3" "PIK 5 > F3"
  "PIK 6 > F3" "KARO 6 > F4" "KARO 7 > F4" "PIK 7 > F3" "PIK 8 > F3" "KARO 8 > F4" "KARO 9 > F4"
  "KREUZ 9 > F2" "KREUZ 10 > F2" "KARO 10 > F4" "KREUZ BUBE > F2" "HERZ 7 > F1" "HERZ 8 > F1" "PIK 9 > F3"
  "HERZ 9 > F1" "HERZ 10 > F1" "PIK 10 > F3" "PIK BUBE > F3" "KARO BUBE > F4" "KARO DAME > F4"
  "KREUZ DAME > F2" "KREUZ KÖNIG > F2" "HERZ BUBE > F1" "PIK DAME > F3" "KARO KÖNIG > F4" "HERZ DAME > F1"
  "HERZ KÖNIG > F1" "PIK KÖNIG > F3"
)

# The main menu's free-game button, in ten-thousandths of the height (data/GUI/Hauptmenu.gui).
FREE_GAME_BUTTON_Y=1867
# The free-game screen: a dialog 0.92 of the height high and 1.3 times that wide, centred;
# points inside it as fractions of the dialog. The categories are a row of four, the games a
# column; Klondike is the first category's first game and draw one its first variant.
# "FG_Highscores" opens the chosen variant's highscore page.
FIRST_VARIANT="0.473 0.7275"
FG_HIGHSCORES_BUTTON="0.495 0.9325"

# dialog_point "FX FY": the window pixels "X Y" of a point of the free-game dialog.
dialog_point() {
  set -- $1
  awk -v w="$WIDTH" -v h="$HEIGHT" -v fx="$1" -v fy="$2" \
    'BEGIN { printf "%d %d", w / 2 + (fx - 0.5) * 1.196 * h, 0.04 * h + fy * 0.92 * h }'
}

# free_game_shown FILE: the free-game screen's dialog, as wide as the options'.
free_game_shown() { options_shown "$1"; }

# table_shown FILE: beside the dialog's place the table's background picture covers the menus'
# table green.
table_shown() { probe "$1" picture $((WIDTH / 50)) $((HEIGHT / 2)); }

# dialog_top FILE: the first row, down the middle below the top bar, of a dialog's golden rim.
dialog_top() {
  local x=$((WIDTH / 2)) y points=()
  for ((y = 0; y < HEIGHT; y++)); do points+=("$x" "$y"); done
  pixels_at "$1" "${points[@]}" | awk -F'[(),]' -v from=$((HEIGHT * 8 / 100)) \
    '!found && NR - 1 > from && $2 > 150 && $3 > 120 && $4 < 130 { print NR - 1; found = 1 } END { exit !found }'
}

# results_page_shown FILE TABLE: the results page over the darkened table, its rim 0.1 of the
# height down.
results_page_shown() {
  local top
  results_shown "$1" "$2" && top=$(dialog_top "$1") && [ "$top" -lt $((HEIGHT * 15 / 100)) ]
}

# click_dialog "FX FY": a click at that point of the free-game dialog.
click_dialog() {
  local x y
  read -r x y <<< "$(dialog_point "$1")"
  click_at "$x" "$y"
}

# window_points VARIANT GAME ACTIONS...: the search tool's window points of the game for the
# window's size, into $shots-VARIANT.points.
window_points() {
  local variant=$1 game=$2
  shift 2
  printf '%s\n' "$@" | "$solver" "$variant" --points "${WIDTH}x$HEIGHT" --first "$game" \
    > "$shots-$variant.points" 2> "$shots-$variant.points.err"
  grep -q "^gesture $# " "$shots-$variant.points" || give_up 92 "the search tool did not lay out $variant game $game"
}

# start_free_game NAME GAME: types the game number on the free-game screen and starts it; waits
# for the dealt table.
start_free_game() {
  cp "$shots-$1-chosen.png" "$shots-$1-before-typing.png"
  xdotool type --window "$wid" --delay 120 "$2"
  typing_step "$1-typed" counts_typed "$shots-$1-before-typing.png"
  xdotool key --window "$wid" Return
  xdotool mousemove --window "$wid" 2 $((HEIGHT - 3))
  table_step "$1-dealt" table_shown
  dismiss_help_banner "$shots-$1-dealt.png" "$shots-$1-dealt-clear.png"
  cp "$shots-$1-dealt-clear.png" "$shots-$1-dealt.png"
}

# counts_typed FILE BEFORE: the game number's field (under the picture) differs from BEFORE.
counts_typed() {
  local x y
  read -r x y <<< "$(dialog_point "0.79 0.8225")"
  free_game_shown "$1" && ! same_crop "$1" "$2" "$((HEIGHT * 30 / 100))x$((HEIGHT * 5 / 100))+$((x - HEIGHT * 15 / 100))+$((y - HEIGHT * 25 / 1000))"
}

# open_free_game: from the title to the free-game screen of a known profile.
open_free_game() {
  wait_for_main_menu "$shots-menu.png" || give_up 94 "the title did not lead to the main menu"
  click_at $((WIDTH / 2)) $((HEIGHT * FREE_GAME_BUTTON_Y / 10000))
  step free-game free_game_shown
}

# escape_and_quit: Escape back to the main menu, whose Quit button ends the program.
escape_and_quit() {
  xdotool key --window "$wid" Escape
  step back-to-menu main_menu_shown
  click_quit
  finish_program "the Quit button did not end the program"
}

# create_profile NAME: on the new-profile dialog (the title left with Enter), the new player's
# first strips clicked through and the tutorials switched off, so that no strip covers the
# screens a script looks at; the name typed and taken with Enter. Steps new-profile and typed.
create_profile() {
  turn_new_profile_tutorials_off "$shots-new-profile" || give_up 91 "the new player's strips did not show, end or switch off"
  echo "step new-profile done"
  xdotool type --window "$wid" --delay 120 "$1"
  wait_until "$shots-typed.png" "$STEP_SECONDS" name_field_changed "$shots-new-profile.png" ||
    give_up 91 "the typed name did not show"
  echo "step typed done"
  xdotool key --window "$wid" Return
}

# [SECTION] The looks on a dealt table, a change of the display
# The table's stock and bare felt found through a window points file (`points`), the full-screen
# box of the options, and the pause menu's way back to the main menu.

# The stock's place and a point of bare table left of the piles (window points of the tool).
stock_point() { numbers "$points" pile STOCK; }
bare_point() {
  local l t r b
  read -r l t r b <<< "$(numbers "$points" window I_DRAW)"
  echo "$((l + (r - l) * 6 / 100)) $(((t + b) / 2))"
}

# dominant FILE X Y: "green", "red" or "other": the channel that leads at that pixel.
dominant() {
  local r g b
  IFS='(),' read -r _ r g b <<< "$(pixels_at "$1" "$2" "$3")"
  if [ "${g:-0}" -gt $((r + 10)) ] && [ "$g" -gt "$b" ]; then echo green
  elif [ "${r:-0}" -gt $((g + 10)) ] && [ "$r" -gt "$b" ]; then echo red
  else echo other; fi
}

# table_dealt FILE: the stock shows a card (its pixel is not the bare table's).
table_dealt() {
  local sx sy bx by
  read -r sx sy <<< "$(stock_point)"
  read -r bx by <<< "$(bare_point)"
  [ "$(pixels_at "$1" "$sx" "$sy")" != "$(pixels_at "$1" "$bx" "$by")" ]
}

# stock_crop: a square around the stock's place.
stock_crop() {
  local sx sy
  read -r sx sy <<< "$(stock_point)"
  echo "24x24+$((sx - 12))+$((sy - 12))"
}

# main_or_free FILE: a dialog over the table green (the main menu or the free-game screen).
main_or_free() { main_menu_shown "$1" || options_shown "$1"; }

# fullscreen_box_crop: the crop of the options' full-screen box; fullscreen_box_restored FILE
# BEFORE: it looks as in BEFORE (unticked); fullscreen_box_changed FILE BEFORE: it does not.
fullscreen_box_crop() { option_crop $(awk -v x="${OPTION_FULLSCREEN_BOX% *}" -v y="${OPTION_FULLSCREEN_BOX#* }" \
  'BEGIN { print x - 0.012, y - 0.016, 0.024, 0.032 }'); }
# The tick is told by the red pixels in the box, not by the whole box, whose rim glows while
# the box is marked.
fullscreen_box_tick() {
  local red
  red=$(convert "$1" -crop "$(fullscreen_box_crop)" +repage txt:- |
    sed -n 's/.*: (\([0-9]*\),\([0-9]*\),.*/\1 \2/p' | awk '$1 > $2 + 80 { n++ } END { print n + 0 }')
  [ "$red" -gt 20 ] && echo ticked || echo unticked
}
fullscreen_box_restored() { options_shown "$1" && [ "$(fullscreen_box_tick "$1")" = "$(fullscreen_box_tick "$2")" ]; }
fullscreen_box_changed() { options_shown "$1" && [ "$(fullscreen_box_tick "$1")" != "$(fullscreen_box_tick "$2")" ]; }

# window_shot_following FILE: as window_shot, but after a failed grab the window is looked up
# again (the display changes may give the program a new X window); a script that changes the
# display sets window_shot() { window_shot_following "$1"; }.
window_shot_following() {
  wingrab grab "$wid" "$1" 2>/dev/null && return 0
  follow_window
  return 1
}

# changed_from FILE BEFORE: the screenshot is another picture than BEFORE.
changed_from() { ! same_picture "$1" "$2"; }

# answer_pause_question NAME PAUSED: after a pause menu key that asks first (Give up, Quit),
# waits until its question stands over the pause menu's screenshot PAUSED, then answers yes
# with Enter (before the question shows, Enter would resume the game).
answer_pause_question() {
  wait_for_screen "$shots-$1-asked.png" "$STEP_SECONDS" changed_from "$2" || give_up 91 "the question did not show"
  xdotool key --window "$wid" Return
}

# give_up_game NAME: Escape opens the pause menu, G gives the game up once asked; back at the
# main menu.
give_up_game() {
  window_shot "$shots-$1-table.png"
  xdotool key --window "$wid" Escape
  wait_for_screen "$shots-$1-pause.png" "$STEP_SECONDS" differs_at "$shots-$1-table.png" $((WIDTH / 2)) $((HEIGHT / 2)) ||
    give_up 91 "the pause menu did not open"
  xdotool key --window "$wid" g
  answer_pause_question "$1" "$shots-$1-pause.png"
  step "$1-left" main_or_free
  xdotool key --window "$wid" Escape
  step "$1-main" main_menu_shown
}

# open_options NAME: O in the main menu opens the options.
open_options() {
  xdotool key --window "$wid" o
  step "$1" options_shown
}

# try_full_screen: on the options (their screenshot $shots-display.png), the full-screen box is
# switched and the options left: the display question shows and counts its seconds down; left
# alone, the old display comes back and the options show again, the box as before. Switched
# again and left, the question's Keep (Enter) keeps the change: the main menu comes next. Steps ticked, question, countdown, reverted, ticked-again, question-again.
try_full_screen() {
  click_option $OPTION_FULLSCREEN_BOX
  step ticked fullscreen_box_changed "$shots-display.png"
  click_option $OPTION_BACK
  wait_until "$shots-question.png" "$STEP_SECONDS" question_shown "$shots-ticked.png" ||
    give_up 94 "the display question did not show"
  wait_until "$shots-countdown.png" "$STEP_SECONDS" crop_changed "$shots-question.png" "$(question_text_crop)" ||
    give_up 94 "the question's seconds did not count down"
  echo "step question counts down done"
  step reverted fullscreen_box_restored "$shots-display.png"
  echo "step reverted with the box unticked done"
  # Again, kept.
  click_option $OPTION_FULLSCREEN_BOX
  step ticked-again fullscreen_box_changed "$shots-display.png"
  click_option $OPTION_BACK
  wait_until "$shots-question-again.png" "$STEP_SECONDS" question_shown "$shots-ticked-again.png" ||
    give_up 95 "the display question did not show again"
  xdotool key --window "$wid" Return
}

# The help's pages before the credits: fourteen topics, three with more than one page.
HELP_PAGES=17

# step_help_to_credits: on the help's first page ($shots-page0.png), the right arrow key steps
# through every page (steps page1 ... page17, screenshots $shots-page<n>.png) to the credits
# ($shots-credits.png).
step_help_to_credits() {
  local page
  for page in $(seq 1 "$HELP_PAGES"); do
    next_help_page "$shots-page$((page - 1)).png" "$shots-page$page.png" ||
      give_up 92 "the right arrow key did not show page $page"
    echo "step page$page done"
  done
  cp "$shots-page$HELP_PAGES.png" "$shots-credits.png"
}

# change_looks BEFORE: on the options (their screenshot BEFORE), the card set's and the
# background's next arrows change their previews; waits for both, the screenshot kept as
# $shots-looks.png (step looks).
change_looks() {
  click_option $OPTION_CARDSET_NEXT
  click_option $OPTION_BACKGROUND_NEXT
  wait_until "$shots-looks.png" "$STEP_SECONDS" crop_changed "$1" "$(option_crop $OPTION_CARDSET_PREVIEW)" ||
    give_up 92 "the card set's preview did not change"
  wait_for_screen "$shots-looks.png" "$STEP_SECONDS" crop_changed "$1" \
    "$(option_crop $OPTION_BACKGROUND_PREVIEW)" || give_up 92 "the background's preview did not change"
  echo "step looks done"
}

# leave_title: waits for the title ($shots-title.png) and leaves it with Enter, the mouse in the
# window's top left corner; sets WIDTH and HEIGHT and says "window WxH".
leave_title() {
  wait_for_screen "$shots-title.png" "$START_SECONDS" loading_screen_shown || give_up 90 "the title screen did not show"
  eval "$(xdotool getwindowgeometry --shell "$wid")"
  echo "window ${WIDTH}x$HEIGHT"
  xdotool windowfocus --sync "$wid" 2>/dev/null
  xdotool mousemove --window "$wid" 2 2
  xdotool key --window "$wid" Return
}
