#!/usr/bin/env bash
# Runs the built binary in snapshot mode and checks what it writes: the picture's size, its bytes
# on standard output, the welcome steps, the failure line with its reason and exit status 1 for every bad path, the atomic
# replacement of an existing file, a picture drawn offscreen when the display named cannot be
# reached, the state variants and the appearance, a run that stays up,
# and that nothing is created in the user's folders. Names are bytes, not always UTF-8, and what
# is not a regular file is never replaced.
# Usage: snapshot-test.sh <dewlight binary>
set -uo pipefail
source "$(dirname "${BASH_SOURCE[0]}")/isolated-run.sh"
binary=$(realpath "$1")
work=$(mktemp -d)
trap 'chmod -R u+w "$work"; rm -rf "$work"' EXIT

failures=0
fail() {
    echo "snapshot: $1" >&2
    failures=$((failures + 1))
}

# Every run starts without a display and without a platform named: a run with a file must pick
# the offscreen platform by itself. The folders are the test's own.
home=$work/home
mkdir -p "$home/runtime"
chmod 700 "$home/runtime"
launcher=("$binary")
run() {
    isolated TZ=America/New_York "$@"
}

# A picture written with the given options; fails the test when the run does not succeed.
picture() {
    local out=$1
    shift
    run --snapshot-file "$out" "$@" 2>"$work/stderr"
    local status=$?
    [[ $status -eq 0 ]] || fail "$* exited $status"
    [[ -s $work/stderr ]] && fail "$* wrote to standard error: $(cat "$work/stderr")"
    is_png "$out" || fail "$* wrote no PNG to $out"
}

# Waits until process $1 rests for good: it catches SIGTERM, and sleeps in its event loop's poll
# with no time-out and no timer armed, so that only something from outside can wake it. A run
# that was to quit by itself would have to wake first. False when it ended, or after 20 s.
at_rest() {
    local fd
    for _ in $(seq 200); do
        kill -0 "$1" 2>/dev/null || return 1
        local caught
        caught=$(awk '/^SigCgt:/ { print $2 }' "/proc/$1/status" 2>/dev/null)
        # poll (7) with the time-out -1, and SIGTERM (15, the bit 1 << 14) caught
        if [[ $(cut -d' ' -f1,4 "/proc/$1/syscall" 2>/dev/null) == "7 0xffffffff" ]] &&
            ((0x${caught:-0} & 0x4000)); then
            local armed=0
            for fd in "/proc/$1/fd/"*; do
                [[ $(readlink "$fd") == *timerfd* ]] &&
                    ! grep -q 'it_value: (0, 0)' "/proc/$1/fdinfo/${fd##*/}" && armed=1
            done
            ((armed)) || return 0
        fi
        sleep 0.1
    done
    return 1
}

is_png() {
    [[ -f $1 ]] && [[ $(head -c 8 "$1" | od -An -tx1 | tr -d ' \n') == 89504e470d0a1a0a ]] &&
        [[ $(tail -c 8 "$1" | od -An -tx1 | tr -d ' \n') == 49454e44ae426082 ]]
}

# The width in the PNG header, big-endian at byte 16.
png_width() {
    local b
    read -r -a b < <(od -An -tu1 -j16 -N4 "$1")
    echo $(((b[0] << 24) | (b[1] << 16) | (b[2] << 8) | b[3]))
}

# --- the panel: 368 points at twice their size, at scale 1 ---
picture "$work/base.png"
[[ $(png_width "$work/base.png") -eq 736 ]] ||
    fail "the panel is $(png_width "$work/base.png") px wide, not 736"

# --- the welcome view and the preferences card: 560 points, not enlarged, at scale 1 ---
picture "$work/welcome-1.png" --snapshot-welcome
picture "$work/preferences.png" --snapshot-preferences
for shown in welcome-1 preferences; do
    [[ $(png_width "$work/$shown.png") -eq 560 ]] ||
        fail "$shown is $(png_width "$work/$shown.png") px wide, not 560"
done
picture "$work/welcome-2.png" --snapshot-welcome --snapshot-step 2
cmp -s "$work/welcome-2.png" "$work/welcome-1.png" && fail "--snapshot-step 2 shows step 1"
for step in x "" 1 +1; do
    picture "$work/welcome-step.png" --snapshot-welcome --snapshot-step "$step"
    cmp -s "$work/welcome-step.png" "$work/welcome-1.png" || fail "--snapshot-step '$step' is not step 1"
