#!/usr/bin/env bash
# Runs clang-tidy 14 with the checks of .clang-tidy over the project's own sources, in parallel,
# and fails on any finding. It reads the compilation database of a configured and built tree (the
# normal build, build/default, by default: the generated headers and moc files must exist), and
# looks only at the project's folders: never at build/, moc, rcc or other generated files.
#   scripts/check-tidy.sh [-j JOBS] [BUILD_DIR]
# The findings, one per place, are also kept in BUILD_DIR/clang-tidy.log.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd -P)

jobs=$(nproc)
build=build/default
while [[ $# -gt 0 ]]; do
    case "$1" in
        -j)
            jobs=$2
            shift 2
            ;;
        -j*)
            jobs=${1#-j}
            shift
            ;;
        -*)
            echo "usage: $0 [-j JOBS] [BUILD_DIR]" >&2
            exit 2
            ;;
        *)
            build=$1
            shift
            ;;
    esac
done

tidy=$(command -v clang-tidy-14 || true)
runner=$(command -v run-clang-tidy-14 || true)
if [[ -z "$tidy" || -z "$runner" ]]; then
    echo "error: clang-tidy 14 and run-clang-tidy-14 are not installed (Debian package clang-tidy-14)" >&2
    exit 1
fi
if [[ ! -f "$build/compile_commands.json" ]]; then
    echo "error: no $build/compile_commands.json: configure and build that tree first" >&2
    exit 1
fi

# The same folders as the format check; anchored at this tree, so build/ (which holds the moc,
# rcc and autogen sources and the configured headers) never matches.
folders='app|core|kit|platform|reminders|storage|tests|ui|updates|views|bench|tools'
sources="^$root/($folders)/"
# A header is also reached through its folder's root in the build (cmake/Layers.cmake).
headers="^($root|$(cd "$build" && pwd -P)/folders/[^/]+)/($folders)/"
log="$build/clang-tidy.log"
raw=$(mktemp)
trap 'rm -f "$raw"' EXIT

count=$({ grep -Eo "\"file\": \"$root/($folders)/[^\"]+\"" "$build/compile_commands.json" || true; } |
    sort -u | wc -l)
if [[ $count -eq 0 ]]; then
    echo "error: $build/compile_commands.json names none of the project's sources" >&2
    exit 1
fi
echo "tidy: $count sources, $jobs jobs"
start=$SECONDS
status=0
"$runner" -clang-tidy-binary "$tidy" -p "$build" -j "$jobs" -quiet \
    -header-filter "$headers" "$sources" >"$raw" 2>&1 || status=$?

# Drop the runner's colours, its echo of each command and clang's per-file tallies. A header's
# finding is reported by every file that includes it, so the summary counts each place once.
sed 's/\x1b\[[0-9;]*m//g' "$raw" |
    grep -Ev "^$tidy |^[0-9]+ warnings? (and [0-9]+ errors? )?generated\.$|^Suppressed [0-9]+ warnings|^Use -header-filter" \
        >"$log" || true
findings=$(grep -E '^[^ ].*:[0-9]+:[0-9]+: (warning|error):' "$log" | sort -u || true)
elapsed=$((SECONDS - start))

if [[ -n "$findings" || $status -ne 0 ]]; then
    cat "$log" >&2
    if [[ -n "$findings" ]]; then
        echo >&2
        echo "tidy: $(printf '%s\n' "$findings" | wc -l) findings, by check:" >&2
        printf '%s\n' "$findings" | grep -Eo '\[[^]]+\]$' | sed 's/,-warnings-as-errors//' | sort | uniq -c |
            sort -rn >&2
    fi
    echo "tidy: failed after ${elapsed}s (the log is in $log)" >&2
    exit 1
fi
echo "tidy: no findings (${elapsed}s)"
