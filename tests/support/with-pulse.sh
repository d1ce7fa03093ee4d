#!/bin/sh
# Runs a command with a private PulseAudio server whose default sink is a null sink, so programs
# play through their normal audio output and a test can record what they played from the sink's
# monitor ("$TESSELO_PULSE_MONITOR" with parec).
#
# An idle null sink runs in 2 s blocks, so a new stream may wait up to 2 s before it is heard;
# a parec reading the monitor for the whole run keeps the sink awake.
#
# Without PulseAudio (or when it does not start) it gives up with 77: the test is skipped.
set -u
for tool in pulseaudio pactl parec; do
  if ! command -v $tool > /dev/null 2>&1; then
    echo "with-pulse.sh: $tool is not installed" >&2
    exit 77
  fi
done
dir=$(mktemp -d "${TMPDIR:-/tmp}/tesselo-pulse.XXXXXX")
chmod 700 "$dir"
export XDG_RUNTIME_DIR="$dir" PULSE_RUNTIME_PATH="$dir/pulse" PULSE_STATE_PATH="$dir/state"
export PULSE_SERVER="unix:$dir/pulse/native"
mkdir -p "$dir/pulse" "$dir/state"
# Without a display and a session bus: under one xvfb-run, D-Bus autolaunch would put every
# server on the display's one bus, where only the first may claim its name.
# Run as root, PulseAudio gives its sink thread realtime scheduling with a CPU-time limit and
# watches its own CPU load; on a loaded machine a late sink thread catching up can overrun
# either and the server is killed halfway through a test. A test sink needs neither.
env -u DISPLAY DBUS_SESSION_BUS_ADDRESS=disabled: \
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
  --realtime=false --high-priority=false --no-cpu-limit=true \
  --load="module-null-sink sink_name=tesselo_null" \
  --load="module-native-protocol-unix socket=$dir/pulse/native auth-anonymous=1" \
  > "$dir/pulse.log" 2>&1 &
pa=$!
i=0
until pactl info > /dev/null 2>&1; do
  i=$((i + 1))
  if [ $i -gt 100 ] || ! kill -0 $pa 2>/dev/null; then
    echo "with-pulse.sh: PulseAudio did not start" >&2
    cat "$dir/pulse.log" >&2
    kill $pa 2>/dev/null
    rm -rf "$dir"
    exit 77
  fi
  sleep 0.05
done
pactl set-default-sink tesselo_null > /dev/null
export TESSELO_PULSE_MONITOR=tesselo_null.monitor
parec --latency-msec=10 -d tesselo_null.monitor > /dev/null 2>&1 &
keepawake=$!
"$@"
rc=$?
if [ $rc -ne 0 ] && [ $rc -ne 77 ]; then
  # Tell whether the sound server was still there, and what it said.
  kill -0 $pa 2>/dev/null || echo "with-pulse.sh: PulseAudio had ended before the test did" >&2
  grep -v '^W: ' "$dir/pulse.log" >&2
fi
kill $keepawake 2>/dev/null
kill $pa 2>/dev/null
wait $pa 2>/dev/null
rm -rf "$dir"
exit $rc
