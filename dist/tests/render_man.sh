#!/bin/sh
# Renders a manual page as man(1) would show it; any warning of the
# formatter fails, and so does an empty page.
set -eu
page=$1
out=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null) || {
    echo "$page: man failed: $out"
    exit 1
}
if [ -n "$out" ]; then
    echo "$page: $out"
    exit 1
fi
# Rendered once more for its text, which every check below reads.
text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null)
lines=$(printf '%s\n' "$text" | wc -l)
if [ "$lines" -lt 20 ]; then
    echo "$page: only $lines lines"
    exit 1
fi
for section in NAME SYNOPSIS DESCRIPTION "EXIT STATUS" EXAMPLES; do
    printf '%s\n' "$text" | grep -qx "$section" || {
        echo "$page: no $section section"
        exit 1
    }
done
