#!/usr/bin/env bash
# Builds the records fuzzer with clang (address and undefined-behaviour sanitizers) and runs it
# for a bounded time over a corpus seeded with the record fixtures.
#   tests/fuzz/run.sh [seconds=60] [build-dir=build/fuzz]
# Exits non-zero when the fuzzer finds a crash, a leak, a sanitizer report or an escaped exception;
# the failing input is left in <build-dir>/artifacts.
set -euo pipefail

seconds=${1:-60}
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
root=$(cd "$here/../.." && pwd)
build=${2:-$root/build/fuzz}
jobs=${FUZZ_BUILD_JOBS:-2}

cmake -S "$here/project" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ >"$build.configure.log" 2>&1 || { cat "$build.configure.log"; exit 1; }
ninja -C "$build" -j"$jobs" fuzz_records

corpus="$build/corpus"
artifacts="$build/artifacts/"
mkdir -p "$corpus" "$artifacts"
# Seeds: every JSON fixture of the records (the fuzzer reads each as an envelope and as a record).
find "$root/tests/fixtures/records" -name '*.json' -exec cp -f {} "$corpus/" \;

echo "Fuzzing the records for ${seconds}s"
"$build/fuzz_records" "$corpus" \
  -max_total_time="$seconds" -max_len=16384 -timeout=20 -rss_limit_mb=2048 \
  -dict="$here/records.dict" -artifact_prefix="$artifacts" -print_final_stats=1
