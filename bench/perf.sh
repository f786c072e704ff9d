#!/usr/bin/env bash
# Start time, memory, idle CPU and key latency of the real program, as a player's machine sees
# them (not a test: it prints figures and fails only when the program does not come up).
#
#   bench/perf.sh [BUILD_FOLDER]      (default: build)
#
# Each run starts BUILD_FOLDER/quindle under a virtual X server (xvfb-run -a, a 1024 x 768
# screen) in a window of 1024 x 768 from a seeded config.cfg, with "-SHOW_VIDEO 0" and a profile
# file whose profile is active. Where the program has "-START_VARIANT" (its README says so), it
# deals the pinned Klondike game (draw one, game 1) once the title is left with Enter; else the
# figures are taken at the title screen. The user data folder, HOME and Mesa's shader cache
# ($XDG_CACHE_HOME) live in BUILD_FOLDER/perf-state and are kept from run to run and from one
# call to the next, as on a player's machine; a first run warms them and is not counted, then
# PERF_RUNS (default 5) runs give the medians.
#
# Mesa's llvmpipe draws on LP_NUM_THREADS threads (default here 2; set it to compare); they are
# threads of the program, so the CPU figure counts them.
#
# Figures of a run:
#   start   with "-LOG_LATENCY" (README): the log's time from the program's start to its first
#           frame (the loading screen's), plus, with a deal, the time from the deal to the first
#           frame of the dealt table (the wait at the title for Enter is left out). Without it:
#           from the exec of the program to the first frame showing the title screen, found by
#           reading two of the window's pixels about every millisecond.
#   title   from the exec of the program to the first frame showing the title screen (read
#           from the window's pixels as above: the whole loading counts), plus the deal's time.
#   RssAnon, VmHWM  from /proc/<pid>/status once the table (or title) has stood for 10 s, the
#           mouse parked in a corner: the hint bar is full then.
#   CPU     the program's user and system time over the next 10 s, in percent of one core.
#   hint    with a deal and "-LOG_LATENCY": the H key (a hint) from taking it off the queue to
#           the return of the buffer swap that shows it, from the log.
# Needs xvfb-run, xdotool and python3. Run files: BUILD_FOLDER/perf-state/run-<n>.txt.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/e2e/common.sh"

SETTLE_SECONDS=10
IDLE_SECONDS=10
VARIANT_PATH=KLASSIKER/KLONDIKE/KLONDIKE_DRAW_ONE
GAME=1
TABLE_GREEN_RGB="30 100 50"

# [SECTION] Reading the window

# poll_title START_NS: waits (at most 120 s) for the title screen: the middle of the window is
# the title picture's green and the point just above the 16:9 picture is the table green (the
# loading screen has bands there). Prints the milliseconds from START_NS (CLOCK_MONOTONIC) to
# the first sight of it; fails when it does not come.
poll_title() {
  python3 - "$wid" "$1" $TABLE_GREEN_RGB <<'PY'
import ctypes, sys, time
wid, start_ns = int(sys.argv[1]), int(sys.argv[2])
green = tuple(int(v) for v in sys.argv[3:6])
x11 = ctypes.cdll.LoadLibrary("libX11.so.6")
x11.XOpenDisplay.restype = ctypes.c_void_p
x11.XGetImage.restype = ctypes.c_void_p
x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                          ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
x11.XFree.argtypes = [ctypes.c_void_p]
display = x11.XOpenDisplay(None)
if not display:
    sys.exit(1)

class XImage(ctypes.Structure):  # the leading fields of Xlib's XImage
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.POINTER(ctypes.c_ubyte))]

def pixel(x, y):
    image = x11.XGetImage(display, wid, x, y, 1, 1, 0xFFFFFFFF, 2)  # ZPixmap
    if not image:
        return None
    data = ctypes.cast(image, ctypes.POINTER(XImage)).contents.data
    rgb = (data[2], data[1], data[0])
    x11.XFree(ctypes.cast(data, ctypes.c_void_p))
    x11.XFree(image)
    return rgb

