#!/usr/bin/env bash
# Runs a command inside what the tests need: a virtual X display (Xvfb), a private D-Bus session
# with an unlocked gnome-keyring (the Secret Service), and a throw-away HOME so nothing touches
# the user's own keyring, settings or data.
set -euo pipefail

session_home=$(mktemp -d -t velmora-test-home.XXXXXX)
cleanup() {
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null || true
  rm -rf "$session_home"
}
trap cleanup EXIT

# A free display number.
display=99
while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
Xvfb ":$display" -screen 0 1600x900x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$display" ] && break; sleep 0.1; done

export DISPLAY=":$display"
export HOME="$session_home"
export XDG_CONFIG_HOME="$session_home/.config" XDG_DATA_HOME="$session_home/.local/share"
export XDG_CACHE_HOME="$session_home/.cache" XDG_RUNTIME_DIR="$session_home/run"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# npm keeps its cache where the real home is, so repeated runs do not fetch again.
export npm_config_cache="${npm_config_cache:-${VELMORA_NPM_CACHE:-/tmp/velmora-npm-cache}}"

exec dbus-run-session -- bash -c '
  printf "velmora-test" | gnome-keyring-daemon --unlock --components=secrets >/dev/null 2>&1 || true
  exec "$@"' velmora-session "$@"
