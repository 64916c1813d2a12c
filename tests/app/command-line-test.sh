#!/usr/bin/env bash
# Runs the built binary as a user would from a terminal: --help, -h and --version print and exit 0
# with or without a display and create nothing; an unknown option or a stray argument is refused
# with status 2, its name and the usage line, before anything starts; Qt's own options and the
# values of snapshot options pass. With a display, a start of a build without an update site and
# on a machine without a system bus logs neither an update check nor three lines for the one bus.
# Usage: command-line-test.sh <dewlight binary> <version> [<update site built in>]
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/isolated-run.sh"
binary=$(realpath "$1")
version=$2
site=${3:-}
work=$(mktemp -d)
xvfb=
cleanup() {
    [[ -n $xvfb ]] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

failures=0
fail() {
    echo "command line: $1" >&2
    failures=$((failures + 1))
}

home=$work/home
fresh_home() {
    rm -rf "$home"
    mkdir -p "$home/runtime"
    chmod 700 "$home/runtime"
}
# Runs the binary with the folders, bus and display given: leading NAME=value arguments set
# variables for the run. A run that should have ended at once but started the application is
# ended by the time limit (status 124).
launcher=(timeout 20 "$binary")
run() {
    isolated "$@" >"$work/stdout" 2>"$work/stderr"
}
untouched() {
    [[ $(find "$home" -mindepth 1) == "$home/runtime" ]] ||
        fail "$1 created $(find "$home" -mindepth 1 ! -path "$home/runtime" | head -3 | tr '\n' ' ')"
}

# A display of the test's own, when there is an X server to start.
displays=("no display")
if command -v Xvfb >/dev/null; then
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>/dev/null &
    xvfb=$!
    for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
    [[ -s $work/display ]] && displays+=("DISPLAY=:$(cat "$work/display")") ||
        fail "Xvfb did not start"
else
    echo "command line: Xvfb is not installed; only runs without a display" >&2
fi
display_variables() {
    [[ $1 == "no display" ]] || echo "$1"
}

usage='Usage: dewlight [--help] [--version] [--snapshot-OPTION...]'
for display in "${displays[@]}"; do
    read -r -a variables <<<"$(display_variables "$display")"

    # --- the help and the version: printed, status 0, nothing else ---
    for option in --help -h "--snapshot-welcome --help" "--help --frobnicate"; do
        read -r -a arguments <<<"$option"
        fresh_home
        run "${variables[@]}" "${arguments[@]}"
        status=$?
        [[ $status -eq 0 ]] || fail "$display, $option: status $status"
        [[ $(head -1 "$work/stdout") == "$usage" ]] ||
            fail "$display, $option: the help begins \"$(head -1 "$work/stdout")\""
        for named in --snapshot-welcome --snapshot-preferences --snapshot-state \
            --snapshot-update --snapshot-appearance --snapshot-file --snapshot-step --version; do
            grep -q -- "$named" "$work/stdout" || fail "$display, $option: the help leaves out $named"
        done
        [[ -s $work/stderr ]] && fail "$display, $option: wrote \"$(cat "$work/stderr")\""
        untouched "$display, $option"
    done
    fresh_home
    run "${variables[@]}" --version
    status=$?
    [[ $status -eq 0 && $(cat "$work/stdout") == "dewlight $version" && ! -s $work/stderr ]] ||
        fail "$display, --version: status $status, \"$(cat "$work/stdout" "$work/stderr")\""
    untouched "$display, --version"

    # --- what nobody reads: refused with its name and the usage line, status 2 ---
    refusals=(
        "--frobnicate|unknown option --frobnicate"
        "--snapshot-bogus|unknown option --snapshot-bogus"
        "--snapshot-|unknown option --snapshot-"
        "-x|unknown option -x"
        "--snapshot-welcome --frobnicate|unknown option --frobnicate"
        "--frobnicate --help|unknown option --frobnicate"
        "picture.png|unexpected argument picture.png"
    )
    for refusal in "${refusals[@]}"; do
        read -r -a arguments <<<"${refusal%%|*}"
        fresh_home
        run "${variables[@]}" "${arguments[@]}"
        status=$?
        [[ $status -eq 2 ]] || fail "$display, ${refusal%%|*}: status $status, not 2"
        [[ $(cat "$work/stderr") == "dewlight: ${refusal#*|}"$'\n'"$usage" ]] ||
            fail "$display, ${refusal%%|*}: wrote \"$(cat "$work/stderr")\""
        [[ -s $work/stdout ]] && fail "$display, ${refusal%%|*}: wrote to standard output"
        untouched "$display, ${refusal%%|*}"
    done
done

# --- Qt's own options, and any value of a snapshot option, are not refused ---
accepted=(
    "-platform offscreen"
    "--platform offscreen"
    "-style=fusion"
    "-reverse"
    "--snapshot-state --frobnicate"
    "--snapshot-step -h"
)
for option in "${accepted[@]}"; do
    read -r -a arguments <<<"$option"
    fresh_home
    run "${arguments[@]}" --snapshot-file "$work/accepted.png"
    status=$?
    [[ $status -eq 0 && -s $work/accepted.png ]] ||
        fail "$option: status $status, \"$(cat "$work/stderr")\""
    rm -f "$work/accepted.png"
done

# --- a start with a display: one line for the missing system bus, no update check ---
if [[ ${#displays[@]} -gt 1 ]] && command -v dbus-run-session >/dev/null; then
    fresh_home
    env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$home" XDG_CONFIG_HOME="$home/config" \
        XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" XDG_CACHE_HOME="$home/cache" \
        XDG_RUNTIME_DIR="$home/runtime" LC_ALL=C.UTF-8 "${displays[1]}" \
        DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/dewlight-test-bus \
        dbus-run-session -- timeout -s TERM 4 "$binary" >"$work/stdout" 2>"$work/log"
    [[ -z $site ]] && grep -q 'Update check' "$work/log" && fail "a build without a site logged \"$(grep 'Update check' "$work/log")\""
    # The lines that the bus alone brings: the model's, the sleep watcher's and the time zone
    # watcher's. Lines about other things the machine may lack (inotify instances on a busy
    # machine) are no concern here.
    bus='system bus\|login manager\|time zone service'
    bus_lines=$(grep -c -i "$bus" "$work/log")
    [[ $bus_lines -eq 1 ]] ||
        fail "the missing system bus took $bus_lines lines: $(grep -i "$bus" "$work/log")"
fi

if [[ $failures -ne 0 ]]; then
    echo "command line: $failures failures" >&2
    exit 1
fi
