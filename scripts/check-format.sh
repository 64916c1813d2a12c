#!/usr/bin/env bash
# Fails, listing them, when clang-format would change any of the project's C++ sources.
#   scripts/check-format.sh          check (what the test command runs)
#   scripts/check-format.sh --fix    format those files in place
# Only the project's own folders are looked at, never build/ or generated files. The style is
# .clang-format at the top of the tree; other clang-format versions lay code out differently,
# so version 14 is required.
set -euo pipefail
cd "$(dirname "$0")/.."

fix=0
case "${1:-}" in
    "") ;;
    --fix) fix=1 ;;
    *)
        echo "usage: $0 [--fix]" >&2
        exit 2
        ;;
esac

formatter=""
for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null; then
        formatter=$candidate
        break
    fi
done
if [[ -z "$formatter" ]]; then
    echo "error: clang-format 14 is not installed (Debian package clang-format-14)" >&2
    exit 1
fi
if ! "$formatter" --version | grep -Eq 'version 14\.'; then
    echo "error: $formatter is not version 14: $("$formatter" --version)" >&2
    exit 1
fi

folders=(app core kit platform reminders storage tests ui updates views bench tools)
mapfile -d '' files < <(find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) -print0 |
    sort -z)
if [[ ${#files[@]} -eq 0 ]]; then
    echo "error: no sources found under ${folders[*]}" >&2
    exit 1
fi

if [[ $fix -eq 1 ]]; then
    printf '%s\0' "${files[@]}" | xargs -0 -n 50 -P "$(nproc)" "$formatter" -i --style=file
    echo "formatted ${#files[@]} files"
    exit 0
fi

# Each file whose formatted text differs from what is on disk is printed, one a line.
# shellcheck disable=SC2016
differing=$(printf '%s\0' "${files[@]}" | xargs -0 -n 1 -P "$(nproc)" sh -c \
    '"$1" --style=file "$2" | cmp -s - "$2" || printf "%s\n" "$2"' sh "$formatter" | sort)
if [[ -n "$differing" ]]; then
    count=$(printf '%s\n' "$differing" | wc -l)
    echo "These $count files are not formatted as .clang-format asks:" >&2
    printf '%s\n' "$differing" | sed 's/^/  /' >&2
    echo "Run scripts/check-format.sh --fix to format them in place." >&2
    exit 1
fi
echo "format: ${#files[@]} files as .clang-format asks"
