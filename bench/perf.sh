#!/usr/bin/env bash
# Start time, memory, idle CPU and key latency of the real program, as a player's machine sees
# them, and beside it the same figures of the solitaire programs a player would pick instead
# (not a test: it prints figures and always ends with 0 once it could start).
#
#   bench/perf.sh [--peers] [BUILD_FOLDER]      (default: build)
#
# Each run starts BUILD_FOLDER/quindle under a virtual X server (xvfb-run -a, a 1024 x 768
# screen) in a window of 1024 x 768 from a seeded config.cfg, with "-SHOW_VIDEO 0" and a profile
# file whose profile is active. Where the program has "-START_VARIANT" (its README says so), it
# deals the pinned Klondike game (draw one, game 1) once the title is left with Enter; else the
# figures are taken at the title screen. The user data folder, HOME and Mesa's shader cache
# ($XDG_CACHE_HOME) live in BUILD_FOLDER/perf-state and are kept from run to run and from one
# call to the next, as on a player's machine. Every round runs the program twice, with the
# music playing (the settings' default volume) and with the music muted (MUSICVOLUME 0), and
# with --peers each installed peer once: Aisleriot ("sol -v klondike") and KPatience ("kpat
# --gametype klondike"), each in a fresh HOME (no saved game) with a window of 1024 x 768 and a
# session bus of its own, started before the clock runs. A first round warms the caches and is
# not counted, then PERF_RUNS (default 5) rounds give the medians. With PERF_PROFILE=FOLDER, `perf
# record -g` samples each of our runs over its idle seconds into FOLDER/idle-<round>-<kind>.data,
# and over the 3 s from just before the deal key into FOLDER/deal-<round>-<kind>.data.
#
# Mesa's llvmpipe draws on LP_NUM_THREADS threads (default here 2; set it to compare); they are
# threads of the program, so the CPU figure counts them.
#
# How the figures are read. "On screen" means read from the X server, not from a program's log:
# a watcher asks the XDamage extension to tell it each time the screen's pixels change (damage
# on the root window, which covers every window on it), and on each change reads the screen's
# pixels (every 16th pixel of every 16th row) and checks them for the look it waits for:
#   title   the title screen: the middle of the screen is the title picture's green and the point
#           just above the 16:9 picture is the table green (the loading screen has bands there);
#           these two pixels are all it reads, so that the watcher costs little while the
#           program loads.
#   table   a card table: felt (green leads, not dark) on at least a quarter of the points and
#           cards (points that are not felt inside the felt's bounds) on at least 2 % of them;
#           for our program also its top and bottom bars (mostly dark rows), which the title
#           has not.
# A sighting counts at the time the change that showed it was reported.
#   exec to title        from the exec of the program to the title on screen.
#   deal key to table    from the Enter that leaves the title (sent through the XTEST extension)
#                        to the dealt table on screen; before it, the table screen (bars and
#                        felt, the cards not yet landed: the deal flies them in) on screen.
#   exec to table        ours: the two above added (the wait at the title for Enter is left
#                        out); a peer: from its exec to its table on screen.
#   start (log)          with "-LOG_LATENCY" (README): the log's time from the program's start to
#                        its first frame, plus the log's time from the deal to the first frame of
#                        the dealt table.
#   title + deal (log)   exec to title on screen plus the log's deal time.
#   RssAnon, VmHWM       from /proc/<pid>/status once the table (or title) has stood for 10 s,
#                        the mouse parked in a corner: the hint bar is full then.
#   idle figures         over the next 10 s: the CPU time of all the program's threads
#                        (/proc/<pid>/task/*/schedstat) in percent of one core, of its sound
#                        threads (SDL's audio thread: the music's decoding and the mixing) and of
#                        the others; the screen updates per second (damage reported apart by
#                        more than 8 ms: what the program sent to the screen, changed or not);
#                        the main loop's wake-ups (voluntary context switches of the main
#                        thread: each time it went to sleep by itself) and all the threads'
#                        context switches per second.
#   hint key             the hint key (ours and KPatience H, Aisleriot Ctrl+H) sent through XTEST
#                        at a quiet moment (once the screen rested 200 ms, right after its next
#                        update, so that a clock's next second is far) to the first change that
#                        shows other pixels than before the key in the band between a tenth of
#                        the height from the top and 0.88 of it (the table: our bars' clock and
#                        hint-bar sparkle, the peers' menus, tool bars and status bars lie
#                        outside; a redraw of the same picture, as KPatience sends at once, does
#                        not count); and with "-LOG_LATENCY" the log's time from taking the key
#                        off the queue to the return of the buffer swap.
# Needs xvfb-run, xdotool and python3 with Xlib, libXdamage and libXtst; --peers needs
# dbus-daemon. Run files: BUILD_FOLDER/perf-state/run-<round>-<kind>.txt and .log.
set -uo pipefail

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/e2e/common.sh"

