#!/usr/bin/env bash
# Installs what is needed, builds, and runs every test (ctest) inside a test session with its own
# display, D-Bus session and keyring. Extra arguments go to ctest (for example -R request).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset debug >/dev/null
cmake --build --preset debug -- -j"$(nproc)"
bash scripts/with-test-session.sh ctest --preset debug -j"$(nproc)" "$@"
