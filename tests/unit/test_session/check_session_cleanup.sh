#!/usr/bin/env bash
# Runs commands inside scripts/with-test-session.sh that record what the session started (the
# display's Xvfb, the bus daemon, the keyring daemon, the home folder) and then end in different
# ways; afterwards none of it may be left, and the script must have exited with the command's code.
# Usage: check_session_cleanup.sh <path of with-test-session.sh>
set -uo pipefail

session="${1:?usage: $0 <with-test-session.sh>}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

alive() {
  local state
  state=$(ps -o stat= -p "$1" 2>/dev/null) || return 1
  [[ $state != Z* ]]
}

# Written into the session by each command: what it was given, as name=value lines.
record='
  bus_pid() {
    dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
      org.freedesktop.DBus.GetConnectionUnixProcessID "string:$1" | awk "/uint32/ { print \$2 }"
  }
  {
    echo "home=$HOME"
    echo "xvfb=$(tr -d " " < "/tmp/.X${DISPLAY#:}-lock")"
    echo "bus=$(bus_pid org.freedesktop.DBus)"
    echo "keyring=$(bus_pid org.freedesktop.secrets)"
  } > "$REPORT"
  # The keyring really serves secrets.
  printf "s3cret" | secret-tool store --label=velmora-session-check velmora check && \
    [ "$(secret-tool lookup velmora check)" = s3cret ] && echo "secrets=ok" >> "$REPORT"
'

# name | expected exit code | how the command ends
cases=(
  "succeeds|0|true"
  "fails|7|exit 7"
  "killed by a signal|137|kill -KILL \$\$"
  "session cancelled|143|kill -TERM 0; sleep 30"
)

for case in "${cases[@]}"; do
  IFS='|' read -r name expected ending <<<"$case"
  report="$work/report"
  rm -f "$report"
  # setsid: a process group of its own, as a CI job has, so "kill 0" reaches the whole session.
  REPORT="$report" setsid bash "$session" bash -c "$record
    $ending" >"$work/out" 2>&1
  code=$?
  [ "$code" = "$expected" ] || fail "$name: exit code $code, expected $expected ($(cat "$work/out"))"
  if [ ! -s "$report" ]; then
    fail "$name: the command recorded nothing ($(cat "$work/out"))"
    continue
  fi
  # shellcheck disable=SC1090
  home= xvfb= bus= keyring= secrets=
  source "$report"
  [ "$secrets" = ok ] || fail "$name: the keyring did not serve a secret"
  for what in xvfb bus keyring; do
    pid=${!what}
    if [ -z "$pid" ]; then
      fail "$name: no $what was running in the session"
    elif alive "$pid"; then
      fail "$name: the $what (pid $pid) is still running"
      kill "$pid" 2>/dev/null
    fi
  done
  if [ -z "$home" ] || [ -e "$home" ]; then
    fail "$name: the throw-away home ${home:-?} is still there"
    [ -n "$home" ] && rm -rf "$home"
  fi
done

if [ "$failures" -gt 0 ]; then
  echo "$failures failure(s)"
  exit 1
fi
echo "every session ended cleanly"