width, height = 1024, 768
picture_top = (height - width * 9 // 16) // 2
deadline = time.monotonic() + 120
while time.monotonic() < deadline:
    middle, above = pixel(width // 2, height // 2), pixel(width // 2, picture_top - 3)
    now = time.clock_gettime_ns(time.CLOCK_MONOTONIC)
    if middle and above and middle != green and middle[1] > middle[0] and middle[1] > middle[2] and above == green:
        print("%.1f" % ((now - start_ns) / 1e6))
        sys.exit(0)
    time.sleep(0.001)
sys.exit(1)
PY
}

# The program's user plus system time in clock ticks (all its threads).
cpu_ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }

# status_kib FIELD: a field of /proc/<pid>/status in KiB.
status_kib() { awk -v f="$1:" '$1 == f {print $2}' "/proc/$pid/status"; }

# latency_ms PATTERN: the first number of milliseconds on the latency log's line matching it.
latency_ms() {
  grep -a "latency: $1" "$log" 2>/dev/null | tail -n 1 | grep -o '[0-9.]* ms' | head -n 1 | cut -d' ' -f1
}

# log_count PATTERN: how many latency log lines match the pattern so far.
log_count() { grep -ac "latency: $1" "$log" 2>/dev/null; }

# wait_for_log PATTERN SECONDS [SEEN]: waits for a latency log line matching the pattern, beyond
# the SEEN (default 0) such lines already there.
wait_for_log() {
  local end=$((SECONDS + $2)) seen=${3:-0}
  while [ "$SECONDS" -lt "$end" ]; do
    [ "$(log_count "$1")" -gt "$seen" ] && return 0
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.05
  done
  return 1
}

# [SECTION] One run, inside the virtual X server

if [ "${1:-}" = "--inside-x" ]; then
  bin=$2 out=$3 deal=$4 latency=$5 log=$6
  args=(-SHOW_VIDEO 0)
  [ "$deal" = 1 ] && args+=(-START_VARIANT "$VARIANT_PATH" -GAME_NAME "$GAME")
  [ "$latency" = 1 ] && args+=(-LOG_LATENCY 1)
  xdotool mousemove 2 2
  start_ns=$(python3 -c 'import time; print(time.clock_gettime_ns(time.CLOCK_MONOTONIC))')
  start_program "$bin" "${args[@]}"
  title_ms=$(poll_title "$start_ns") || give_up 91 "the title screen did not show"
  if [ "$latency" = 1 ]; then
    wait_for_log "first frame shown" 30 || give_up 92 "no first-frame line in the latency log"
    start_ms=$(latency_ms "first frame shown")
  else
    start_ms=$title_ms
  fi
  if [ "$deal" = 1 ]; then
    xdotool windowfocus --sync "$wid" 2>/dev/null
    xdotool key --window "$wid" Return
    xdotool mousemove 2 2
    if [ "$latency" = 1 ]; then
      wait_for_log "first frame of the dealt table" 60 || give_up 93 "the table was not dealt"
      deal_ms=$(grep -a "latency: first frame of the dealt table" "$log" | tail -n 1 |
        grep -o '[0-9.]* ms after the deal' | cut -d' ' -f1)
      start_ms=$(awk -v a="$start_ms" -v b="${deal_ms:-0}" 'BEGIN { printf "%.1f", a + b }')
      title_ms=$(awk -v a="$title_ms" -v b="${deal_ms:-0}" 'BEGIN { printf "%.1f", a + b }')
    fi
  fi

  # The table (or title) stands still, the mouse in the corner, until the hint bar is full.
  sleep "$SETTLE_SECONDS"
  rss_anon=$(status_kib RssAnon) hwm=$(status_kib VmHWM) threads=$(status_kib Threads)
  ticks=$(cpu_ticks)
  sleep "$IDLE_SECONDS"
  cpu=$(awk -v a="$ticks" -v b="$(cpu_ticks)" -v hz="$(getconf CLK_TCK)" -v s="$IDLE_SECONDS" \
    'BEGIN { printf "%.1f", 100 * (b - a) / hz / s }')

  hint_ms=""
  if [ "$deal" = 1 ] && [ "$latency" = 1 ]; then
    # The Enter that left the title has its own line: wait for the H key's.
    seen=$(log_count "key press shown")
    xdotool key --window "$wid" h
    wait_for_log "key press shown" 10 "$seen" && hint_ms=$(latency_ms "key press shown")
  fi
  echo "start_ms=$start_ms title_ms=$title_ms rss_anon_kib=$rss_anon hwm_kib=$hwm cpu_pct=$cpu hint_ms=${hint_ms:--} threads=$threads" > "$out"
  kill -TERM "$pid"
  finish_program "the program did not end on SIGTERM"
