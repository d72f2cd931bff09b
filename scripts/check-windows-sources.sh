#!/usr/bin/env bash
# Compiles (syntax and types, no linking) every Windows-only source of the client with the
# MinGW-w64 cross compiler against the installed Qt headers, so that the Windows branches of the
# platform services cannot rot unseen on Linux.
# Usage: scripts/check-windows-sources.sh <build dir with the generated config>
set -euo pipefail

root="$(cd "$(dirname "$0")/.." && pwd)"
build="${1:?usage: $0 <build dir>}"
cxx="${MINGW_CXX:-x86_64-w64-mingw32-g++-posix}"
qt="$(qmake6 -query QT_INSTALL_HEADERS 2>/dev/null || echo /usr/include/x86_64-linux-gnu/qt6)"
qcoro="$(dirname "$(find /usr/include -maxdepth 3 -name QCoroTask -print -quit 2>/dev/null || true)")"

command -v "$cxx" >/dev/null || { echo "no $cxx (package g++-mingw-w64-x86-64-posix)"; exit 1; }

flags=(-std=c++20 -fsyntax-only -Wall -Wextra -Werror=return-type -DUNICODE -D_UNICODE
       -Wno-unknown-pragmas -isystem "$qt" -isystem "$qt/QtCore" -isystem "$qt/QtNetwork" -I"$root/src/core" -I"$build/src/core/generated")
# QCoro's CamelCase headers (QCoro/) include its lower-case ones (qcoro/) by their bare names.
[ -n "$qcoro" ] && flags+=(-isystem "$qcoro" -isystem "$(dirname "$qcoro")/qcoro" -isystem "$(dirname "$qcoro")")

status=0
mapfile -t sources < <(cd "$root" && find src -name '*_win.cpp' | sort)
# Headers with Windows branches are checked through a source that includes them.
for header in $(cd "$root" && grep -rl --include='*.h' -e 'Q_OS_WIN' -e '_WIN32' src | sort); do
  sources+=("$header")
done
# One compiler per core: each file is checked on its own.
check() {
  local f=$1
  if [[ "$f" == *.h ]]; then
    echo "#include \"$root/$f\"" | "$cxx" "${flags[@]}" -x c++ - || { echo "FAILED: $f"; return 1; }
  else
    "$cxx" "${flags[@]}" "$root/$f" || { echo "FAILED: $f"; return 1; }
  fi
  echo "ok: $f"
}
running=0
for f in "${sources[@]}"; do
  if ((running >= ${VELMORA_JOBS:-$(nproc)})); then
    wait -n || status=1
    running=$((running - 1))
  fi
  check "$f" &
  running=$((running + 1))
done
while ((running > 0)); do
  wait -n || status=1
  running=$((running - 1))
done
exit $status
