# What the end-to-end scripts share (sourced, not run): finding the program, a temporary user
# data folder, test cases, pixels of screenshots, and starting and ending the program inside
# the virtual X server.

# The colour of one pixel of a screenshot (x, y as fractions of its size), as srgb(r,g,b).
pixel_colour() {
  local size
  size=$(identify -format '%w %h' "$1" 2>/dev/null) || return 1
  set -- "$1" $size "$2" "$3"
  local x y
  x=$(awk -v w="$2" -v f="$4" 'BEGIN { printf "%d", w * f }')
  y=$(awk -v h="$3" -v f="$5" 'BEGIN { printf "%d", h * f }')
  convert "$1" -crop "1x1+$x+$y" -depth 8 txt:- 2>/dev/null | grep -o 'srgb([0-9,]*)' | head -n 1
}

# The colour of the screenshot's middle pixel.
middle_colour() { pixel_colour "$1" 0.5 0.5; }

# Starts the program (its arguments follow) on the X server and waits for its window: sets
# `pid` and `wid`, or exits with 90 when no window appears.
start_program() {
  SDL_VIDEODRIVER=x11 "$@" &
  pid=$!
  wid=$(timeout 20 xdotool search --sync --onlyvisible --name "Quindle Solitaire" 2>/dev/null | head -n 1)
  if [ -z "$wid" ]; then
    echo "no window appeared" >&2
    kill "$pid" 2>/dev/null; wait "$pid" 2>/dev/null
    exit 90
  fi
}

# Waits up to ten seconds for the program to end and exits with its exit code; exits with 93
# (saying MESSAGE) when it does not end.
finish_program() {
  for _ in $(seq 1 100); do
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

# Outside the X server: sets `build`, `bin` (the program) and `work` (a temporary folder,
# removed at exit, holding the user data folder), and counts the cases of `check`.
prepare_run() {
  build=$(cd "${1:-build}" && pwd) || { echo "no build folder ${1:-build}" >&2; exit 2; }
  bin=""
  for candidate in "$build/quindle" "$build/game/quindle"; do
    [ -x "$candidate" ] && bin=$candidate && break
  done
  [ -n "$bin" ] || { echo "no quindle program in $build" >&2; exit 2; }
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  export XDG_DATA_HOME="$work/share"
  export QUINDLE_NO_DIALOGS=1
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
