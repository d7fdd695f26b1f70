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
# KVX_STRESS_FREEZE_MS=N (either setting) freezes the run for N ms every 2 to 4 s instead: a
# freeze shorter than the silence the sound output keeps queued must cost nothing, so the normal
# setting still wants every key heard whole and nothing reported. The freezes as measured are
# printed at the end.
set -euo pipefail
build=${1:-build}
setting=${2:-normal}
tool="$build/tests/reliability/audio_stress"
cores=$(nproc)
freeze_ms=${KVX_STRESS_FREEZE_MS:-}

# Freezes the run (by its own id) now and then until it ends, and prints how long the freezes
# lasted, from just before the stop to just after the go-on. While the run is frozen only shell
# built-ins run (the wait is a read that times out), so that a busy machine does not lengthen
# the freeze by starting a program.
freeze_run() {
    local longest=0 shortest=0 count=0 t0 t1 ms length sleeper lengths=""
    exec {sleeper}<> <(:)
    while kill -0 "$run" 2>/dev/null; do
        read -rt "$(awk -v r="$RANDOM" 'BEGIN { print 2 + 2 * r / 32768 }')" -u "$sleeper" || true
        if [ -n "$freeze_ms" ]; then
            length=$(awk -v m="$freeze_ms" 'BEGIN { print m / 1000 }')
        else
            length=$(awk -v r="$RANDOM" 'BEGIN { print 0.3 + 1.2 * r / 32768 }')
        fi
        t0=$EPOCHREALTIME
        kill -STOP "$run" 2>/dev/null || break
        read -rt "$length" -u "$sleeper" || true
        kill -CONT "$run" 2>/dev/null || true
        t1=$EPOCHREALTIME
        ms=$(awk -v a="$t0" -v b="$t1" 'BEGIN { printf "%d", (b - a) * 1000 }')
        count=$((count + 1))
        lengths+="${lengths:+ }$ms"
        [ "$ms" -gt "$longest" ] && longest=$ms
        { [ "$shortest" = 0 ] || [ "$ms" -lt "$shortest" ]; } && shortest=$ms
    done
    echo "stress-audio: $count freezes of $shortest to $longest ms${lengths:+ ($lengths)}"
}

# Runs the tool, frozen now and then (freeze_run) when the argument is 1; returns its status.
run_tool() {
    local freezer="" status=0
    "$tool" &
    run=$!
    if [ "$1" = 1 ]; then
        freeze_run &
        freezer=$!
    fi
    wait "$run" || status=$?
    [ -z "$freezer" ] || wait "$freezer" 2>/dev/null || true
    return $status
}

if [ "$setting" != heavy ]; then
    export KVX_STRESS_LOAD=${KVX_STRESS_LOAD:-$((2 * cores))}
    [ -n "$freeze_ms" ] || exec "$tool"
    status=0
    run_tool 1 || status=$?
    exit $status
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
export KVX_STRESS_HEAVY=1 KVX_STRESS_LOAD=${KVX_STRESS_LOAD:-$((6 * cores))}
freeze=0
if [ "${KVX_STRESS_FREEZE:-0}" = 1 ] || [ -n "$freeze_ms" ]; then freeze=1; fi
status=0
run_tool "$freeze" || status=$?
echo "stress-audio: compilers of the build at the end: $(compilers)"
exit $status