done
picture "$work/welcome-both.png" --snapshot-preferences --snapshot-welcome
cmp -s "$work/welcome-both.png" "$work/welcome-1.png" || fail "welcome and preferences together do not show the welcome"
# The welcome's permission follows the state variant as the panel's does.
picture "$work/welcome-denied.png" --snapshot-welcome --snapshot-step 2 --snapshot-state denied
cmp -s "$work/welcome-denied.png" "$work/welcome-2.png" && fail "the welcome ignores --snapshot-state denied"

# --- standard output: only PNG bytes, the same picture as the file ---
run --snapshot-file - >"$work/stdout.png" 2>"$work/stderr"
status=$?
[[ $status -eq 0 ]] || fail "--snapshot-file - exited $status"
[[ -s $work/stderr ]] && fail "--snapshot-file - wrote to standard error: $(cat "$work/stderr")"
cmp -s "$work/stdout.png" "$work/base.png" ||
    fail "--snapshot-file - wrote other bytes than the file"

# --- a display named but not there (an ended X or SSH session): a picture is drawn offscreen ---
# A display number with neither a socket nor a lock file of a server.
stale=197
while [[ -e /tmp/.X11-unix/X$stale || -e /tmp/.X$stale-lock ]]; do stale=$((stale + 1)); done
for variables in "DISPLAY=:$stale" "DISPLAY=:$stale QT_QPA_PLATFORM=xcb" \
    "DISPLAY=localhost:$stale" "WAYLAND_DISPLAY=$work/no-compositor QT_QPA_PLATFORM=wayland;xcb"; do
    read -r -a assigned <<<"$variables"
    rm -f "$work/stale.png"
    run "${assigned[@]}" --snapshot-file "$work/stale.png" >"$work/stdout" 2>"$work/stderr"
    status=$?
    [[ $status -eq 0 ]] || fail "$variables: exited $status, \"$(cat "$work/stderr")\""
    [[ -s $work/stderr ]] && fail "$variables: wrote to standard error: $(cat "$work/stderr")"
    cmp -s "$work/stale.png" "$work/base.png" || fail "$variables: wrote another picture, or none"
    run "${assigned[@]}" --snapshot-file - >"$work/stale-stdout.png" 2>"$work/stderr"
    status=$?
    [[ $status -eq 0 ]] || fail "$variables, standard output: exited $status"
    cmp -s "$work/stale-stdout.png" "$work/base.png" ||
        fail "$variables: wrote other bytes than the picture to standard output"
done
# A window for a person still needs the screen: the no-display line.
run "DISPLAY=:$stale" --snapshot-state off >"$work/stdout" 2>"$work/stderr"
status=$?
[[ $status -eq 1 ]] && grep -q 'no display' "$work/stderr" ||
    fail "a stale display and no file: status $status, \"$(cat "$work/stderr")\""

# --- each bad output: the failure line, a line with the reason, status 1, nothing written ---
failure='Dewlight snapshot could not be written.'
name_rule='--snapshot-file needs an absolute path ending in .png'
mkdir -p "$work/folder.png" "$work/locked" "$work/special"
chmod a-w "$work/locked"
# What a picture never takes the place of: a pipe (nothing reads it), and a device. The device is
# a node of the test's own where the test may make one (as root), never one the machine uses.
mkfifo "$work/special/pipe.png"
ln -s pipe.png "$work/special/to-pipe.png"
ln -s missing.png "$work/special/dangling.png"
mknod "$work/special/null.png" c 1 3 2>/dev/null && ln -s null.png "$work/special/to-null.png"
special=$(ls -l "$work/special")
# A name's bytes as they are, in the line as in the file: é in Latin-1.
latin1=$'\xe9t\xe9'
mkdir "$work/$latin1"
# Each case: the output|the reason given for it.
bad_outputs=(
    "relative.png|$name_rule" # never resolved against the working folder
    "./relative.png|$name_rule"
    "$work/picture.jpg|$name_rule" # not a PNG name
    "$work/picture|$name_rule"
    "$work/.png|$name_rule" # a hidden name without an extension
    "/dev/full|$name_rule"
    "$work/missing/picture.png|$work/missing/picture.png: No such file or directory"
    "$work/folder.png|$work/folder.png: Is a directory" # a folder in the file's place
    "/proc/dewlight-snapshot.png|/proc/dewlight-snapshot.png: No such file or directory"
    "$work/special/pipe.png|$work/special/pipe.png: not a regular file"
    "$work/special/to-pipe.png|$work/special/to-pipe.png: not a regular file"
    "$work/special/dangling.png|$work/special/dangling.png: a link that cannot be followed"
    "$work/$latin1/missing/$latin1.png|$work/$latin1/missing/$latin1.png: No such file or directory"
)
[[ -e $work/special/null.png ]] &&
    bad_outputs+=("$work/special/to-null.png|$work/special/to-null.png: not a regular file")
