#!/usr/bin/env bash
# Builds the libFuzzer harnesses in build-fuzz and runs them (`make fuzz`).
#   FUZZ_TIME      seconds per target (default 600)
#   FUZZ_TARGETS   targets to run (default: all)
#   FUZZ_PARALLEL  targets run at once (default 2), each nice'd
#   JOBS           build jobs (default 3)
# Corpora grow in build-fuzz/corpus/<target> (seeded from tests/fixtures); crashes, hangs and
# out-of-memory inputs land in build-fuzz/findings/<target>. Keep each one as a regression
# input in tests/fixtures/fuzz/regressions/<target>/.
set -euo pipefail
{ # read whole before running, so an edit of this file cannot change a run under way
cd "$(dirname "$0")/.."
ROOT=$PWD
BUILD=$ROOT/build-fuzz
FUZZ_TIME=${FUZZ_TIME:-600}
FUZZ_PARALLEL=${FUZZ_PARALLEL:-2}
JOBS=${JOBS:-3}
ALL="fuzz_ini fuzz_file_load fuzz_eram fuzz_rtc_dump fuzz_ap_dump fuzz_convert_linux fuzz_datafile"
FUZZ_TARGETS=${FUZZ_TARGETS:-$ALL}
SAN="-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer -Wno-unknown-warning-option"

if [ ! -f "$BUILD/build.ninja" ]; then
    CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DKVX_FUZZ=ON -DKVX_WERROR=OFF -DKVX_BENCH=OFF \
        -DCMAKE_CXX_FLAGS="$SAN" -DCMAKE_SHARED_LINKER_FLAGS="-fsanitize=address,undefined"
fi
# shellcheck disable=SC2086
nice cmake --build "$BUILD" -j "$JOBS" --target $FUZZ_TARGETS

# Seeds: the fixtures each decoder or parser reads, and the kept findings.
seeds() {
    case $1 in
    fuzz_ini) find tests/fixtures -name '*.dat' -o -name '*.ini' ;;
    fuzz_file_load) find tests/fixtures -name '*.dat' ;;
    fuzz_eram) find tests/fixtures -name '*.mem' ! -name '*_rtc.mem' ! -name '*_ap.mem' ;;
    fuzz_rtc_dump) find tests/fixtures -name '*_rtc.mem' ;;
    fuzz_ap_dump) find tests/fixtures -name '*_ap.mem' ;;
    fuzz_convert_linux) find tests/fixtures -name '*_rtc.mem' -o -name '*_ap.mem' ;;
    fuzz_datafile) find tests/fixtures/datastore -name '*.txt' ;;
    esac
    find "tests/fixtures/fuzz/seeds/$1" "tests/fixtures/fuzz/regressions/$1" -type f 2>/dev/null ||
        true
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TMPDIR=${TMPDIR:-/tmp}
export QT_QPA_PLATFORM=offscreen

run() {
    local t=$1 corpus=$BUILD/corpus/$1 findings=$BUILD/findings/$1
    # Findings of an earlier run stay apart, so this run's count is its own.
    [ -d "$findings" ] && [ -n "$(ls -A "$findings")" ] && mv "$findings" "$findings.$(date +%s)"
    mkdir -p "$corpus" "$findings"
    seeds "$t" | while read -r f; do cp -n "$f" "$corpus/" 2>/dev/null || true; done
    local dict=()
    [ -f "fuzz/$t.dict" ] && dict=(-dict="fuzz/$t.dict")
    local rc=0
    nice -n 10 "$BUILD/fuzz/$t" "$corpus" "${dict[@]}" -max_total_time="$FUZZ_TIME" \
        -max_len=65536 -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
        -artifact_prefix="$findings/" >"$BUILD/$t.log" 2>&1 || rc=$?
    echo "== $t: $(grep -E '^stat::number_of_executed_units' "$BUILD/$t.log" | awk '{print $2}') runs," \
         "$(ls "$findings" | wc -l) findings (log: $BUILD/$t.log)"
    return $rc
}

status=0
running=0
for t in $FUZZ_TARGETS; do
    run "$t" &
    running=$((running + 1))
    if [ "$running" -ge "$FUZZ_PARALLEL" ]; then
        wait -n || status=1
        running=$((running - 1))
    fi
done
wait || status=1
exit $status
}
