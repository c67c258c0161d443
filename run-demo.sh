#!/usr/bin/env bash
# Installs what is missing, builds, and runs the settlement on the embedded demo database.
# With a display it opens the host window; without one it runs the batch road (company 1,
# every employee, settlement date 26/12/2026) and writes the report to a PDF file.
# Extra arguments go to vorbax-host instead.
set -euo pipefail
cd "$(dirname "$0")"
BUILD=${VX_BUILD_DIR:-build}
case "$BUILD" in /*) ;; *) BUILD="$(pwd)/$BUILD" ;; esac
bash scripts/install-deps.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_BUILD_TESTS=OFF -DVX_BUILD_BENCHMARKS=OFF
cmake --build "$BUILD" --parallel "$(nproc)"
HOST="$BUILD/bin/vorbax-host"
if [ $# -gt 0 ] || [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$HOST" "$@"
fi
PDF="$BUILD/liquidacion-demo.pdf"
rc=0
"$HOST" --empresa 1 --fecha 26/12/2026 --todos --pdf "$PDF" || rc=$?
if [ "$rc" -ne 1 ]; then
    echo "Reporte de liquidación definitiva: $PDF"
fi
exit "$rc"
