#!/bin/sh
# Runs a command on an X server of its own (Xvfb), so that tests which grab keys or own a tray
# never meet another test's grabs on a shared display. Xvfb picks a free display number itself.
# -noreset: a test that closes its last connection (keys released) must not reset the server
# under the next client, which would then fail to connect.
# Without Xvfb (or when it does not start) it gives up with 77: the test is skipped.
set -u
if ! command -v Xvfb > /dev/null 2>&1; then
  echo "with-own-x: Xvfb is not installed" >&2
  exit 77
fi
numfile=$(mktemp "${TMPDIR:-/tmp}/tesselo-x.XXXXXX")
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp -noreset 3>"$numfile" 2>/dev/null &
xpid=$!
i=0
while [ ! -s "$numfile" ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i + 1)); done
if [ ! -s "$numfile" ]; then
  echo "with-own-x: Xvfb did not start" >&2
  kill $xpid 2>/dev/null
  rm -f "$numfile"
  exit 77
fi
DISPLAY=":$(head -n 1 "$numfile")"
export DISPLAY
rm -f "$numfile"
"$@"
rc=$?
kill $xpid 2>/dev/null
wait $xpid 2>/dev/null
exit $rc