# chmod stops everyone but root.
[[ $(id -u) -ne 0 ]] && bad_outputs+=("$work/locked/picture.png|$work/locked/picture.png: Permission denied")
for case in "${bad_outputs[@]}"; do
    output=${case%%|*}
    (cd "$work" && run --snapshot-file "$output" >"$work/stdout" 2>"$work/stderr")
    status=$?
    [[ $status -eq 1 ]] || fail "$output: exit status $status, not 1"
    [[ $(cat "$work/stderr") == "$failure"$'\n'"${case#*|}" ]] ||
        fail "$output: standard error holds \"$(cat "$work/stderr")\""
    [[ -s $work/stdout ]] && fail "$output: wrote to standard output"
done
[[ -e $work/relative.png || -e $work/picture.jpg || -e $work/picture || -e $work/.png ]] &&
    fail "a refused output was written"
[[ -z $(ls -A "$work/folder.png") ]] || fail "something was written into the folder"
[[ $(ls -l "$work/special") == "$special" ]] ||
    fail "a pipe, a device or a link was changed: $(ls -l "$work/special")"

# A full disk, new file and old: the system's words, and the old file whole.
if unshare -rm true 2>/dev/null; then
    mkdir -p "$work/full"
    for name in new old; do
        output=$work/full/$name.png
        # shellcheck disable=SC2016 # expanded by the inner shell
        unshare -rm bash -c 'mount -t tmpfs -o size=64k tmpfs "$1" && printf old >"$1/old.png" &&
            { cat /dev/zero >"$1/filler" 2>/dev/null; shift; "$@"; } &&
            [[ $(ls -A "$1") == $'"'"'filler\nold.png'"'"' && $(cat "$1/old.png") == old ]]' \
            full "$work/full" env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$home" \
            XDG_RUNTIME_DIR="$home/runtime" DBUS_SESSION_BUS_ADDRESS=disabled: LC_ALL=C.UTF-8 \
            "$binary" --snapshot-file "$output" >"$work/stdout" 2>"$work/stderr"
        status=$?
        [[ $status -eq 1 && $(cat "$work/stderr") == "$failure"$'\n'"$output: No space left on device" ]] ||
            fail "a full disk, $name file: status $status, \"$(cat "$work/stderr")\""
    done
else
    echo "snapshot: no mount namespace to be had; a full disk is not tried" >&2
fi

# A read-only file system, new file and old, in a mount namespace of the test's own.
if unshare -rm true 2>/dev/null; then
    mkdir -p "$work/read-only"
    # Runs its arguments with a read-only file system at $work/read-only holding old.png.
    read_only() {
        # shellcheck disable=SC2016 # expanded by the inner shell
        unshare -rm bash -c 'mount -t tmpfs tmpfs "$1" && printf old >"$1/old.png" &&
            mount -o remount,ro "$1" && shift && "$@"' read-only "$work/read-only" "$@"
    }
    for name in new old; do
        output=$work/read-only/$name.png
        read_only env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$home" \
            XDG_RUNTIME_DIR="$home/runtime" DBUS_SESSION_BUS_ADDRESS=disabled: LC_ALL=C.UTF-8 \
            "$binary" --snapshot-file "$output" >"$work/stdout" 2>"$work/stderr"
        status=$?
        [[ $status -eq 1 && $(cat "$work/stderr") == "$failure"$'\n'"$output: Read-only file system" ]] ||
            fail "a read-only file system, $name file: status $status, \"$(cat "$work/stderr")\""
    done
else
    echo "snapshot: no mount namespace to be had; a read-only file system is not tried" >&2
fi

