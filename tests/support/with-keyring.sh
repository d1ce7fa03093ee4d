#!/bin/sh
# Runs a command on a private session bus where gnome-keyring-daemon serves the Secret Service,
# with a login keyring of its own (in a private folder) created and unlocked, as a desktop
# session has one. The bus activates nothing: when the daemon is stopped
# ("$TESSELO_KEYRING_PID"), nobody serves the Secret Service any more.
#
# Without gnome-keyring-daemon or dbus-run-session (or when the daemon does not come up) it gives
# up with 77: the test is skipped.
set -u
if [ "${TESSELO_KEYRING_INNER:-}" != 1 ]; then
  for tool in gnome-keyring-daemon dbus-run-session gdbus; do
    if ! command -v $tool > /dev/null 2>&1; then
      echo "with-keyring.sh: $tool is not installed" >&2
      exit 77
    fi
  done
  dir=$(mktemp -d "${TMPDIR:-/tmp}/tesselo-keyring.XXXXXX")
  chmod 700 "$dir"
  cat > "$dir/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=$dir</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
  TESSELO_KEYRING_INNER=1 TESSELO_KEYRING_DIR="$dir" dbus-run-session --config-file="$dir/bus.conf" -- sh "$0" "$@"
  rc=$?
  rm -rf "$dir"
  exit $rc
fi

dir=$TESSELO_KEYRING_DIR
# The daemon keeps its keyrings under XDG_DATA_HOME and its control socket under
# XDG_RUNTIME_DIR: both private to this run.
mkdir -p "$dir/data" "$dir/runtime"
chmod 700 "$dir/runtime"
printf 'tesselo' | env XDG_DATA_HOME="$dir/data" XDG_RUNTIME_DIR="$dir/runtime" \
  gnome-keyring-daemon --unlock --components=secrets --foreground > "$dir/keyring.log" 2>&1 &
keyring=$!
if ! gdbus wait --session --timeout 15 org.freedesktop.secrets > /dev/null 2>&1; then
  echo "with-keyring.sh: gnome-keyring-daemon did not come up" >&2
  cat "$dir/keyring.log" >&2
  kill $keyring 2>/dev/null
  exit 77
fi
# The program uses the Secret Service here (run-isolated.sh switches it off elsewhere).
unset TESSELO_KEYRING
export TESSELO_KEYRING_PID=$keyring
"$@"
rc=$?
kill $keyring 2>/dev/null
wait $keyring 2>/dev/null
exit $rc
