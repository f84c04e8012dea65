#!/bin/sh
# Runs dorvchat in a terminal (tmux) against a receiver for a while and
# reports its CPU use and peak resident memory.
#   bench/dorvchat_cpu.sh [build-dir] [seconds]
# The receiver is $DORV_BENCH_DEVICE (default "sim", the built-in simulated
# receiver); any port device name works (replay:FILE, a pty, tcp:HOST:PORT).
# Targets: below 1% of one core, below 8 MB resident.
set -eu
cd "$(dirname "$0")/.."
build=${1:-build/default}
secs=${2:-20}
device=${DORV_BENCH_DEVICE:-sim}
prog=$build/console/dorvchat
[ -x "$prog" ] || { echo "dorvchat_cpu: no $prog (build first)" >&2; exit 1; }
command -v tmux >/dev/null || { echo "dorvchat_cpu: tmux is needed" >&2; exit 1; }

work=$(mktemp -d)
session=dorvchat_cpu_$$
cleanup() {
    tmux kill-session -t "$session" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# exec, so that the pane's process is dorvchat itself. -f records hourly
# files, as a user watching a receiver would.
tmux new-session -d -s "$session" -x 80 -y 25 \
    "cd '$work' && exec env DORV_COM1='$device' '$PWD/$prog' -c1 -f"
pid=$(tmux display-message -p -t "$session" '#{pane_pid}')
hz=$(getconf CLK_TCK)
start=$(date +%s.%N)
sleep "$secs"
end=$(date +%s.%N)
[ -r "/proc/$pid/stat" ] || { echo "dorvchat_cpu: dorvchat ended early:" >&2; tmux capture-pane -p -t "$session" >&2; exit 1; }
# utime and stime are fields 14 and 15; the name field has no blanks here.
ticks=$(awk '{print $14 + $15}' "/proc/$pid/stat")
hwm=$(awk '/^VmHWM:/ {print $2}' "/proc/$pid/status")
lines=$(tmux capture-pane -p -t "$session" | grep -c . || true)
tmux send-keys -t "$session" Escape Escape

awk -v t="$ticks" -v hz="$hz" -v s="$start" -v e="$end" -v hwm="$hwm" -v dev="$device" \
    -v lines="$lines" 'BEGIN {
    cpu = t / hz / (e - s) * 100
    printf "dorvchat against %s for %.1f s: CPU %.2f%% of one core, peak RSS %.1f MB (%d screen lines in use)\n",
           dev, e - s, cpu, hwm / 1024, lines
    printf "targets: CPU below 1%%: %s; RSS below 8 MB: %s\n", cpu < 1 ? "met" : "MISSED",
           hwm < 8192 ? "met" : "MISSED"
}'
