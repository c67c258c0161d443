#!/usr/bin/env bash
# Builds the fuzz targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer and runs
# every one of them at the same time for the given seconds (default 30), starting from its
# seed corpus in fuzz/corpus/<target>/. New inputs and findings go under
# $BUILD/fuzz-runs/<target>/ (the new inputs carry over to the next run); the exit code is 1
# when any target found something.
#   scripts/run-fuzzers.sh [seconds] [target...]
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
SECS=${1:-30}
shift || true
BUILD=${VX_FUZZ_BUILD_DIR:-build-fuzz}
TARGETS=("$@")
[ ${#TARGETS[@]} -gt 0 ] || TARGETS=(filter sql datapacket reportdefinition hostparams qbe
                                     dates formatfloat)

bash scripts/install-deps.sh
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ \
    -DVX_SANITIZE=ON -DVX_FUZZ_COVERAGE=ON -DVX_BUILD_TESTS=OFF -DVX_BUILD_BENCHMARKS=OFF \
    >/dev/null
cmake --build "$BUILD" --target fuzzers --parallel "$(nproc)"

RUNS="$ROOT/$BUILD/fuzz-runs"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
export ASAN_OPTIONS=${ASAN_OPTIONS:-abort_on_error=1:detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
pids=()
for t in "${TARGETS[@]}"; do
    rm -rf "$RUNS/$t/findings"
    mkdir -p "$RUNS/$t/new" "$RUNS/$t/findings"
    # New inputs go to the run's own folder, never into the checked-in seeds.
    "$ROOT/$BUILD/bin/fuzz_$t" -max_total_time="$SECS" -timeout=20 -rss_limit_mb=3072 \
        -print_final_stats=1 -artifact_prefix="$RUNS/$t/findings/" \
        "$RUNS/$t/new" "$ROOT/fuzz/corpus/$t" >"$RUNS/$t/log" 2>&1 &
    pids+=($!)
done
failed=0
for i in "${!TARGETS[@]}"; do
    t=${TARGETS[$i]}
    if wait "${pids[$i]}"; then
        echo "fuzz_$t: $(grep -m1 -o 'stat::number_of_executed_units: [0-9]*' "$RUNS/$t/log" \
                          | grep -o '[0-9]*$') runs, no finding"
    else
        failed=1
        echo "fuzz_$t: FINDING (log: $RUNS/$t/log)"
        ls "$RUNS/$t/findings"
        grep -m1 -A12 -E 'ERROR: |Broken rule|runtime error' "$RUNS/$t/log" \
            || tail -20 "$RUNS/$t/log"
    fi
done
exit $failed