# PERF_SETTLE_SECONDS=0 takes the idle figures right after the deal, while the hint bar fills.
SETTLE_SECONDS=${PERF_SETTLE_SECONDS:-10}
IDLE_SECONDS=10
VARIANT_PATH=KLASSIKER/KLONDIKE/KLONDIKE_DRAW_ONE
GAME=1
# The peers: command, name in the tables, hint key (X key names joined by "+").
PEERS=("sol|Aisleriot|Control_L+h" "kpat|KPatience|h")

# [SECTION] Reading the screen
# Small python pieces over Xlib, XDamage and XTEST (ctypes), each started with the shared part
# first. Times are the wall clock's (time.time() there, EPOCHREALTIME here).

X_SHARED=$(cat <<'PY'
import ctypes as C, os, select, sys, time
x11, xdamage, xtest = (C.cdll.LoadLibrary(n) for n in ("libX11.so.6", "libXdamage.so.1", "libXtst.so.6"))
x11.XOpenDisplay.restype = x11.XGetImage.restype = C.c_void_p
x11.XDefaultRootWindow.restype = x11.XStringToKeysym.restype = xdamage.XDamageCreate.restype = C.c_ulong
x11.XGetImage.argtypes = [C.c_void_p, C.c_ulong, C.c_int, C.c_int, C.c_uint, C.c_uint, C.c_ulong, C.c_int]
for name in ("XDefaultRootWindow", "XConnectionNumber", "XPending", "XFlush"):
    getattr(x11, name).argtypes = [C.c_void_p]
x11.XDisplayWidth.argtypes = x11.XDisplayHeight.argtypes = [C.c_void_p, C.c_int]
x11.XNextEvent.argtypes = [C.c_void_p, C.c_void_p]
x11.XFree.argtypes = [C.c_void_p]
x11.XStringToKeysym.argtypes = [C.c_char_p]
x11.XKeysymToKeycode.argtypes = [C.c_void_p, C.c_ulong]
xdamage.XDamageQueryExtension.argtypes = [C.c_void_p, C.c_void_p, C.c_void_p]
xdamage.XDamageCreate.argtypes = [C.c_void_p, C.c_ulong, C.c_int]
xdamage.XDamageSubtract.argtypes = [C.c_void_p, C.c_ulong, C.c_ulong, C.c_ulong]
xtest.XTestFakeKeyEvent.argtypes = [C.c_void_p, C.c_uint, C.c_int, C.c_ulong]

class XImage(C.Structure):  # the leading fields of Xlib's XImage
    _fields_ = [("width", C.c_int), ("height", C.c_int), ("xoffset", C.c_int), ("format", C.c_int),
                ("data", C.c_void_p)] + [(n, C.c_int) for n in ("byte_order", "unit", "bit_order", "pad",
                                                                 "depth", "bytes_per_line", "bits_per_pixel")]

display = x11.XOpenDisplay(None) or sys.exit("no X display")
root = x11.XDefaultRootWindow(display)
W, H = x11.XDisplayWidth(display, 0), x11.XDisplayHeight(display, 0)
codes = (C.c_int(), C.c_int())
xdamage.XDamageQueryExtension(display, C.byref(codes[0]), C.byref(codes[1])) or sys.exit("no XDamage extension")
damage = xdamage.XDamageCreate(display, root, 3)  # an event each time the screen goes from clean to changed
x11.XFlush(display)
event = C.create_string_buffer(256)
TABLE_GREEN = (30, 100, 50)

def next_update(deadline):
    """Waits (until the wall clock's DEADLINE at most) for a change of the screen; the time it
    was reported, None at the deadline. The change is marked seen: the next one reports again."""
    while not x11.XPending(display):
        if deadline <= time.time():
            return None
        select.select([x11.XConnectionNumber(display)], [], [], deadline - time.time())
    seen = time.time()
    while x11.XPending(display):
        x11.XNextEvent(display, event)
    xdamage.XDamageSubtract(display, damage, 0, 0)
    x11.XFlush(display)
    return seen

def grab(x=0, y=0, w=None, h=None):
    """The pixels of that part of the screen (all of it by default) as bytes, 4 a pixel (blue,
    green, red, unused), row after row; None when they cannot be read."""
    w, h = w or W, h or H
    image = x11.XGetImage(display, root, x, y, w, h, 0xFFFFFFFF, 2)  # ZPixmap, 32 bits a pixel
    if not image:
        return None
    info = C.cast(image, C.POINTER(XImage)).contents
    data = C.string_at(info.data, info.bytes_per_line * h)
    x11.XFree(info.data)
    x11.XFree(image)
    return data

def reader(data):
    """A function (x, y) -> (r, g, b) over a whole screen's grab."""
    line = len(data) // H
    return lambda x, y: (data[y * line + 4 * x + 2], data[y * line + 4 * x + 1], data[y * line + 4 * x])

def pixel(x, y):
    """One pixel of the screen now as (r, g, b) (black when it cannot be read)."""
    data = grab(x, y, 1, 1) or bytes(4)
    return data[2], data[1], data[0]

def felt(p):
    """Table felt: green leads and is not dark (our bars are dark green, not felt)."""
    return p[1] >= 45 and p[1] > p[0] + 15 and p[1] > p[2] + 10

def title(at):
    """The title screen: the title picture's green in the middle, the table green above it."""
    middle, above = at(W // 2, H // 2), at(W // 2, (H - W * 9 // 16) // 2 - 3)
    return middle != TABLE_GREEN and middle[1] > max(middle[0], middle[2]) and above == TABLE_GREEN

def table(at, cards_needed=True):
    """A card table: felt on a quarter of the points at least, cards on it on 2 % of them."""
    rows = [[at(x, y) for x in range(8, W, 16)] for y in range(8, H, 16)]
    spots = [(i, j) for i, row in enumerate(rows) for j, p in enumerate(row) if felt(p)]
    if len(spots) * 4 < len(rows) * len(rows[0]):
        return False
    if not cards_needed:
        return True
    top, bottom = min(i for i, _ in spots), max(i for i, _ in spots)
    left, right = min(j for _, j in spots), max(j for _, j in spots)
    cards = sum(not felt(p) for row in rows[top:bottom + 1] for p in row[left:right + 1])
    return cards * 50 >= len(rows) * len(rows[0])

def bars(at):
    """Our table screen's bars: the rows near the top and the bottom edge mostly dark."""
    dark = lambda y: sum(max(at(x, y)) < 60 for x in range(8, W, 16)) * 10 >= 6 * len(range(8, W, 16))
    return dark(24) and dark(H - 24)

LOOKS = {"table": table, "our-table": lambda at: bars(at) and table(at),
         "our-table-screen": lambda at: bars(at) and table(at, False)}

def table_band():
    """The pixels of the band where the cards lie: from a tenth of the height to 0.88 of it."""
    return grab(0, H // 10, W, H * 88 // 100 - H // 10)

def sighting(look, deadline, before=None):
    """The time of the first change after which the screen shows the look ("changed": other
    pixels in the table's band than BEFORE); None when the deadline comes first. A change
    reported while the pixels were being read may be the one that showed it: then the end of
    the reading counts. Looks joined by commas are waited for one after the other: a list of
    their times then."""
    if "," in look:
        times = []
        for one in look.split(","):
            times.append(sighting(one, deadline, before))
            if times[-1] is None:
                return None
        return times
    while (seen := next_update(deadline)) is not None:
        if look == "title":
            shown = title(pixel)
        elif look == "changed":
            shown = table_band() not in (None, before)
        else:
            data = grab()
            shown = data is not None and LOOKS[look](reader(data))
        if shown:
            return time.time() if x11.XPending(display) else seen
    return None
PY
)

# x_python PIECE ARGS...: runs the python piece after the shared part, on the X server.
x_python() { python3 -c "$X_SHARED"$'\n'"$1" "${@:2}"; }

# watch_screen LOOK SECONDS: prints "ready" once it watches, then the time (wall clock) when
# the screen first showed the look, or "none" when it did not within SECONDS.
watch_screen() {
  x_python '
print("ready", flush=True)
seen = sighting(sys.argv[1], time.time() + float(sys.argv[2]))
print("none" if seen is None else "%.6f" % seen)' "$@"
}

# press_and_watch KEYS LOOK SECONDS: at a quiet moment, presses the keys through XTEST (X key
# names joined by "+") and prints the milliseconds to the first change that shows the look
# ("changed": the first change of the pixels where the cards lie; a redraw of the same picture
# does not count); fails when none came within SECONDS. The quiet moment: once the
# screen rested 200 ms (waiting 5 s at most), right after its next update (a clock's second:
# the one after it is far), or after 1.2 s without one.
press_and_watch() {
  x_python '
rest_until = time.time() + 5
while time.time() < rest_until and next_update(time.time() + 0.2) is not None:
    pass
if next_update(time.time() + 1.2) is not None:
    time.sleep(0.02)
    next_update(time.time())
keys = [x11.XKeysymToKeycode(display, x11.XStringToKeysym(k.encode())) for k in sys.argv[1].split("+")]
before = table_band()
pressed = time.time()
for down, order in ((1, keys), (0, keys[::-1])):
    for key in order:
        xtest.XTestFakeKeyEvent(display, key, down, 0)
x11.XFlush(display)
seen = sighting(sys.argv[2], pressed + float(sys.argv[3]), before)
seen is None and sys.exit(1)
print(" ".join("%.1f" % ((s - pressed) * 1000) for s in (seen if isinstance(seen, list) else [seen])))' "$@"
}

# idle_figures PID SECONDS: over SECONDS of the program standing still, prints its CPU (all
# threads, the sound threads), screen updates, main-thread wake-ups and all threads' context
# switches as "name=value" words.
idle_figures() {
  x_python '
pid, seconds = sys.argv[1], float(sys.argv[2])
def threads():
    """Each thread: CPU ns, voluntary and involuntary switches, whether it is a sound thread."""
    found = {}
    for tid in os.listdir("/proc/%s/task" % pid):
        try:
            base = "/proc/%s/task/%s/" % (pid, tid)
            status = dict(line.split(":", 1) for line in open(base + "status"))
            found[tid] = (int(open(base + "schedstat").read().split()[0]), int(status["voluntary_ctxt_switches"]),
                          int(status["nonvoluntary_ctxt_switches"]), status["Name"].strip().startswith("SDLAudio"))
        except (OSError, KeyError, ValueError):
            pass
    return found
next_update(time.time())
before, start, updates, last = threads(), time.time(), 0, 0.0
while (seen := next_update(start + seconds)) is not None:
    updates, last = updates + (seen - last > 0.008), seen
after, took = threads(), time.time() - start
def change(field, which):
    return sum(v[field] - before.get(t, (0, 0, 0, 0))[field] for t, v in after.items() if which(t, v))
cpu, sound = change(0, lambda t, v: True), change(0, lambda t, v: v[3])
print("cpu_pct=%.2f cpu_rest_pct=%.2f cpu_sound_pct=%.2f updates_per_s=%.1f wakeups_per_s=%.1f switches_per_s=%.1f" % (
    cpu / took / 1e7, (cpu - sound) / took / 1e7, sound / took / 1e7, updates / took,
    change(1, lambda t, v: t == pid) / took, (change(1, lambda t, v: True) + change(2, lambda t, v: True)) / took))' "$@"
}

# start_watch LOOK FILE: starts watch_screen in the background into FILE (its pid in
# `watcher`) and returns once it watches.
start_watch() {
  watch_screen "$1" 120 > "$2" &
  watcher=$!
  local end=$((SECONDS + 30))
  until grep -q ready "$2" 2>/dev/null; do
    kill -0 "$watcher" 2>/dev/null && [ "$SECONDS" -lt "$end" ] || return 1
    sleep 0.01
  done
}

# watched_ms START FILE: waits for the watcher's answer and prints the milliseconds from START
# (an EPOCHREALTIME) to its sighting; fails when it saw nothing.
watched_ms() {
  local end=$((SECONDS + 130)) seen=""
  while [ -z "$seen" ] && [ "$SECONDS" -lt "$end" ]; do
    sleep 0.02
    seen=$(sed -n 2p "$2" 2>/dev/null)
  done
  [ -n "$seen" ] && [ "$seen" != none ] || return 1
  awk -v a="$1" -v b="$seen" 'BEGIN { printf "%.1f", (b - a) * 1000 }'
}

# [SECTION] Reading the program's log and /proc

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

# settled_figures: once the program stood SETTLE_SECONDS, its memory and then its idle figures
# as "name=value" words.
settled_figures() {
  sleep "$SETTLE_SECONDS"
  local recorder=""
  if [ -n "${PERF_PROFILE:-}" ]; then
    mkdir -p "$PERF_PROFILE"
    perf record -q -g -o "$PERF_PROFILE/idle-$(basename "$out" .txt).data" -p "$pid" -- sleep "$IDLE_SECONDS" \
      > /dev/null 2>&1 &
    recorder=$!
  fi
  echo "rss_anon_kib=$(status_kib RssAnon) hwm_kib=$(status_kib VmHWM) threads=$(status_kib Threads)" \
    "$(idle_figures "$pid" "$IDLE_SECONDS")"
  [ -z "$recorder" ] || wait "$recorder"
}

# [SECTION] One run of our program, inside the virtual X server

# run_ours BIN OUT DEAL LATENCY: one run, its figures into OUT.
run_ours() {
  local bin=$1 out=$2 deal=$3 latency=$4 args=(-SHOW_VIDEO 0) seen="$2.seen"
  [ "$deal" = 1 ] && args+=(-START_VARIANT "$VARIANT_PATH" -GAME_NAME "$GAME")
  [ "$latency" = 1 ] && args+=(-LOG_LATENCY 1)
  xdotool mousemove 2 2
  start_watch title "$seen" || give_up 91 "the screen could not be watched"
  local start=$EPOCHREALTIME
  start_program "$bin" "${args[@]}"
  local title_ms start_ms deal_ms="" deal_px_ms="" screen_px_ms="" hint_ms="" hint_px_ms="" title_plus=""
  title_ms=$(watched_ms "$start" "$seen") || give_up 91 "the title screen did not show"
  start_ms=$title_ms
  if [ "$latency" = 1 ]; then
    wait_for_log "first frame shown" 30 || give_up 92 "no first-frame line in the latency log"
    start_ms=$(latency_ms "first frame shown")
  fi
  if [ "$deal" = 1 ]; then
    xdotool windowfocus --sync "$wid" 2>/dev/null
    local seen_ms recorder=""
    if [ -n "${PERF_PROFILE:-}" ]; then
      mkdir -p "$PERF_PROFILE"
      perf record -q -g -o "$PERF_PROFILE/deal-$(basename "$out" .txt).data" -p "$pid" -- sleep 3 \
        > /dev/null 2>&1 &
      recorder=$!
      sleep 0.5 # perf record attaches
    fi
    seen_ms=$(press_and_watch Return our-table-screen,our-table 60) || give_up 93 "the dealt table did not show"
    [ -z "$recorder" ] || wait "$recorder"
    screen_px_ms=${seen_ms%% *}
    deal_px_ms=${seen_ms##* }
    if [ "$latency" = 1 ]; then
      wait_for_log "first frame of the dealt table" 60 || give_up 93 "the table was not dealt"
      deal_ms=$(grep -a "latency: first frame of the dealt table" "$log" | tail -n 1 |
        grep -o '[0-9.]* ms after the deal' | cut -d' ' -f1)
    fi
  fi
  local settled
  settled=$(settled_figures)
  if [ "$deal" = 1 ]; then
    # The Enter that left the title has its own log line: the H key's comes after it.
    local lines
    lines=$(log_count "key press shown")
    hint_px_ms=$(press_and_watch h changed 10)
    [ "$latency" = 1 ] && wait_for_log "key press shown" 10 "$lines" && hint_ms=$(latency_ms "key press shown")
  fi
  local sum="$title_ms" log_sum="$start_ms"
  if [ -n "$deal_px_ms" ]; then
    sum=$(awk -v a="$title_ms" -v b="$deal_px_ms" 'BEGIN { printf "%.1f", a + b }')
  fi
  if [ -n "$deal_ms" ]; then
    log_sum=$(awk -v a="$start_ms" -v b="$deal_ms" 'BEGIN { printf "%.1f", a + b }')
    title_plus=$(awk -v a="$title_ms" -v b="$deal_ms" 'BEGIN { printf "%.1f", a + b }')
  fi
  echo "start_ms=$log_sum title_ms=${title_plus:-$title_ms} title_px_ms=$title_ms deal_px_ms=${deal_px_ms:--}" \
    "screen_px_ms=${screen_px_ms:--}" \
    "table_px_ms=$sum hint_ms=${hint_ms:--} hint_px_ms=${hint_px_ms:--} $settled" > "$out"
  kill -TERM "$pid"
  finish_program "the program did not end on SIGTERM"
}

# [SECTION] One run of a peer, inside the virtual X server

# peer_command NAME: sets `command` to the command that starts the peer dealing Klondike in a
# window of 1024 x 768 (Aisleriot takes its size from its settings, seeded by peer_home).
peer_command() {
  case $1 in
    sol) command=(sol -v klondike) ;;
    kpat) command=(kpat --gametype klondike -geometry 1024x768+0+0) ;;
  esac
}

# peer_home FOLDER: a fresh HOME for a peer: no saved game, Aisleriot's window size set.
peer_home() {
  mkdir -p "$1/.config/glib-2.0/settings" "$1/run"
  chmod 700 "$1/run"
  printf '[org/gnome/solitaire/window-state]\nwidth=1024\nheight=768\n' > "$1/.config/glib-2.0/settings/keyfile"
}

# run_peer NAME HINT_KEYS OUT: one run of the peer, its figures into OUT.
run_peer() {
  local name=$1 keys=$2 out=$3 seen="$3.seen" home
  home=$(mktemp -d)
  peer_home "$home"
  export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache XDG_DATA_HOME=$home/.local/share
  export XDG_RUNTIME_DIR=$home/run GSETTINGS_BACKEND=keyfile NO_AT_BRIDGE=1
  local bus bus_pid
  read -r bus bus_pid < <(dbus-daemon --session --fork --print-address=1 --print-pid=1 | paste -s -d' ')
  export DBUS_SESSION_BUS_ADDRESS=$bus
  xdotool mousemove 2 2
  start_watch table "$seen" || give_up 91 "the screen could not be watched"
  local start=$EPOCHREALTIME
  peer_command "$name"
  "${command[@]}" > "$out.program.log" 2>&1 &
  pid=$!
  local table_ms hint_px_ms=""
  table_ms=$(watched_ms "$start" "$seen") || table_ms=""
  if [ -n "$table_ms" ]; then
    wid=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" 2>/dev/null | tail -n 1)
    local settled
    settled=$(settled_figures)
    [ -n "$wid" ] && xdotool windowfocus --sync "$wid" 2>/dev/null
    hint_px_ms=$(press_and_watch "$keys" changed 10)
    echo "table_px_ms=$table_ms hint_px_ms=${hint_px_ms:--} $settled" > "$out"
  fi
  kill -TERM "$pid" 2>/dev/null
  local end=$((SECONDS + 30))
  while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$end" ]; do sleep 0.1; done
  kill -KILL "$pid" 2>/dev/null
  kill "$bus_pid" 2>/dev/null
  rm -rf "$home"
  [ -n "$table_ms" ] || { echo "$name: no card table showed" >&2; exit 91; }
}

if [ "${1:-}" = "--inside-x" ]; then
  case $2 in
    ours) log=$7; run_ours "$3" "$4" "$5" "$6" ;;
    peer) run_peer "$3" "$4" "$5" ;;
  esac
  exit 0
