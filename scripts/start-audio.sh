#!/usr/bin/env bash
# Makes sure a sound server with a null sink is running for the tests of the real audio
# path. Leaves a running server alone.
set -u
command -v pulseaudio >/dev/null || exit 0
if pactl info >/dev/null 2>&1; then exit 0; fi
if [ -z "${XDG_RUNTIME_DIR:-}" ] || [ ! -w "${XDG_RUNTIME_DIR}" ]; then
    export XDG_RUNTIME_DIR="/tmp/kvx-runtime-$(id -u)"
    mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
fi
pulseaudio --daemonize=yes --exit-idle-time=-1 -n \
    --load="module-null-sink sink_name=null" --load=module-native-protocol-unix >/dev/null 2>&1
for _ in 1 2 3 4 5 6 7 8 9 10; do
    pactl info >/dev/null 2>&1 && { pactl set-default-sink null >/dev/null 2>&1; exit 0; }
    sleep 0.3
done
echo "warning: no sound server could be started; audio-path tests will be skipped" >&2
exit 0