# Standard output that cannot take the bytes: closed, or a reader that went away.
run --snapshot-file - >&- 2>"$work/stderr"
status=$?
[[ $status -eq 1 && $(cat "$work/stderr") == "$failure"$'\n'"standard output: Bad file descriptor" ]] ||
    fail "a closed standard output: status $status, \"$(cat "$work/stderr")\""
run --snapshot-file - 2>"$work/stderr" | true
status=${PIPESTATUS[0]}
[[ $status -eq 1 && $(cat "$work/stderr") == "$failure"$'\n'"standard output: Broken pipe" ]] ||
    fail "a reader that went away: status $status, \"$(cat "$work/stderr")\""

# A file name of any case, and of any bytes.
picture "$work/upper.PNG"
picture "$work/$latin1/$latin1.png"
[[ $(ls "$work/$latin1") == "$latin1.png" ]] || fail "the picture was written as $(ls "$work/$latin1")"

# A new file is as readable as the umask lets it be; one replaced keeps its mode.
(umask 027 && picture "$work/mode-new.png")
printf old >"$work/mode-old.png"
chmod 604 "$work/mode-old.png"
picture "$work/mode-old.png"
[[ $(stat -c %a "$work/mode-new.png" "$work/mode-old.png") == $'640\n604' ]] ||
    fail "the modes are $(stat -c %a "$work/mode-new.png" "$work/mode-old.png" | tr '\n' ' ')"

# --- an existing file is replaced by a rename: the old file stays whole under another name ---
mkdir "$work/replace"
printf 'the previous picture' >"$work/replace/shot.png"
ln "$work/replace/shot.png" "$work/previous"
before=$(stat -c %i "$work/replace/shot.png")
picture "$work/replace/shot.png"
[[ $(stat -c %i "$work/replace/shot.png") != "$before" ]] || fail "the file was written in place"
[[ $(cat "$work/previous") == "the previous picture" ]] || fail "the previous file was changed"
[[ $(ls -A "$work/replace") == shot.png ]] || fail "the write left $(ls -A "$work/replace")"
# Through a link: its target is replaced, and the link stays.
ln -s replace/shot.png "$work/link.png"
picture "$work/link.png"
[[ -L $work/link.png ]] && cmp -s "$work/replace/shot.png" "$work/base.png" ||
    fail "a link was not written through to its target"

# --- every state variant differs from the demonstration; unknown values equal it ---
for variant in denied not-asked off local four-sips three-glasses above-range failed long-range; do
    picture "$work/state-$variant.png" --snapshot-state "$variant"
    cmp -s "$work/state-$variant.png" "$work/base.png" && fail "--snapshot-state $variant shows the base"
done
for unknown in FAILED bogus ""; do
    picture "$work/unknown.png" --snapshot-state "$unknown"
    cmp -s "$work/unknown.png" "$work/base.png" || fail "--snapshot-state '$unknown' changed the picture"
done

# --- the appearance ---
picture "$work/light.png" --snapshot-appearance light
picture "$work/dark.png" --snapshot-appearance dark
cmp -s "$work/light.png" "$work/dark.png" && fail "dark shows the same as light"
picture "$work/other.png" --snapshot-appearance light --snapshot-appearance dark
cmp -s "$work/other.png" "$work/light.png" || fail "a repeated option was read past its first"

# --- without a file: no display is an error; with one, the window stays up until a signal ---
run --snapshot-state off >"$work/stdout" 2>"$work/stderr"
status=$?
[[ $status -eq 1 ]] && grep -q 'no display' "$work/stderr" ||
    fail "no display and no file: status $status, \"$(cat "$work/stderr")\""
env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=offscreen HOME="$home" \
    DBUS_SESSION_BUS_ADDRESS=disabled: "$binary" --snapshot-state off 2>"$work/stderr" &
shown=$!
if ! at_rest "$shown"; then
    fail "the shown snapshot did not come to rest: $(cat "/proc/$shown/syscall" 2>&1)"
    kill -TERM "$shown"
    wait "$shown"
elif kill -0 "$shown" 2>/dev/null; then
    kill -TERM "$shown"
    wait "$shown"
    status=$?
    [[ $status -eq 0 ]] || fail "the shown snapshot ended with status $status on SIGTERM"
else
    wait "$shown"
    fail "a run without --snapshot-file quit by itself (status $?)"
