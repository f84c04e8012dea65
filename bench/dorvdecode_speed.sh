#!/bin/sh
# dorvdecode throughput on a stream written by dorvsim at full speed, with
# `cat > /dev/null` of the same file as the floor.
#   bench/dorvdecode_speed.sh [BUILD_DIR] [MEGABYTES]
# The stream (every report the console can show, with NMEA text between
# packets) is kept in BUILD_DIR/bench and reused by later runs.
set -eu
build=${1:-build/default}
mb=${2:-100}
sim=$build/sim/dorvsim
dec=$build/tools/dorvdecode
for p in "$sim" "$dec"; do
    [ -x "$p" ] || { echo "dorvdecode_speed: $p is not built" >&2; exit 1; }
done
mkdir -p "$build/bench"
stream=$build/bench/stream-${mb}MB.dvp
if [ ! -s "$stream" ]; then
    # About 88 bytes per simulated second with all reports on.
    seconds=$((mb * 1000000 / 88))
    echo "writing $stream ($seconds simulated seconds)..."
    "$sim" --seconds "$seconds" --start 2026-01-04T00:00:00 --options "all=1,faults=text,seed=3" \
        --out "$stream"
fi
bytes=$(stat -c %s "$stream")

# Best of three wall-clock runs, and the peak resident set of the last.
measure() {
    best=""
    for _ in 1 2 3; do
        /usr/bin/time -f "%e %M" -o /tmp/dorvdecode_speed.$$ "$@" > /dev/null
        read -r secs kb < /tmp/dorvdecode_speed.$$
        if [ -z "$best" ] || [ "$(echo "$secs < $best" | bc)" = 1 ]; then best=$secs; fi
    done
    rm -f /tmp/dorvdecode_speed.$$
    rate=$(echo "scale=1; $bytes / 1000000 / ($best + 0.0005)" | bc)
    printf '%-8s %8.2f s %9s MB/s %8s KB peak\n' "$label" "$best" "$rate" "$kb"
}

echo "input: $stream, $bytes bytes"
label=cat measure cat "$stream"
label=text measure "$dec" "$stream"
label=jsonl measure "$dec" --format jsonl "$stream"
label=csv measure "$dec" --format csv --report 4A "$stream"
label=gpx measure "$dec" --format gpx "$stream"
label=stats measure "$dec" --stats "$stream"
