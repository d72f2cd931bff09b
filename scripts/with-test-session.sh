#!/usr/bin/env bash
# Runs a command inside what the tests need: a virtual X display (Xvfb), a private D-Bus session
# with an unlocked gnome-keyring (the Secret Service), and a throw-away HOME so nothing touches
# the user's own keyring, settings or data. When the command ends, however it ends, the display,
# the bus and the keyring daemon are stopped and the throw-away home is removed; the script exits
# with the command's exit code.
set -euo pipefail

session_home=$(mktemp -d -t velmora-test-home.XXXXXX)
xvfb_pid= bus_pid= keyring_pid=

# True while the process runs (a zombie waiting for a parent that does not reap it has ended).
alive() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
  [[ $state != Z* ]]
}

cleanup() {
  local pid
  for pid in $keyring_pid $bus_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in $keyring_pid $bus_pid $xvfb_pid; do
    for _ in $(seq 50); do alive "$pid" || break; sleep 0.1; done
    alive "$pid" && kill -KILL "$pid" 2>/dev/null || true
  done
  wait 2>/dev/null || true
  rm -rf "$session_home"
}
trap cleanup EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM

# A free display number, held by this session's own server: another session looking at the same
# moment may start its server on the same number, and only one of them gets it (the lock file
# names the winner); the loser tries the next number. -noreset: by default the server resets
# itself each time its last client leaves, and a window that connects during the reset is refused
# ("could not connect to display"), which happens whenever one test's window closes just before
# the next one's opens.
display=99
while :; do
  while [ -e "/tmp/.X11-unix/X$display" ] || [ -e "/tmp/.X$display-lock" ]; do display=$((display + 1)); done
  Xvfb ":$display" -screen 0 1600x900x24 -nolisten tcp -noreset </dev/null >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 50); do
    if [ -e "/tmp/.X11-unix/X$display" ] && [ "$(tr -d ' ' < "/tmp/.X$display-lock" 2>/dev/null || true)" = "$xvfb_pid" ]; then
      break 2
    fi
    alive "$xvfb_pid" || break
    sleep 0.1
  done
  kill "$xvfb_pid" 2>/dev/null || true
  wait "$xvfb_pid" 2>/dev/null || true
  display=$((display + 1))
done

export DISPLAY=":$display"
export HOME="$session_home"
export XDG_CONFIG_HOME="$session_home/.config" XDG_DATA_HOME="$session_home/.local/share"
export XDG_CACHE_HOME="$session_home/.cache" XDG_RUNTIME_DIR="$session_home/run"
mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# npm keeps its cache where the real home is, so repeated runs do not fetch again.
export npm_config_cache="${npm_config_cache:-${VELMORA_NPM_CACHE:-/tmp/velmora-npm-cache}}"

# The session bus, a child of this script (not forked away), so it is known and stopped.
bus_address_file="$session_home/bus-address"
dbus-daemon --session --nofork --nopidfile --print-address=1 </dev/null >"$bus_address_file" 2>/dev/null &
bus_pid=$!
for _ in $(seq 50); do [ -s "$bus_address_file" ] && break; sleep 0.1; done
DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$bus_address_file")
export DBUS_SESSION_BUS_ADDRESS
unset DBUS_SESSION_BUS_PID

# The keyring in the foreground, a child too; the tests start once it answers on the bus.
printf "velmora-test" | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
keyring_pid=$!
for _ in $(seq 50); do
  dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.freedesktop.secrets 2>/dev/null | grep -q 'boolean true' && break
  alive "$keyring_pid" || break
  sleep 0.1
done

status=0
"$@" || status=$?
exit "$status"
