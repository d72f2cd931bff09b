#!/usr/bin/env bash
# Installs what is needed, builds with the address and undefined-behaviour sanitizers (the asan
# preset) and runs every test (ctest) under them inside a test session with its own display,
# D-Bus session and keyring; then builds the application and the demo service with the release
# preset (optimised, nothing run) so that faults that only optimisation shows still break the
# build. Extra arguments go to ctest (for
# example -R request); VELMORA_SKIP_RELEASE_BUILD=1 leaves the release build out.
set -euo pipefail
cd "$(dirname "$0")/.."

jobs="$(nproc)"
bash scripts/install-deps.sh
cmake --preset asan >/dev/null
cmake --build --preset asan -- -j"$jobs"
status=0
bash scripts/with-test-session.sh ctest --preset asan -j"$jobs" "$@" || status=$?
if [ "${VELMORA_SKIP_RELEASE_BUILD:-0}" != 1 ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target velmora velmora-demo-service -- -j"$jobs" || status=$?
fi
exit "$status"
