#!/bin/sh
# Runs a test with HOME, the XDG folders and the documents folder in a fresh temporary folder,
# removed afterwards. XDG_RUNTIME_DIR is private (0700), as a real session's is.
set -u
root=$(mktemp -d "${TMPDIR:-/tmp}/tesselo-test.XXXXXX")
mkdir -p "$root/home/Documents" "$root/config" "$root/data" "$root/cache" "$root/runtime"
chmod 700 "$root/runtime"
export HOME="$root/home" XDG_CONFIG_HOME="$root/config" XDG_DATA_HOME="$root/data" \
       XDG_CACHE_HOME="$root/cache" XDG_RUNTIME_DIR="$root/runtime" TESSELO_TEST_ROOT="$root"
unset XDG_DOCUMENTS_DIR
# The maker's service is never reached from a test: unless a test points the program at a fake of
# its own, service calls go to a closed port on this machine.
export TESSELO_SERVICE_URL="${TESSELO_SERVICE_URL:-http://127.0.0.1:9/}"
"$@"
rc=$?
rm -rf "$root"
exit $rc
