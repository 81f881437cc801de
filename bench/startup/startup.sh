#!/usr/bin/env bash
# Start-up of the window against the plain Qt baseline, in one private X session (Xvfb, openbox,
# a session bus): each program is started RUNS times, the two interleaved and the order swapped
# every round so that drift hits both alike, after one unmeasured warm-up start each. A start is
# timed from exec until the window is mapped and first drawn (bench_startup_probe); the peak
# resident memory comes from /usr/bin/time. Prints the medians, each ratio ours / baseline, so
# that a goal of ours <= 1.05 x baseline reads as a ratio of at most 1.05:
#   startup-time: ratio X (ours A ms, baseline B ms)      X = A / B
#   startup-instructions: ratio X (ours A M, baseline B M)   X = A / B, one start under callgrind
#   startup-rss: ratio X (ours A KiB, baseline B KiB)     X = A / B
#   startup-cpu: ratio X (ours A ms, baseline B ms)       the program's processor time, exec to end
#   startup-server-cpu: ratio X (ours A ms, baseline B ms)   the X server's and the window
#                                                         manager's in that time
#   startup-x-requests: ratio X (ours A, baseline B)      to the first frame, medians of five
#   startup-x-round-trips: ratio X (ours A, baseline B)   starts under xtrace (x_requests.awk)
# The time line also gives the quartiles of both and the instruction ratio beside its own.
#
#   bench/startup/startup.sh BIN_OURS BIN_BASELINE [RUNS]     (RUNS default 15)
# The probe is taken from next to BIN_BASELINE, or from $PROBE.
set -euo pipefail

