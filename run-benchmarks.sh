#!/usr/bin/env bash
# Builds in release mode and runs every benchmark program.
set -euo pipefail
cd "$(dirname "$0")"
BUILD=${VX_BUILD_DIR:-build-bench}
bash scripts/install-deps.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVX_BUILD_TESTS=OFF
cmake --build "$BUILD" --parallel "$(nproc)"
for b in "$BUILD"/bin/bench_*; do
    [ -x "$b" ] || continue
    echo "== $(basename "$b")"
    bash scripts/with-postgres.sh "$b" "$@"
done
