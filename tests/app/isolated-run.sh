# Sourced by the shell tests of the binary. `isolated [NAME=value...] args...` runs
# "${launcher[@]}" args as a user would in a session of the test's own: folders under $home, no
# display, no platform named, no session bus, the C.UTF-8 locale. Leading NAME=value arguments
# set variables for the run ("DISPLAY=:5").
isolated() {
    local variables=()
    while [[ $# -gt 0 && $1 =~ ^[A-Z_]+= ]]; do
        variables+=("$1")
        shift
    done
    env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM HOME="$home" XDG_CONFIG_HOME="$home/config" \
        XDG_DATA_HOME="$home/data" XDG_STATE_HOME="$home/state" XDG_CACHE_HOME="$home/cache" \
        XDG_RUNTIME_DIR="$home/runtime" DBUS_SESSION_BUS_ADDRESS=disabled: LC_ALL=C.UTF-8 \
        "${variables[@]}" "${launcher[@]}" "$@"
}