if [[ $# -lt 2 ]]; then
  echo "usage: $0 BIN_OURS BIN_BASELINE [RUNS]" >&2
  exit 2
fi
ours=$(realpath "$1")
baseline=$(realpath "$2")
runs=${3:-15}
probe=${PROBE:-$(dirname "$baseline")/bench_startup_probe}
here=$(dirname "$(realpath "$0")")
for tool in Xvfb openbox dbus-daemon xprop xdotool valgrind xtrace /usr/bin/time "$probe" "$ours" \
  "$baseline"; do
  if ! command -v "$tool" >/dev/null; then
    echo "startup.sh: $tool not found" >&2
    exit 2
  fi
done

runtime=$(mktemp -d /tmp/payout-bench-XXXXXX)
chmod 700 "$runtime"
pids=()

# Ends what we started, by PID, then anything else that carries our runtime directory (helpers
# that a bus activated).
cleanup() {
  local pid
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
    kill "${pids[i]}" 2>/dev/null || true
  done
  for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
  grep -lzxF "XDG_RUNTIME_DIR=$runtime" /proc/[0-9]*/environ 2>/dev/null | cut -d/ -f3 |
    while read -r pid; do kill "$pid" 2>/dev/null || true; done || true
  rm -rf "$runtime"
}
trap cleanup EXIT

wait_until() { # wait_until SECONDS WHAT COMMAND...
  local limit=$(($1 * 20)) what=$2
  shift 2
  for ((i = 0; i < limit; i++)); do
    if "$@" >/dev/null 2>&1; then return 0; fi
    sleep 0.05
  done
  echo "startup.sh: timed out waiting for $what" >&2
  exit 1
}

# What every process of the session gets; this script itself keeps its own environment, so
# that the sweep above never finds it.
session=(env -u DISPLAY -u WAYLAND_DISPLAY -u DBUS_SESSION_BUS_ADDRESS -u QT_QPA_PLATFORM
  -u SESSION_MANAGER -u QT_LINUX_ACCESSIBILITY_ALWAYS_ON XDG_RUNTIME_DIR="$runtime"
  XDG_CACHE_HOME="$runtime/cache" XDG_CONFIG_HOME="$runtime/config" LC_ALL=C.UTF-8)

"${session[@]}" Xvfb -displayfd 3 -screen 0 1024x768x24 -dpi 96 -nolisten tcp -noreset \
  3>"$runtime/display" >"$runtime/xvfb.log" 2>&1 &
pids+=($!)
wait_until 10 Xvfb test -s "$runtime/display"
session+=(DISPLAY=":$(head -n1 "$runtime/display")")

"${session[@]}" dbus-daemon --session --nofork --nopidfile --address="unix:path=$runtime/bus" \
  --print-address=3 3>"$runtime/bus-address" >/dev/null 2>&1 &
pids+=($!)
wait_until 10 dbus-daemon test -s "$runtime/bus-address"
session+=(DBUS_SESSION_BUS_ADDRESS="$(head -n1 "$runtime/bus-address")")

"${session[@]}" openbox --sm-disable >"$runtime/openbox.log" 2>&1 &
pids+=($!)
wait_until 10 openbox "${session[@]}" \
  sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"'

# The pointer where no window opens: over a window the pointer makes it load the cursor theme,
# which would time where each program happens to be placed rather than its start-up.
"${session[@]}" xdotool mousemove 1023 767

# The processor time the X server and the window manager have run, in ns, from the kernel's
# account of each of their threads.
server_ns() {
  cat /proc/"${pids[0]}"/task/*/schedstat /proc/"${pids[2]}"/task/*/schedstat |
    awk '{ t += $1 } END { printf "%d\n", t }'
}

# One start: appends "paint_ms rss_kib cpu_ms server_ms" to the file named for the program.
measure() { # measure NAME BIN
  local line rss before after
  before=$(server_ns)
  line=$("${session[@]}" "$probe" /usr/bin/time -f %M -o "$runtime/rss" "$2")
  after=$(server_ns)
  rss=$(tail -n1 "$runtime/rss")
  [[ $line =~ paint_ms=([0-9.]+)\ exit=0\ cpu_ms=([0-9.]+) ]] || {
    echo "startup.sh: $2: $line" >&2
    exit 1
  }
  echo "${BASH_REMATCH[1]} $rss ${BASH_REMATCH[2]} $(((after - before) / 1000))e-3" >>"$runtime/$1"
}

measure warmup "$ours"
measure warmup "$baseline"
for ((round = 0; round < runs; round++)); do
  if ((round % 2 == 0)); then
    measure ours "$ours"
    measure baseline "$baseline"
  else
    measure baseline "$baseline"
    measure ours "$ours"
  fi
done

# Instructions from exec to the first frame and through the polite close, counted by callgrind:
# a figure that other work on the machine does not move, where the times above are noisy.
instructions() { # instructions BIN
  rm -f "$runtime"/callgrind.*
  "${session[@]}" "$probe" valgrind -q --tool=callgrind --callgrind-out-file="$runtime/callgrind.%p" \
    "$1" >"$runtime/callgrind.line"
  grep -q "exit=0" "$runtime/callgrind.line" || {
    echo "startup.sh: $1 under callgrind: $(cat "$runtime/callgrind.line")" >&2
    exit 1
  }
  awk '$1 == "summary:" || $1 == "totals:" { print $2; exit }' "$runtime"/callgrind.*
}
i_ours=$(instructions "$ours")
i_base=$(instructions "$baseline")

# What one start asks of the X server up to its first frame: xtrace relays the program's
# connection to the session's server under a display number of its own (the session's plus
# 1000, free as long as the session's is) and logs every request and reply. The relay cannot
# pass the file descriptor of a shared-memory segment, so both programs draw without one here.
x_requests() { # x_requests BIN: prints "requests round_trips"
  local relay=":$(($(head -n1 "$runtime/display") + 1000))" line
  rm -f "$runtime/xtrace.log"
  line=$("${session[@]}" QT_XCB_NO_MITSHM=1 "$probe" xtrace -n -D "$relay" \
    -o "$runtime/xtrace.log" -- "$1" 2>"$runtime/xtrace.err")
  grep -q "exit=0" <<<"$line" || {
    echo "startup.sh: $1 under xtrace: $line $(cat "$runtime/xtrace.err")" >&2
    exit 1
  }
  awk -f "$here/x_requests.awk" "$runtime/xtrace.log" |
    sed -E 's/requests=([0-9]+) round_trips=([0-9]+)/\1 \2/'
}
# The order in which replies and events arrive moves a request or two: medians of five each
# (fewer when RUNS is).
for ((round = 0; round < (runs < 5 ? runs : 5); round++)); do
  x_line=$(x_requests "$ours")
  echo "$x_line" >>"$runtime/x-ours"
  x_line=$(x_requests "$baseline")
  echo "$x_line" >>"$runtime/x-baseline"
done

median() { # median FILE COLUMN
  sort -g -k"$2,$2" "$1" | awk -v c="$2" '{ v[NR] = $c }
    END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
t_ours=$(median "$runtime/ours" 1)
t_base=$(median "$runtime/baseline" 1)
m_ours=$(median "$runtime/ours" 2)
m_base=$(median "$runtime/baseline" 2)
c_ours=$(median "$runtime/ours" 3)
c_base=$(median "$runtime/baseline" 3)
s_ours=$(median "$runtime/ours" 4)
s_base=$(median "$runtime/baseline" 4)
x_ours=$(median "$runtime/x-ours" 1)
x_base=$(median "$runtime/x-baseline" 1)
rt_ours=$(median "$runtime/x-ours" 2)
rt_base=$(median "$runtime/x-baseline" 2)
# Both ratios are ours / baseline, above 1: we start slower or need more.
quartiles() { # quartiles FILE: "q1-q3" of the times
  sort -g -k1,1 "$1" | awk '{ v[NR] = $1 } END {
    printf "%.1f-%.1f", v[int((NR + 3) / 4)], v[int((3 * NR + 3) / 4)] }'
}
awk -v a="$t_ours" -v b="$t_base" -v qa="$(quartiles "$runtime/ours")" \
  -v qb="$(quartiles "$runtime/baseline")" -v ia="$i_ours" -v ib="$i_base" -v n="$runs" 'BEGIN {
  printf "startup-time: ratio %.2f (ours %.1f ms, baseline %.1f ms; medians of %d interleaved " \
    "starts, quartiles %s and %s ms; instructions ratio %.2f)\n", a / b, a, b, n, qa, qb, ia / ib }'
# ratio NAME OURS BASELINE FORMAT UNIT: one figure, ours / baseline, each value in FORMAT.
ratio() {
  awk -v n="$1" -v a="$2" -v b="$3" -v f="$4" -v u="$5" 'BEGIN {
    printf "%s: ratio %.2f (ours " f "%s, baseline " f "%s)\n", n, a / b, a, u, b, u }'
}
ratio startup-instructions "$(awk -v i="$i_ours" 'BEGIN { print i / 1e6 }')" \
  "$(awk -v i="$i_base" 'BEGIN { print i / 1e6 }')" %.1f " M"
ratio startup-rss "$m_ours" "$m_base" %d " KiB"
ratio startup-cpu "$c_ours" "$c_base" %.1f " ms"
ratio startup-server-cpu "$s_ours" "$s_base" %.1f " ms"
ratio startup-x-requests "$x_ours" "$x_base" %d ""
ratio startup-x-round-trips "$rt_ours" "$rt_base" %d ""