fi

# [SECTION] The runs

peers=0
[ "${1:-}" = "--peers" ] && { peers=1; shift; }
build=$(cd "${1:-build}" && pwd) || { echo "no build folder ${1:-build}" >&2; exit 2; }
bin=$build/quindle
[ -x "$bin" ] || { echo "no quindle program in $build" >&2; exit 2; }
runs=${PERF_RUNS:-5}
export LP_NUM_THREADS=${LP_NUM_THREADS:-2}
state=$build/perf-state
export HOME=$state/home XDG_CACHE_HOME=$state/cache XDG_DATA_HOME=$state/share QUINDLE_NO_DIALOGS=1
folder=$XDG_DATA_HOME/quindle
mkdir -p "$HOME" "$XDG_CACHE_HOME" "$folder"
rm -f "$state"/run-*
log=$folder/logs/logfile.log

readme=$here/../README.md
deal=0 latency=0
grep -q -- "-START_VARIANT" "$readme" && deal=1
grep -q -- "-LOG_LATENCY" "$readme" && latency=1

# The kinds of run of a round: ours with the music playing and muted, then each installed peer.
kinds=(ours muted)
peer_note=""
if [ "$peers" = 1 ]; then
  PATH=$PATH:/usr/games
  for peer in "${PEERS[@]}"; do
    if command -v "${peer%%|*}" > /dev/null; then
      kinds+=("${peer%%|*}")
    else
      peer_note+="$(echo "$peer" | cut -d'|' -f2) (${peer%%|*}) is not installed. "
    fi
  done
  if ! command -v dbus-daemon > /dev/null && [ "${#kinds[@]}" -gt 2 ]; then
    peer_note+="No dbus-daemon: the peers are not measured. "
    kinds=(ours muted)
  fi
