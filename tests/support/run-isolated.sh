#!/bin/sh
# Runs a test with HOME, the XDG folders and the documents folder in a fresh temporary folder,
# removed afterwards. XDG_RUNTIME_DIR is private (0700), as a real session's is.
#
# A test that cannot meet its environment (no X server, no session bus, no sound server, a
# locale that is not generated) is skipped, never passed: it exits with 77, which CTest reports
# as skipped (SKIP_RETURN_CODE). That is the case when a wrapper gives up with 77, when
# dbus-run-session is missing, or when a Qt test passes with a "SKIP" line. Where the
# environment is promised (TESSELO_REQUIRE_ENV=1, as scripts/test sets it) a skip fails.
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
# Bilibili likewise: its hosts are a closed port here unless a test starts the fake Bilibili.
export TESSELO_BILI_API_URL="${TESSELO_BILI_API_URL:-http://127.0.0.1:9}"
export TESSELO_BILI_WWW_URL="${TESSELO_BILI_WWW_URL:-http://127.0.0.1:9}"
export TESSELO_BILI_SPACE_URL="${TESSELO_BILI_SPACE_URL:-http://127.0.0.1:9}"
# Nor the desktop's keyring: the program keeps its secrets for the run only. A test that gives
# it a keyring of its own (with-keyring.sh) switches the keyring back on.
export TESSELO_KEYRING=off

skipped() {
  echo "SKIPPED: $1"
  rm -rf "$root"
  if [ "${TESSELO_REQUIRE_ENV:-0}" = 1 ]; then
    echo "run-isolated.sh: a skip fails here: this run promises every test its environment (TESSELO_REQUIRE_ENV=1)"
    exit 1
  fi
  exit 77
}

for arg in "$@"; do
  if [ "$arg" = dbus-run-session ] && ! command -v dbus-run-session > /dev/null 2>&1; then
    skipped "needs dbus-run-session (a session bus)"
  fi
done

# The output goes on to CTest as it comes, and is kept to find the skips of Qt Test.
mkfifo "$root/output"
tee "$root/output.txt" < "$root/output" &
teepid=$!
"$@" > "$root/output" 2>&1
rc=$?
wait $teepid
if [ $rc -eq 77 ]; then
  skipped "the environment could not be provided"
fi
if [ $rc -eq 0 ] && grep -q '^SKIP   : ' "$root/output.txt"; then
  skipped "$(grep -m 1 '^SKIP   : ' "$root/output.txt")"
fi
rm -rf "$root"
exit $rc