fi
[[ -s $work/stderr ]] && fail "the shown snapshot wrote \"$(cat "$work/stderr")\""
# "--snapshot-file" given no value shows the picture too, and needs a display as well.
run --snapshot-preferences --snapshot-file >"$work/stdout" 2>"$work/stderr"
status=$?
[[ $status -eq 1 ]] && grep -q 'no display' "$work/stderr" ||
    fail "no display and --snapshot-file without a value: status $status, \"$(cat "$work/stderr")\""

# --- on an X display of 1024 by 768: the picture of 1120 by 1574 pixels in a window within the
# screen, which Escape or Ctrl+W closes, ending the run with status 0 ---
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
    Xvfb -displayfd 3 -nolisten tcp -screen 0 1024x768x24 3>"$work/display" 2>/dev/null &
    xvfb=$!
    trap 'kill "$xvfb" 2>/dev/null; chmod -R u+w "$work"; rm -rf "$work"' EXIT
    for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
    display=:$(cat "$work/display")
    # A file is written, or refused with its reason, the same with a display as without one.
    run "DISPLAY=$display" --snapshot-file "$work/on-x.png" >"$work/stdout" 2>"$work/stderr"
    status=$?
    [[ $status -eq 0 && ! -s $work/stderr ]] && is_png "$work/on-x.png" &&
        [[ $(png_width "$work/on-x.png") -eq 736 ]] ||
        fail "on X, a picture: status $status, \"$(cat "$work/stderr")\""
    for case in "relative.png|$name_rule" \
        "$work/missing/picture.png|$work/missing/picture.png: No such file or directory"; do
        run "DISPLAY=$display" --snapshot-file "${case%%|*}" >"$work/stdout" 2>"$work/stderr"
        status=$?
        [[ $status -eq 1 && $(cat "$work/stderr") == "$failure"$'\n'"${case#*|}" ]] ||
            fail "on X, ${case%%|*}: status $status, \"$(cat "$work/stderr")\""
    done
    for keys in Escape ctrl+w; do
        run "DISPLAY=$display" --snapshot-preferences --snapshot-file 2>"$work/stderr" &
        shown=$!
        window=$(DISPLAY=$display timeout 20 xdotool search --sync --onlyvisible --name '^Dewlight Snapshot$' | head -1)
        if [[ -z $window ]]; then
            fail "$keys: no window shown"
            kill -TERM "$shown"
        else
            eval "$(DISPLAY=$display xdotool getwindowgeometry --shell "$window")"
            ((X >= 0 && Y >= 0 && X + WIDTH <= 1024 && Y + HEIGHT <= 768)) ||
                fail "the window at $X,$Y, $WIDTH by $HEIGHT, leaves the 1024 by 768 screen"
            ((WIDTH * 1574 / 1120 - HEIGHT <= 1 && HEIGHT - WIDTH * 1574 / 1120 <= 1)) ||
                fail "the window of $WIDTH by $HEIGHT does not keep the picture's proportions"
            DISPLAY=$display xdotool windowfocus --sync "$window" key "$keys"
        fi
        for _ in $(seq 50); do kill -0 "$shown" 2>/dev/null || break; sleep 0.1; done
        if kill -0 "$shown" 2>/dev/null; then
            fail "$keys did not close the shown snapshot"
            kill -TERM "$shown"
        fi
        wait "$shown"
        status=$?
        [[ $status -eq 0 ]] || fail "$keys: the shown snapshot ended with status $status"
        [[ -s $work/stderr ]] && fail "$keys: the shown snapshot wrote \"$(cat "$work/stderr")\""
    done
else
    echo "snapshot: Xvfb or xdotool is not installed; the shown window is not tried on X" >&2
fi

# --- nothing is created in the user's folders, writable or not ---
# (home has been used by every run above: it must still be empty)
[[ $(find "$home" -mindepth 1) == "$home/runtime" ]] || fail "runs created $(find "$home" -mindepth 1 | head -5)"
mkdir -p "$home/config" "$home/data" "$home/state" "$home/cache" "$home/runtime" "$work/out"
chmod 700 "$home/runtime"
chmod -R a-w "$home"
listing=$(find "$home" | sort)
picture "$work/out/read-only-home.png"
[[ $(find "$home" | sort) == "$listing" ]] || fail "a run changed the read-only home"

if [[ $failures -ne 0 ]]; then
    echo "snapshot: $failures failures" >&2
    exit 1
fi
