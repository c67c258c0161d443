#!/usr/bin/env bash
# Installs what is missing, builds, and runs the settlement on the embedded demo database.
# With a display it opens the host window ready for the demo's data (company 1, settlement
# date 26/12/2026 in "Fecha de Pago"); without one it runs the batch road (company 1, every
# employee, the same date) and writes the report to a PDF file.
# Extra arguments go to vorbax-host instead.
set -euo pipefail
cd "$(dirname "$0")"
BUILD=${VX_BUILD_DIR:-build}
case "$BUILD" in /*) ;; *) BUILD="$(pwd)/$BUILD" ;; esac
bash scripts/install-deps.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_BUILD_TESTS=OFF -DVX_BUILD_BENCHMARKS=OFF
cmake --build "$BUILD" --parallel "$(nproc)"
HOST="$BUILD/bin/vorbax-host"
# The demo's company and the settlement date its data are for.
DEMO=(--empresa 1 --fecha 26/12/2026)
if [ $# -gt 0 ]; then
    exec "$HOST" "$@"
fi
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec "$HOST" "${DEMO[@]}"
fi
PDF="$BUILD/liquidacion-demo.pdf"
rc=0
"$HOST" "${DEMO[@]}" --todos --pdf "$PDF" || rc=$?
if [ "$rc" -ne 1 ]; then
    echo "Reporte de liquidación definitiva: $PDF"
fi
exit "$rc"
