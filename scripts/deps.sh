#!/usr/bin/env bash
# Installs the Debian 12 packages that building and running the application need, only when one
# is missing; with --tests, also what the tests, the checks and the benchmarks need.
# Usage: deps.sh [--tests]
set -euo pipefail

packages=(
    g++ cmake ninja-build pkg-config
    libicu-dev nlohmann-json3-dev libssl-dev libxcb1-dev
    qt6-base-dev qt6-svg-dev qcoro-qt6-dev libgl-dev
    bootstrap-icons fonts-inter
    qt6-wayland
)
test_packages=(
    git clang-format-14 clang-tidy-14 jq zlib1g-dev
    libgtest-dev libgmock-dev libbenchmark-dev
    dbus-daemon dbus-bin
    xvfb x11-utils desktop-file-utils appstream weston
    dunst xdotool at-spi2-core
)
case ${1:-} in
    "") ;;
    --tests) packages+=("${test_packages[@]}") ;;
    *)
        echo "usage: $0 [--tests]" >&2
        exit 2
        ;;
esac

missing=()
for package in "${packages[@]}"; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    [[ "$status" == "install ok installed" ]] || missing+=("$package")
done
[[ ${#missing[@]} -eq 0 ]] && exit 0

echo "Installing: ${missing[*]}"
if [[ $(id -u) -eq 0 ]]; then
    sudo=()
elif command -v sudo >/dev/null; then
    sudo=(sudo)
else
    echo "error: missing packages (${missing[*]}) and neither root nor sudo to install them" >&2
    exit 1
fi
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
