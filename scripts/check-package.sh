#!/bin/sh
# Builds the .deb and checks it as a user would meet it: unpacked into a
# scratch folder, every program runs from there with nothing else, every
# manual page renders without warnings, the desktop entry is valid, the
# completions work, and lintian finds no errors. Also checks that
# `cmake --install` gives the same tree.
# usage: scripts/check-package.sh [BUILD_DIR]   (default build/default)
set -eu
cd "$(dirname "$0")/.."
src=$(pwd)
build=${1:-build/default}

# A package of an older version would be taken for this one.
rm -f "$build"/dorv-tools_*.deb
if [ "$build" = build/default ]; then
    cmake --preset default >/dev/null
    cmake --build --preset default -j"${DORV_JOBS:-6}" --target package
else
    cmake --build "$build" --target package
fi

failed=0
fail() {
    echo "check-package: FAIL: $*"
    failed=1
}
step() {
    echo "check-package: $*"
}

set -- "$build"/dorv-tools_*.deb
[ $# -eq 1 ] && [ -f "$1" ] || {
    echo "check-package: want one package in $build, found: $*" >&2
    exit 1
}
deb=$1
version=$(dpkg-deb -f "$deb" Version)
step "$deb (version $version)"
dpkg-deb -f "$deb" Depends | grep -q 'libc6' || fail "Depends does not come from the binaries"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
root=$scratch/deb
dpkg-deb -x "$deb" "$root"

# Only the unpacked programs and the system's own are on the PATH.
bin=$root/usr/bin
run_path=$bin:/usr/bin:/bin
for prog in dorvchat dorvsim dorvdecode; do
    [ "$(PATH=$run_path command -v $prog)" = "$bin/$prog" ] || fail "$prog is not in the package"
done

step "dorvchat: usage"
out=$(cd "$scratch" && PATH=$run_path dorvchat </dev/null) || fail "dorvchat: exit status $?"
case $out in
*"Correct Syntax:"*"DORVCHAT -c<n> -f<filename>"*) ;;
*) fail "dorvchat: no usage text: $out" ;;
esac

step "--version"
for prog in dorvsim dorvdecode dorvmonitor32; do
    [ -x "$bin/$prog" ] || continue
    out=$(PATH=$run_path QT_QPA_PLATFORM=offscreen $prog --version) || fail "$prog --version: exit status $?"
    [ "$out" = "$prog $version" ] || fail "$prog --version: '$out', want '$prog $version'"
done

step "dorvsim --seconds 5 --out x.dvp; dorvdecode --stats x.dvp"
mkdir "$scratch/run"
(cd "$scratch/run" && PATH=$run_path dorvsim --seconds 5 --out x.dvp) || fail "dorvsim: exit status $?"
out=$(cd "$scratch/run" && PATH=$run_path dorvdecode --stats x.dvp) || fail "dorvdecode: exit status $?"
echo "$out" | grep -Eq '^0x4A +5 ' || fail "dorvdecode --stats: no five 0x4A reports: $out"

step "nothing points into the source or build tree"
if grep -rlF "$src" "$root" >/dev/null 2>&1; then
    fail "paths of $src in: $(grep -rlF "$src" "$root" | tr '\n' ' ')"
fi

step "manual pages"
for prog in "$bin"/*; do
    name=$(basename "$prog")
    page=$root/usr/share/man/man1/$name.1.gz
    if [ -f "$page" ]; then
        sh dist/tests/render_man.sh "$page" || fail "$name(1) does not render cleanly"
    else
        fail "$name has no manual page"
    fi
done

step "desktop entry"
desktop-file-validate dist/dorvmonitor32.desktop || fail "dist/dorvmonitor32.desktop"
for f in "$root"/usr/share/applications/*.desktop; do
    [ -e "$f" ] || continue
    desktop-file-validate "$f" || fail "$f"
    icon=$(sed -n 's/^Icon=//p' "$f")
    [ -f "$root/usr/share/icons/hicolor/scalable/apps/$icon.svg" ] || fail "$f: no icon $icon"
done

step "bash completion"
comp=$root/usr/share/bash-completion/completions
bash dist/tests/completion_test.sh "$comp/dorvdecode" "$comp/dorvsim" \
    "$bin/dorvdecode" "$bin/dorvsim" || fail "completions"

step "cmake --install gives the same files"
cmake --install "$build" --prefix "$scratch/inst" >/dev/null
(cd "$root/usr" && find . -type f | sort) >"$scratch/deb.list"
(cd "$scratch/inst" && find . -type f | sort) >"$scratch/inst.list"
diff "$scratch/deb.list" "$scratch/inst.list" || fail "the package and cmake --install differ"
out=$("$scratch/inst/bin/dorvdecode" --version) || fail "installed dorvdecode: exit status $?"

step "lintian"
lintian --fail-on error "$deb" || fail "lintian reports errors"

if [ $failed -ne 0 ]; then
    echo "check-package: failed"
    exit 1
fi
echo "check-package: all checks pass"
