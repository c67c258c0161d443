#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test against SQLite and a throwaway
# PostgreSQL server. Extra arguments go to cmake's configure step (e.g. -DVX_SANITIZE=ON).
set -euo pipefail
cd "$(dirname "$0")"
BUILD=${VX_BUILD_DIR:-build}
bash scripts/install-deps.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=${VX_BUILD_TYPE:-RelWithDebInfo} "$@"
cmake --build "$BUILD" --parallel "$(nproc)"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
bash scripts/with-postgres.sh ctest --test-dir "$BUILD" --output-on-failure -j "$(nproc)" --timeout 600
