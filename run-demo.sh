#!/usr/bin/env bash
# Installs what is missing, builds, and runs the settlement on the embedded demo database.
# With a display it opens the host window; without one it runs the batch road and writes
# the report to a PDF file. Extra arguments go to vorbax-host.
set -euo pipefail
cd "$(dirname "$0")"
BUILD=${VX_BUILD_DIR:-build}
bash scripts/install-deps.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVX_BUILD_TESTS=OFF -DVX_BUILD_BENCHMARKS=OFF
cmake --build "$BUILD" --parallel "$(nproc)"
exec "$BUILD/bin/vorbax-host" "$@"
