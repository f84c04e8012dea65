#!/bin/sh
# Runs DORVMonitor32 on a real X server (Xvfb) against a receiver and
# reports how soon its window is up, its CPU use while polling and its peak
# resident memory.
#   bench/dorvmonitor32_cpu.sh [build-dir] [seconds]
# The receiver is $DORV_BENCH_DEVICE (default "sim", the built-in simulated
# receiver); any port device name works (replay:FILE, a pty, tcp:HOST:PORT).
# DORV_BENCH_TRACK=1 measures with the tracking window open.
# Targets: window shown within 0.5 s, below 2% of one core, below 60 MB resident.
set -eu
cd "$(dirname "$0")/.."
build=${1:-build/default}
secs=${2:-30}
device=${DORV_BENCH_DEVICE:-sim}
prog=$build/monitor/dorvmonitor32
[ -x "$prog" ] || { echo "dorvmonitor32_cpu: no $prog (build first)" >&2; exit 1; }
for tool in Xvfb xdotool; do
    command -v $tool >/dev/null || { echo "dorvmonitor32_cpu: $tool is needed" >&2; exit 1; }
done

display=:$((90 + $$ % 100))
work=$(mktemp -d)
xvfb=""
pid=""
cleanup() {
    [ -n "$pid" ] && kill "$pid" 2>/dev/null || true
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
i=0
until DISPLAY=$display xdotool getmouselocation >/dev/null 2>&1; do
    i=$((i + 1))
    [ $i -lt 100 ] || { echo "dorvmonitor32_cpu: Xvfb did not start" >&2; exit 1; }
    sleep 0.05
done

start=$(date +%s.%N)
(cd "$work" && exec env DISPLAY="$display" DORV_COM1="$device" "$OLDPWD/$prog" -c1) \
    >"$work/out.log" 2>&1 &
pid=$!
# Mapped and visible: the first paint follows at once. (xdotool's own
# --sync looks only every half second.)
i=0
until DISPLAY=$display xdotool search --onlyvisible --name '^DORVMonitor32$' >/dev/null 2>&1; do
    i=$((i + 1))
    [ $i -lt 500 ] || { echo "dorvmonitor32_cpu: no window:" >&2; cat "$work/out.log" >&2; exit 1; }
    sleep 0.01
done
shown=$(date +%s.%N)
# DORV_BENCH_TRACK=1: with the tracking window open, as Window, Track Status
# opens it, and all its views drawn at the poll rate.
if [ "${DORV_BENCH_TRACK:-0}" = 1 ]; then
    wid=$(DISPLAY=$display xdotool search --onlyvisible --name '^DORVMonitor32$' | head -1)
    DISPLAY=$display xdotool windowfocus --sync "$wid" key --clearmodifiers alt+w t
    i=0
    until DISPLAY=$display xdotool search --onlyvisible --name '^Tracking Status$' >/dev/null 2>&1; do
        i=$((i + 1))
        [ $i -lt 300 ] || { echo "dorvmonitor32_cpu: no tracking window" >&2; exit 1; }
        sleep 0.01
    done
fi

hz=$(getconf CLK_TCK)
ticks0=$(awk '{print $14 + $15}' "/proc/$pid/stat")
t0=$(date +%s.%N)
sleep "$secs"
t1=$(date +%s.%N)
[ -r "/proc/$pid/stat" ] || { echo "dorvmonitor32_cpu: the program ended early:" >&2; cat "$work/out.log" >&2; exit 1; }
ticks1=$(awk '{print $14 + $15}' "/proc/$pid/stat")
hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
kill -TERM "$pid"
wait "$pid" && status=0 || status=$?
pid=""

awk -v a="$start" -v b="$shown" -v t="$((ticks1 - ticks0))" -v hz="$hz" -v s="$t0" -v e="$t1" \
    -v hwm="$hwm" -v dev="$device" -v st="$status" 'BEGIN {
    up = b - a
    cpu = t / hz / (e - s) * 100
    printf "dorvmonitor32 against %s: window shown after %.3f s; polling for %.1f s: CPU %.2f%% of one core, peak RSS %.1f MB; exit status %d on SIGTERM\n",
           dev, up, e - s, cpu, hwm / 1024, st
    printf "targets: shown within 0.5 s: %s; CPU below 2%%: %s; RSS below 60 MB: %s\n",
           up < 0.5 ? "met" : "MISSED", cpu < 2 ? "met" : "MISSED", hwm < 61440 ? "met" : "MISSED"
}'
