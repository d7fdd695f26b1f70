#!/usr/bin/env bash
# `make stress-audio`: DTMF keys through the real sound path under load (see
# tests/reliability/audio_stress.cpp). Usage: stress-audio.sh BUILD-FOLDER [normal|heavy].
#   normal: two busy loops per core; every key must be heard whole.
#   heavy:  six busy loops per core and a build of this tree (no compiler cache) running beside
#           the run; every key missing or cut must be one the program reported.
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
stop_builder() {
    kill -TERM -- "-$builder" 2>/dev/null || true
    wait "$builder" 2>/dev/null || true
    rm -rf "$side"
}
trap stop_builder EXIT
# The build compiles before the keys go.
for _ in $(seq 120); do
    pgrep -g "$builder" -x cc1plus >/dev/null && break
    sleep 1
done
echo "stress-audio: a build of this tree runs beside the run ($(pgrep -g "$builder" -c -x cc1plus || true) compilers)"
status=0
KVX_STRESS_HEAVY=1 KVX_STRESS_LOAD=${KVX_STRESS_LOAD:-$((6 * cores))} "$tool" || status=$?
echo "stress-audio: compilers still running at the end: $(pgrep -g "$builder" -c -x cc1plus || true)"
exit $status