fi

# [SECTION] The runs

build=$(cd "${1:-build}" && pwd) || { echo "no build folder ${1:-build}" >&2; exit 2; }
bin=$build/quindle
[ -x "$bin" ] || { echo "no quindle program in $build" >&2; exit 2; }
runs=${PERF_RUNS:-5}
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
state=$build/perf-state
export HOME=$state/home XDG_CACHE_HOME=$state/cache XDG_DATA_HOME=$state/share QUINDLE_NO_DIALOGS=1
folder=$XDG_DATA_HOME/quindle
mkdir -p "$HOME" "$XDG_CACHE_HOME" "$folder"
log=$folder/logs/logfile.log

readme=$here/../README.md
deal=0 latency=0
grep -q -- "-START_VARIANT" "$readme" && deal=1
grep -q -- "-LOG_LATENCY" "$readme" && latency=1

cd "$build"
for run in $(seq 0 "$runs"); do
  # The player's files: the active profile (its tutorials done: a tutorial page pulses and
  # would keep the table busy), and the settings as the program writes them after its first
  # run (textures suspended until used, unused ones after 5 s) in a window of 1024 x 768.
  copy_profile_file "$here/../tests/data/profiles/two_profiles.prf" "$folder/profile.prf"
  printf '%s\n' '<MyEngineParams><ENGINE_PARAMS><D3DINITPARAMS><WINDOW SIZE_X="1024" SIZE_Y="768"/>' \
    '<DISP_MODE RES_X="1024" RES_Y="768"/><PRESENTER_PARAMS FULLSCREEN="0"/></D3DINITPARAMS>' \
    '<TEXINITPARAMS SUSPEND_ON_TEX_CREATE="0" SUSPEND_ON_TEX_LOAD="1" OVERRIDE_AUTO_SUSPEND="1"' \
    ' OVERRIDE_AUTO_SUSPEND_TIME="5000" ACTUAL_TICKCOUNT="0"/></ENGINE_PARAMS></MyEngineParams>' > "$folder/config.cfg"
  rm -f "$log"
  virtual_x -s "-screen 0 1024x768x24" "$here/perf.sh" --inside-x "$bin" "$state/run-$run.txt" "$deal" \
    "$latency" "$log" > "$state/run-$run.log" 2>&1 ||
    { echo "run $run failed:" >&2; cat "$state/run-$run.log" >&2; exit 1; }
done

# median FIELD: the median of the counted runs' values of the field ("-" when there are none).
median() {
  for run in $(seq 1 "$runs"); do
    tr ' ' '\n' < "$state/run-$run.txt" | awk -F= -v f="$1" '$1 == f && $2 != "-" {print $2}'
  done | sort -g | awk '{v[NR] = $1} END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2];
    else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
mib() { awk -v k="$1" 'BEGIN { if (k == "-") print "-"; else printf "%.1f", k / 1024 }'; }

where="title screen"
[ "$deal" = 1 ] && where="dealt table (Klondike draw one, game $GAME)"
echo "quindle at the $where, 1024 x 768 window, LP_NUM_THREADS=$LP_NUM_THREADS, median of $runs warm runs"
printf '%-34s %10s  %s\n' "figure" "median" "goal"
printf '%-34s %10s  %s\n' "start to first frame (ms)" "$(median start_ms)" "under 265"
printf '%-34s %10s  %s\n' "start to the title, plus deal (ms)" "$(median title_ms)" "under 800 (700 + 100)"
printf '%-34s %10s  %s\n' "RssAnon, settled (MiB)" "$(mib "$(median rss_anon_kib)")" "under 40"
printf '%-34s %10s\n' "VmHWM (MiB)" "$(mib "$(median hwm_kib)")"
printf '%-34s %10s  %s\n' "CPU over 10 s idle (% of a core)" "$(median cpu_pct)" "at most 0.5"
printf '%-34s %10s  %s\n' "hint key to repainted frame (ms)" "$(median hint_ms)" "under 5"
printf '%-34s %10s\n' "threads" "$(median threads)"
