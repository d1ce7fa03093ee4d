#!/bin/sh
# leaves-nothing.sh <command...>: runs the command with a temporary folder of its own (TMPDIR)
# and fails when the command leaves anything in it, naming what; otherwise it exits as the
# command did (77 stays a skip).
set -u
own=$(mktemp -d "${TMPDIR:-/tmp}/tesselo-own.XXXXXX")
# Open to the servers a test starts as other users (with-webdav.sh's Apache children run as
# www-data and must reach their ServerRoot in here).
chmod 755 "$own"
TMPDIR=$own "$@"
rc=$?
left=$(ls -A "$own")
rm -rf "$own"
if [ -n "$left" ]; then
  echo "leaves-nothing.sh: left in the temporary folder:" $left
  [ $rc -eq 0 ] || [ $rc -eq 77 ] && rc=1
fi
exit $rc
