#!/bin/bash
# The bash completions of dorvdecode and dorvsim: what they offer, and that
# the programs take every value they offer.
# usage: completion_test.sh DORVDECODE_COMPLETION DORVSIM_COMPLETION DORVDECODE DORVSIM
set -u
decode_comp=$1 sim_comp=$2 dorvdecode=$3 dorvsim=$4
# shellcheck disable=SC1090
source "$decode_comp"
# shellcheck disable=SC1090
source "$sim_comp"
failed=0
fail() {
    echo "FAIL: $*"
    failed=1
}

# The candidates for the last of the words, split as bash splits them.
offered() {
    local fn=$1
    shift
    COMP_WORDS=("$@")
    COMP_CWORD=$(($# - 1))
    COMPREPLY=()
    "$fn"
    printf '%s\n' "${COMPREPLY[@]}" | sort | tr '\n' ' ' | sed 's/ $//'
}

# function | words ... | the candidates
while IFS='|' read -r fn words want; do
    # shellcheck disable=SC2086
    eval "set -- $words"
    got=$(offered "$fn" "$@")
    [ "$got" = "$want" ] || fail "$words: offered '$got', want '$want'"
done <<'CASES'
_dorvdecode|dorvdecode --f|--format
_dorvdecode|dorvdecode --format ''|csv gpx jsonl text
_dorvdecode|dorvdecode --format = j|jsonl
_dorvdecode|dorvdecode --format = ''|csv gpx jsonl text
_dorvdecode|dorvdecode --report 8f-2|8F-20 8F-23 8F-24 8F-25 8F-26 8F-27
_dorvdecode|dorvdecode --report 0x4|40 41 42 43 45 46 47 48 49 4A 4B 4C 4D 4E 4F
_dorvdecode|dorvdecode --st|--stats
_dorvdecode|dorvdecode --j|--jobs
_dorvsim|"$dorvsim" --faults noise+d|noise+drop
_dorvsim|"$dorvsim" --faults = co|corrupt
_dorvsim|"$dorvsim" --parity ''|even none odd
_dorvsim|"$dorvsim" --firmware ''|new old
_dorvsim|"$dorvsim" --seconds ''|
_dorvsim|"$dorvsim" --se|--seconds --seed
CASES

# Every option that dorvsim's help names is offered.
sim_opts=" $(offered _dorvsim "$dorvsim" --) "
for opt in $("$dorvsim" --help | grep -oE -- '--[a-z]+|^  [a-z]+=|,[a-z]+=' |
    sed 's/^[ ,]*\([a-z]\)/--\1/; s/=$//' | sort -u); do
    case $sim_opts in *" $opt "*) ;; *) fail "dorvsim $opt is not offered" ;; esac
done
# ... and it takes every value offered.
for opt in faults parity firmware all; do
    for v in $(offered _dorvsim "$dorvsim" --$opt ''); do
        "$dorvsim" --seconds 1 --out /dev/null --$opt "$v" ||
            fail "dorvsim --$opt $v: refused"
    done
done

# Every report the simulated receiver sends that decodes is offered for
# --report, and no ID is offered twice.
ids=$(offered _dorvdecode dorvdecode --report '')
[ "$(echo "$ids" | tr ' ' '\n' | sort -u | wc -l)" = "$(echo "$ids" | wc -w)" ] ||
    fail "an ID is offered twice: $ids"
sent=$("$dorvsim" --seconds 40 --all 1 --start 2300:0 | "$dorvdecode" --stats |
    awk '$1 ~ /^0x/ && $2 > 0 { sub(/^0x/, "", $1); print $1 }')
[ -n "$sent" ] || fail "no reports from the simulator"
for id in $sent; do
    case " $ids " in *" $id "*) ;; *) fail "report $id is not offered for --report" ;; esac
done

[ $failed = 0 ] && echo "completions: all cases pass"
exit $failed
