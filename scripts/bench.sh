#!/usr/bin/env bash
# Builds the benchmarks with the release preset and runs each inside the test session (its own
# display, D-Bus session and throw-away home). Each prints its figures and ends with "ratio: X".
# Arguments: names of benchmarks to run (default: all), e.g. scripts/bench.sh bench_records
# (bench_http_client, bench_records, bench_startup, bench_memory, bench_first_frame,
# bench_player_soak, bench_download_throughput, bench_download_soak). bench_download_soak takes no
# arguments here: 30 kills over three 16 MiB downloads (run the binary itself for --rounds N). bench_first_frame needs the mpv command-line player (install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release -- -j"$(nproc)"

mapfile -t benches < <(find build/release/bench -maxdepth 2 -type f -name 'bench_*' -perm -u+x | sort)
status=0
for bench in "${benches[@]}"; do
  name=$(basename "$bench")
  if (($#)) && ! printf '%s\n' "$@" | grep -qx "$name"; then continue; fi
  echo "== $name"
  bash scripts/with-test-session.sh "$bench" || status=1
done
exit $status