fi

# seed_settings MUSIC_VOLUME: the player's settings as the program writes them after its first
# run (textures suspended until used, unused ones after 5 s) in a window of 1024 x 768, the music
# at that volume (empty: the program's default). The profile is the one start_program seeds: one
# active profile with its tutorials done (a tutorial page pulses and would keep the table busy).
seed_settings() {
  local volume=""
  [ -n "$1" ] && volume="<API_PARAMS><VOLUME MUSICVOLUME=\"$1\"/></API_PARAMS>"
  printf '%s\n' "<MyEngineParams>$volume<ENGINE_PARAMS><D3DINITPARAMS><WINDOW SIZE_X=\"1024\" SIZE_Y=\"768\"/>" \
    '<DISP_MODE RES_X="1024" RES_Y="768"/><PRESENTER_PARAMS FULLSCREEN="0"/></D3DINITPARAMS>' \
    '<TEXINITPARAMS SUSPEND_ON_TEX_CREATE="0" SUSPEND_ON_TEX_LOAD="1" OVERRIDE_AUTO_SUSPEND="1"' \
    ' OVERRIDE_AUTO_SUSPEND_TIME="5000" ACTUAL_TICKCOUNT="0"/></ENGINE_PARAMS></MyEngineParams>' > "$folder/config.cfg"
}

