#!/bin/sh
# The program as a process: --help without a display, Qt's options taken out
# before the port argument, and exit status 255 for a port that cannot be
# opened, once its error box is closed (here by SIGTERM, which closes it as
# it closes the main window).
#   dorvmonitor32_run.sh PROGRAM
set -eu
prog=$1
work=$(mktemp -d)
pid=""
trap '[ -n "$pid" ] && kill -9 "$pid" 2>/dev/null; rm -rf "$work"' EXIT
fail() {
    echo "dorvmonitor32_run: FAIL: $*" >&2
    exit 1
}

out=$(env -u DISPLAY -u QT_QPA_PLATFORM "$prog" --help) || fail "--help: exit status $?"
case $out in
"usage: dorvmonitor32 [-c<n>] [Qt options]"*) ;;
*) fail "--help: $out" ;;
esac

DORV_COM1=/nonexistent/tty "$prog" -platform offscreen -c1 2>"$work/err" &
pid=$!
i=0
until grep -q "dorvmonitor32: /nonexistent/tty: No such file or directory" "$work/err"; do
    i=$((i + 1))
    [ $i -lt 200 ] || fail "no error line: $(cat "$work/err")"
    kill -0 "$pid" 2>/dev/null || fail "ended before the error box: $(cat "$work/err")"
    sleep 0.05
done
kill -TERM "$pid"
status=0
wait "$pid" || status=$?
pid=""
[ "$status" -eq 255 ] || fail "exit status $status, want 255"
echo "dorvmonitor32_run: all cases pass"
