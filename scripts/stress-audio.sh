#!/usr/bin/env bash
# `make stress-audio`: DTMF keys through the real sound path under load (see
# tests/reliability/audio_stress.cpp). Usage: stress-audio.sh BUILD-FOLDER [normal|heavy].
#   normal: two busy loops per core; every key must be heard whole.
#   heavy:  six busy loops per core and a build of this tree (no compiler cache) running beside
#           the run; every key missing or cut must be one the program reported, nothing of a
#           transmission may be heard after a key of it was cut or lost, and no key heard whole
#           may be reported.
# KVX_STRESS_FREEZE=1 (heavy only) also freezes the run now and then, 0.3 to 1.5 s every 2 to 4 s,
# so that the sound server surely runs dry inside some transmissions; keys heard whole that were
# reported are then counted, not failed.
set -euo pipefail
build=${1:-build}
setting=${2:-normal}
tool="$build/tests/reliability/audio_stress"
cores=$(nproc)
if [ "$setting" != heavy ]; then
    KVX_STRESS_LOAD=${KVX_STRESS_LOAD:-$((2 * cores))} exec "$tool"
fi

side=$(mktemp -d "${TMPDIR:-/tmp}/kvx-stress-build.XXXXXX")
set -m # the side build gets a process group of its own, ended by its id
(
    while :; do
        rm -rf "$side/b"
        cmake -S . -B "$side/b" -G Ninja -DKVX_WERROR=OFF -DKVX_BENCH=OFF >/dev/null 2>&1 || exit 1
        CCACHE_DISABLE=1 cmake --build "$side/b" -j "$cores" >/dev/null 2>&1 || exit 1
    done
) &
builder=$!
set +m # the run's own wait must not end when the run is frozen
stop_builder() {
    if [ -n "${run:-}" ] && kill -0 "$run" 2>/dev/null; then
        kill -CONT "$run" 2>/dev/null || true
        kill -TERM "$run" 2>/dev/null || true
    fi
    kill -TERM -- "-$builder" 2>/dev/null || true
    wait "$builder" 2>/dev/null || true
    rm -rf "$side"
}
trap stop_builder EXIT
# The build compiles before the keys go (its compilers run in process groups of their own).
compilers() { pgrep -c -f "cc1plus.*$side/b" || true; }
for _ in $(seq 120); do
    [ "$(compilers)" -gt 0 ] && break
    sleep 1
done
echo "stress-audio: a build of this tree runs beside the run ($(compilers) compilers)"
KVX_STRESS_HEAVY=1 KVX_STRESS_LOAD=${KVX_STRESS_LOAD:-$((6 * cores))} "$tool" &
run=$!
if [ "${KVX_STRESS_FREEZE:-0}" = 1 ]; then
    # Only the run this script started, by its own id.
    while kill -0 "$run" 2>/dev/null; do
        sleep "$(awk -v r="$RANDOM" 'BEGIN { print 2 + 2 * r / 32768 }')"
        kill -STOP "$run" 2>/dev/null || break
        sleep "$(awk -v r="$RANDOM" 'BEGIN { print 0.3 + 1.2 * r / 32768 }')"
        kill -CONT "$run" 2>/dev/null || true
    done &
    freezer=$!
fi
status=0
wait "$run" || status=$?
[ -z "${freezer:-}" ] || wait "$freezer" 2>/dev/null || true
echo "stress-audio: compilers of the build at the end: $(compilers)"
exit $status