# run_kind ROUND KIND: one run of that kind under its own virtual X server; a failed run is
# told and left out of the medians.
run_kind() {
  local file=$state/run-$1-$2
  case $2 in
    ours | muted)
      seed_settings "$([ "$2" = muted ] && echo 0)"
      rm -f "$log"
      virtual_x -s "-screen 0 1024x768x24" "$here/perf.sh" --inside-x ours "$bin" "$file.txt" "$deal" \
        "$latency" "$log" > "$file.log" 2>&1 ;;
    *)
      local peer
      for peer in "${PEERS[@]}"; do [ "${peer%%|*}" = "$2" ] && break; done
      virtual_x -s "-screen 0 1024x768x24" "$here/perf.sh" --inside-x peer "$2" "${peer##*|}" "$file.txt" \
        > "$file.log" 2>&1 ;;
  esac || { echo "run $1 of $2 failed (left out):" >&2; tail -n 5 "$file.log" >&2; rm -f "$file.txt"; }
}

cd "$build" || exit 2
for round in $(seq 0 "$runs"); do
  for kind in "${kinds[@]}"; do run_kind "$round" "$kind"; done
done

# [SECTION] The report

# median KIND FIELD: the median of the counted runs' values of the field ("-" when there are none).
median() {
  for round in $(seq 1 "$runs"); do
    [ -f "$state/run-$round-$1.txt" ] && tr ' ' '\n' < "$state/run-$round-$1.txt" |
      awk -F= -v f="$2" '$1 == f && $2 != "-" && $2 != "" {print $2}'
  done | sort -g | awk '{v[NR] = $1} END { if (NR == 0) print "-"; else if (NR % 2) print v[(NR + 1) / 2];
    else printf "%.1f\n", (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
mib() { awk -v k="$1" 'BEGIN { if (k == "-") print "-"; else printf "%.1f", k / 1024 }'; }

# line LABEL VALUE [GOAL]: one line of our table.
line() { printf '%-46s %10s  %s\n' "$1" "$2" "${3:-}"; }

where="title screen"
[ "$deal" = 1 ] && where="dealt table (Klondike draw one, game $GAME)"
echo "quindle at the $where, 1024 x 768 window, LP_NUM_THREADS=$LP_NUM_THREADS, median of $runs warm runs"
line "figure" "median" "goal"
line "start to first frame (ms)" "$(median ours start_ms)" "under 265"
line "start to the title, plus deal (ms)" "$(median ours title_ms)" "under 800 (700 + 100)"
line "exec to title on screen (ms)" "$(median ours title_px_ms)" "under 700"
line "deal key to the table screen on screen (ms)" "$(median ours screen_px_ms)" ""
line "deal key to dealt table on screen (ms)" "$(median ours deal_px_ms)" "under 100"
line "RssAnon, settled (MiB)" "$(mib "$(median ours rss_anon_kib)")" "under 40"
line "VmHWM (MiB)" "$(mib "$(median ours hwm_kib)")"
line "CPU over 10 s idle (% of a core)" "$(median ours cpu_pct)"
line "  of it the sound threads (music, mixing)" "$(median ours cpu_sound_pct)"
line "  without the sound threads" "$(median ours cpu_rest_pct)" "at most 0.5"
line "CPU over 10 s idle, music muted" "$(median muted cpu_pct)"
line "  of it the sound threads" "$(median muted cpu_sound_pct)"
line "  without the sound threads" "$(median muted cpu_rest_pct)" "at most 0.5"
line "screen updates at idle (per s)" "$(median ours updates_per_s)" "at most 1"
line "main-loop wake-ups at idle (per s)" "$(median ours wakeups_per_s)" "at most 5"
line "context switches at idle, all threads (per s)" "$(median ours switches_per_s)"
line "hint key to repainted frame (ms)" "$(median ours hint_ms)" "under 5"
line "hint key to the table changed on screen (ms)" "$(median ours hint_px_ms)" "under 5"
line "threads" "$(median ours threads)"

[ "$peers" = 1 ] || exit 0
echo
[ -n "$peer_note" ] && echo "$peer_note"
measured=()
for kind in "${kinds[@]:2}"; do
  for peer in "${PEERS[@]}"; do [ "${peer%%|*}" = "$kind" ] && measured+=("$peer"); done
done
if [ "${#measured[@]}" = 0 ]; then
  echo "--peers: no peer measured (Aisleriot's sol and KPatience's kpat are not installed)."
  exit 0
fi

# ratio A B: A / B with two decimals ("-" where either is missing or B is 0).
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { if (a == "-" || b == "-" || b + 0 == 0) print "-"; else printf "%.2f", a / b }'; }

# peer_row LABEL FIELD [mib]: one row of the side-by-side table, ours with the music playing.
peer_row() {
  local ours value row ratios=""
  ours=$(median ours "$2")
  [ "${3:-}" = mib ] && ours=$(mib "$ours")
  row=$(printf '%-46s %9s' "$1" "$ours")
  for peer in "${measured[@]}"; do
    value=$(median "${peer%%|*}" "$2")
    [ "${3:-}" = mib ] && value=$(mib "$value")
    row+=$(printf ' %10s' "$value")
    ratios+=$(printf ' %15s' "$(ratio "$ours" "$value")")
  done
  echo "$row$ratios"
}

header=$(printf '%-46s %9s' "side by side, median of $runs rounds" "ours")
for peer in "${measured[@]}"; do header+=$(printf ' %10s' "$(echo "$peer" | cut -d'|' -f2)"); done
for peer in "${measured[@]}"; do header+=$(printf ' %15s' "ours/$(echo "$peer" | cut -d'|' -f2)"); done
echo "$header"
peer_row "exec to dealt table on screen (ms)" table_px_ms
peer_row "RssAnon, settled (MiB)" rss_anon_kib mib
peer_row "CPU over 10 s idle (% of a core)" cpu_pct
peer_row "  without the sound threads" cpu_rest_pct
peer_row "screen updates at idle (per s)" updates_per_s
peer_row "main-thread wake-ups at idle (per s)" wakeups_per_s
peer_row "context switches at idle (per s)" switches_per_s
peer_row "hint key to the table changed on screen (ms)" hint_px_ms
echo "(ours: exec to title on screen plus deal key to dealt table on screen, the wait at the title left out)"
exit 0
