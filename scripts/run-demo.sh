#!/usr/bin/env bash
# shellcheck disable=SC2317  # stop and cleanup run from the traps
# Runs the demo: installs what is missing, builds, then starts the demo shop's server and the pole
# display emulator, points the shell's settings at both and runs the shell until its window is
# closed; the server and the emulator stop with it.
#
# The settings (Softconfig.ini, the cache and the logs) live outside the source tree, in
# $ORVANE_DEMO_HOME, by default ${XDG_STATE_HOME:-$HOME/.local/state}/orvane-demo. Each run
# rewrites the [Deployment] and [ClientShow] sections; what the shell saved (user code, password)
# is kept.
#   ORVANE_DEMO_OFFSCREEN=1   run without a display (QT_QPA_PLATFORM=offscreen)
#   ORVANE_DEMO_EXIT_AFTER=N  close the shell after N seconds, as SIGTERM does
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd -P)
cd "$root"

say() { printf 'run-demo: %s\n' "$*" >&2; }
fail() {
    say "$*"
    exit 1
}

if [[ "${ORVANE_DEMO_OFFSCREEN:-}" == 1 ]]; then
    export QT_QPA_PLATFORM=offscreen
elif [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
    cat >&2 <<'EOF'
run-demo: there is no display ($DISPLAY and $WAYLAND_DISPLAY are empty), so the shell's window
cannot be shown. Run the demo under a virtual X server:
    xvfb-run -a scripts/run-demo.sh
or with no window at all (the pages still load and the pole display still gets its commands):
    ORVANE_DEMO_OFFSCREEN=1 scripts/run-demo.sh
EOF
    exit 2
fi

exit_after=${ORVANE_DEMO_EXIT_AFTER:-}
if [[ -n "$exit_after" && ! "$exit_after" =~ ^[1-9][0-9]*$ ]]; then
    fail "ORVANE_DEMO_EXIT_AFTER must be a whole number of seconds, not \"$exit_after\""
fi

state_base=${XDG_STATE_HOME:-${HOME:+$HOME/.local/state}}
home=${ORVANE_DEMO_HOME:-${state_base:+$state_base/orvane-demo}}
[[ -n "$home" ]] || fail "neither ORVANE_DEMO_HOME, XDG_STATE_HOME nor HOME is set: set ORVANE_DEMO_HOME"
home=$(realpath -m "$home")
case "$home/" in
"$root"/*) fail "the demo's folder $home is inside the source tree; set ORVANE_DEMO_HOME elsewhere" ;;
esac
mkdir -p "$home/logs"

say "installing what is missing"
scripts/install-deps.sh
say "building"
cmake --preset default
cmake --build --preset default --target orvane orvane-poledisplay -j"$(nproc)"
shell=$root/build/default/bin/orvane
emulator=$root/build/default/demo/poledisplay/orvane-poledisplay
[[ -x "$shell" ]] || fail "the build left no $shell"
[[ -x "$emulator" ]] || fail "the build left no $emulator"

run_dir=$(mktemp -d "${TMPDIR:-/tmp}/orvane-demo.XXXXXX")
server_pid=
display_pid=
shell_pid=

# Sends SIGTERM, then SIGKILL to what is still there 5 seconds later, and reaps.
stop() {
    local pid=$1 i
    [[ -n "$pid" ]] || return 0
    kill -TERM "$pid" 2>/dev/null || true
    for ((i = 0; i < 50; i++)); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

cleanup() {
    local status=$?
    trap - EXIT INT TERM HUP
    stop "$shell_pid"
    stop "$display_pid"
    stop "$server_pid"
    rm -rf "$run_dir"
    exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM HUP

# Prints the first line of $1 that starts with $2, waiting up to $3 seconds while process $4
# ($5 names it, $6 is its log) runs.
wait_for_line() {
    local file=$1 prefix=$2 seconds=$3 pid=$4 name=$5 logfile=$6 line i
    for ((i = 0; i < seconds * 10; i++)); do
        line=$(grep -m1 "^$prefix" "$file" 2>/dev/null || true)
        if [[ -n "$line" ]]; then
            printf '%s\n' "$line"
            return 0
        fi
        if ! kill -0 "$pid" 2>/dev/null; then
            say "$name stopped before it was ready; its log ($logfile):"
            tail -n 20 "$logfile" >&2 || true
            return 1
        fi
        sleep 0.1
    done
    say "$name printed no \"$prefix\" line within $seconds seconds; its log: $logfile"
    return 1
}

server_log=$home/logs/server.log
python3 demo/serve.py --port 0 --root demo/shop >"$run_dir/server.out" 2>"$server_log" &
server_pid=$!
serving=$(wait_for_line "$run_dir/server.out" "SERVING " 15 "$server_pid" "the demo server" \
    "$server_log") || exit 1
base_url=${serving#SERVING }
base_url=${base_url%/}
port=${base_url##*:}

display_log=$home/logs/poledisplay.log
"$emulator" >"$display_log" 2>&1 &
display_pid=$!
device=$(wait_for_line "$display_log" "DEVICE " 15 "$display_pid" "the pole display emulator" \
    "$display_log") || exit 1
device=${device#DEVICE }

settings=$home/Softconfig.ini
{
    if [[ -f "$settings" ]]; then
        # Everything but the two sections written below, as the shell left it.
        awk '/^[ \t]*\[/ {
                 name = tolower($0)
                 gsub(/[ \t\r\[\]]/, "", name)
                 skip = (name == "deployment" || name == "clientshow")
             }
             !skip' "$settings"
    fi
    printf '[Deployment]\nStartURL=%s\nAlternateURL=%s\n' \
        "$base_url/wechat/memberAdmin/login.html" \
        "http://localhost:$port/wechat/memberAdmin/login.html"
    printf '[ClientShow]\nCom=1\nDevice=%s\n' "$device"
} >"$settings.new"
mv "$settings.new" "$settings"

say "shop: $base_url/wechat/memberAdmin/login.html (auth code 808, any user, password demo)"
say "pole display: $device (what it shows: $display_log)"
say "settings: $settings"
export ORVANE_HOME=$home
command=("$shell")
if [[ -n "$exit_after" ]]; then
    command=(timeout --preserve-status --kill-after=30 "$exit_after" "$shell")
fi
# Started as a child the script waits on, so a signal to the script reaches the shell too.
"${command[@]}" &
shell_pid=$!
trap 'kill -TERM "$shell_pid" 2>/dev/null || true' INT TERM HUP
while :; do
    if wait "$shell_pid"; then status=0; else status=$?; fi
    # A signal taken by the trap above interrupts the wait while the shell is still closing.
    if ((status > 128)) && kill -0 "$shell_pid" 2>/dev/null; then
        continue
    fi
    break
done
shell_pid=
say "the shell exited with status $status"
exit "$status"
