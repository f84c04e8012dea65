#!/bin/sh
# dorvdecode throughput on a stream written by dorvsim at full speed, with
# `cat > /dev/null` of the same file as the floor; then the scaling of
# --jobs 1, 2, 4, 8 over 48 files: the same stream cut into 48 pieces, as
# hourly files of a busy receiver, so packets straddle the files.
#   bench/dorvdecode_speed.sh [BUILD_DIR] [MEGABYTES]
# The streams (every report the console can show, with NMEA text between
# packets) are kept in BUILD_DIR/bench and reused by later runs.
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
label=text measure "$dec" -j1 "$stream"
label=jsonl measure "$dec" -j1 --format jsonl "$stream"
label=csv measure "$dec" -j1 --format csv --report 4A "$stream"
label=gpx measure "$dec" -j1 --format gpx "$stream"
label=stats measure "$dec" -j1 --stats "$stream"

hours=$build/bench/hours-${mb}MB
if [ ! -s "$hours/T047.DVP" ]; then
    mkdir -p "$hours"
    split -n 48 -d -a 3 --additional-suffix=.DVP "$stream" "$hours/T"
fi
bytes=$(cat "$hours"/T*.DVP | wc -c)
echo "input: 48 files in $hours, $bytes bytes; $(nproc) cores"
for fmt in text jsonl stats; do
    case $fmt in stats) args=--stats ;; *) args="--format $fmt" ;; esac
    base=""
    for j in 1 2 4 8; do
        # shellcheck disable=SC2086
        line=$(label="$fmt -j$j" measure "$dec" -j$j $args "$hours"/T*.DVP)
        secs=$(echo "$line" | awk '{print $(NF-6)}')
        [ -z "$base" ] && base=$secs
        echo "$line   speed-up $(echo "scale=2; $base / $secs" | bc)"
    done
done
