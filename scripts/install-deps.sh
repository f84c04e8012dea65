#!/bin/sh
# Installs the Debian 12 packages the build and the tests need.
# Idempotent: packages already installed are skipped.
set -eu

PACKAGES="build-essential cmake ninja-build pkg-config libncurses-dev libgtest-dev libgmock-dev
libbenchmark-dev clang libclang-rt-14-dev tmux time bc
scdoc file man-db groff-base desktop-file-utils lintian
zlib1g-dev libzstd-dev libfmt-dev
qt6-base-dev qt6-qpa-plugins xvfb xauth xdotool fonts-dejavu-core"

missing=""
for p in $PACKAGES; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
        missing="$missing $p"
    fi
done

[ -z "$missing" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
    SUDO=""
elif command -v sudo >/dev/null 2>&1; then
    SUDO="sudo"
else
    echo "install-deps: need root or sudo to install:$missing" >&2
    exit 1
fi

echo "install-deps: installing$missing"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -q
# shellcheck disable=SC2086
$SUDO apt-get install -y -q --no-install-recommends $missing
