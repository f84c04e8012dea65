#!/bin/sh
# DORVCHAT in a real terminal (tmux): against dorvsim on a pty, against the
# built-in simulated receiver and against a replay. Checks the screen, that
# recordings are byte-exact copies of what the receiver sent, the exits by
# Esc Esc, SIGTERM and SIGHUP, and that kill -9 loses at most one second.
#   dorvchat_e2e.sh DORVCHAT DORVSIM
set -eu
chat=$1
sim=$2
command -v tmux >/dev/null || { echo "dorvchat_e2e: tmux is needed" >&2; exit 1; }

work=$(mktemp -d)
session=dorvchat_e2e
# A server of our own, on a socket in the work folder: parallel runs cannot
# kill each other's sessions, the socket goes with the folder, and a session
# that outlives every run keeps the server from exiting between them (a new
# client racing a dying server fails with "server exited unexpectedly").
unset TMUX
tmux() { command tmux -S "$work/tmux.sock" "$@"; }
simpid=
cleanup() {
    tmux kill-server 2>/dev/null || true
    [ -n "$simpid" ] && kill "$simpid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM
cd "$work"

screen() { tmux capture-pane -p -t "$session"; }
fail() {
    echo "FAIL: $*"
    echo "--- screen:"
    screen 2>/dev/null || true
    exit 1
}
# wait_for TEXT [SECONDS]: until the screen shows TEXT.
wait_for() {
    n=$(( ${2:-10} * 10 ))
    while ! screen | grep -qF -- "$1"; do
        n=$((n - 1))
        [ "$n" -gt 0 ] || fail "no \"$1\" on the screen"
        sleep 0.1
    done
}
# wait_size FILE BYTES [SECONDS]: until FILE holds at least BYTES.
wait_size() {
    n=$(( ${3:-10} * 10 ))
    while [ "$(stat -c %s "$1" 2>/dev/null || echo 0)" -lt "$2" ]; do
        n=$((n - 1))
        [ "$n" -gt 0 ] || fail "$1 did not reach $2 bytes"
        sleep 0.1
    done
}
tmux new-session -d -s keeper -x 80 -y 25 "sleep 3600"

hex() { od -An -v -tx1 "$1" | tr -d ' \n'; }
# part_of PIECE WHOLE: PIECE is a non-empty run of WHOLE's bytes, byte for byte.
part_of() {
    [ -s "$1" ] || fail "$1 is empty"
    piece=$(hex "$1")
    hex "$2" | awk -v p="$piece" '{ exit (index($0, p) % 2 == 1) ? 0 : 1 }' ||
        fail "$1 is not a byte-exact copy of part of $2"
}
# run NAME COMMAND: runs COMMAND in a fresh 80x25 terminal; afterwards the
# pane shows the exit status and whether the terminal is back in cooked mode.
run() {
    tmux kill-session -t "$session" 2>/dev/null || true
    tmux new-session -d -s "$session" -x 80 -y 25 \
        "cd '$work' && $2; echo \"EXIT=\$?\"; stty -a | tr ' ' '\n' | grep -x -e icanon -e echo | tr '\n' ' '; echo '<tty'; sleep 600"
}
pid_of_chat() {
    # The pane's shell runs dorvchat as its only child.
    shell=$(tmux display-message -p -t "$session" '#{pane_pid}')
    pgrep -P "$shell" -x dorvchat
}
ended_with() {
    wait_for "EXIT=$1"
    wait_for "icanon echo <tty"
}

start=2026-01-01T00:00:00
"$sim" --seconds 300 --out ref.bin --start "$start" --seed 7
"$sim" --seconds 300 --out ref_odd.bin --start "$start" --seed 7 --parity odd

# ---- 1. dorvsim on a pty: banner, live reports, a reply, recording, the
# receiver going away, Esc Esc
# A pty has no parity, so dorvsim's receiver keeps its own default line.
"$sim" --pty --link "$work/pty" --start "$start" --seed 7 >sim.out 2>&1 &
simpid=$!
n=50
while [ ! -e "$work/pty" ]; do
    n=$((n - 1))
    [ "$n" -gt 0 ] || fail "dorvsim made no pty: $(cat sim.out)"
    sleep 0.1
done
run live "DORV_COM1='$work/pty' '$chat' -c1 -frec.dvp"
wait_for "DORVCHAT 1.50 ( for Dalvo SQ ), DORV Receiver Control Interface Software"
wait_for "Press '?' to access the Keystroke Command List"
wait_for "SLLA:"
wait_for "Vel ENU:"
wait_size rec.dvp 400
# The status line on the terminal's last line shows the file growing.
status_bytes() { screen | tail -1 | sed -n 's/.*| recording rec\.dvp \([0-9]*\) B |.*/\1/p'; }
wait_for "| recording rec.dvp "
first=$(status_bytes)
[ -n "$first" ] || fail "no recording size on the status line"
n=100
while [ "$(status_bytes)" = "$first" ]; do
    n=$((n - 1))
    [ "$n" -gt 0 ] || fail "the status line's recording size stays at $first"
    sleep 0.1
done
[ "$(status_bytes)" -gt "$first" ] || fail "the recording size went from $first to $(status_bytes)"
screen | tail -1 | grep -q "^$work/pty 9600 8-O-1 | receiving | " || fail "status line: $(screen | tail -1)"
# Something else writes over the screen; Ctrl-L paints it afresh.
printf '\033[2;1HGARBAGE OVER THE SCREEN\033[20;5HMORE GARBAGE' >"$(tmux display-message -p -t "$session" '#{pane_tty}')"
wait_for "GARBAGE OVER THE SCREEN"
tmux send-keys -t "$session" C-l
n=50
while screen | grep -q GARBAGE; do
    n=$((n - 1))
    [ "$n" -gt 0 ] || fail "Ctrl-L left the garbage on the screen"
    sleep 0.1
done
wait_for "Copyright (c) the DORV receiver tools authors"
tmux send-keys -t "$session" C-f
wait_for "Currently storing data to 'rec.dvp'. Close file?"
tmux send-keys -t "$session" y
wait_for "Closing 'rec.dvp'."
tmux send-keys -t "$session" t
wait_for "GPS time:"
# The reply is shown in the command window, at the top of the screen.
screen | head -4 | grep -q "GPS time:" || fail "the 0x41 reply is not in the command window"
# The receiver goes away: said once, and the program stays usable.
kill "$simpid"
simpid=
wait_for "pty: device lost"
tmux send-keys -t "$session" V
wait_for "DORVCHAT part number: 61820"
[ "$(screen | grep -c "device lost")" -le 1 ] || fail "the lost device is shown more than once"
tmux send-keys -t "$session" Escape
wait_for "Press ESC to exit program; or press any other key to continue"
tmux send-keys -t "$session" Escape
ended_with 0
part_of rec.dvp ref.bin

# ---- 2. SIGTERM and SIGHUP: the exit status is the signal number, the
# recording complete and closed, the terminal restored.
for sig in TERM HUP; do
    rm -f sig.dvp
    run "$sig" "DORV_COM1=sim DORV_SIM='start=$start,seed=7' '$chat' -c1 -fsig.dvp"
    wait_for "SLLA:"
    wait_size sig.dvp 200
    kill -s "$sig" "$(pid_of_chat)"
    [ "$sig" = TERM ] && status=15 || status=1
    ended_with "$status"
    part_of sig.dvp ref_odd.bin
done

# ---- 3. kill -9: what was received is on disk within a second
"$sim" --seconds 3 --out short.bin --start "$start" --seed 7 --parity odd
run kill9 "DORV_COM1=replay:short.bin '$chat' -c1 -fkill9.dvp"
wait_for "end of the recording" 20
# Everything was received when the replay ended; it reaches the disk within
# a second with no exit at all.
wait_size kill9.dvp "$(stat -c %s short.bin)" 2
kill -9 "$(pid_of_chat)"
wait_for "EXIT=137"
cmp -s kill9.dvp short.bin || fail "kill9.dvp differs from the replayed stream"

# ---- 4. a device that is not there: its name and reason, status 1
set +e
DORV_COM1=/dev/ttyNOPE "$chat" -c1 >out.txt 2>err.txt
status=$?
set -e
[ "$status" = 1 ] || fail "missing device: exit status $status"
grep -q "/dev/ttyNOPE: No such file or directory" err.txt || fail "missing device: $(cat err.txt)"

# ---- 5. a terminal that cannot place the cursor: one line, status 1
run dumb "TERM=dumb DORV_COM1=sim '$chat' -c1"
wait_for "dorvchat: cannot use this terminal (TERM=dumb cannot place the cursor)"
ended_with 1

echo "dorvchat_e2e: 1 passed, 0 failed"
