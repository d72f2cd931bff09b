#!/usr/bin/env bash
# Installs what is needed, builds, starts the demo service and opens the application on it.
# Closing the application also stops the demo service this script started.
# VELMORA_DEMO_ARGS passes switches to the demo service, e.g. "--announce-update --bandwidth 65536".
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset debug >/dev/null
cmake --build --preset debug --target velmora velmora-demo-service -- -j"$(nproc)"

service=build/debug/demo-service/velmora-demo-service
data_dir="${VELMORA_DEMO_DATA:-${XDG_DATA_HOME:-$HOME/.local/share}/velmora-demo}"
service_pid=
if [ -x "$service" ]; then
  log=$(mktemp -t velmora-demo.XXXXXX.log)
  read -r -a demo_args <<<"${VELMORA_DEMO_ARGS:-}"
  "$service" --data "$data_dir" "${demo_args[@]}" >"$log" 2>&1 &
  service_pid=$!
  trap 'kill "$service_pid" 2>/dev/null || true' EXIT
  for _ in $(seq 600); do
    grep -q VELMORA-DEMO-READY "$log" && break
    kill -0 "$service_pid" 2>/dev/null || { cat "$log"; echo "The demo service stopped" >&2; exit 1; }
    sleep 0.1
  done
  echo "Demo service: $(grep VELMORA-DEMO-READY "$log")  (log: $log)"
else
  echo "The demo service is not built; the application starts without it." >&2
fi

build/debug/bin/velmora "$@"
