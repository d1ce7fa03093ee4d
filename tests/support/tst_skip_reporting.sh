#!/bin/sh
# How run-isolated.sh reports a test to CTest: a pass passes, a test that cannot meet its
# environment (a Qt Test "SKIP" line, a wrapper giving up with 77) is skipped (77), and where
# every environment is promised (TESSELO_REQUIRE_ENV=1) such a skip fails.
set -u
here=$(dirname "$0")
failures=0
expect() {   # expect <exit code> <what> <command...>
  want=$1 what=$2
  shift 2
  "$@" > /dev/null 2>&1
  got=$?
  if [ "$got" -ne "$want" ]; then
    echo "FAIL: $what: exit $got, expected $want"
    failures=$((failures + 1))
  else
    echo "PASS: $what"
  fi
}
qtpass='echo "PASS   : T::f()"; echo "Totals: 1 passed"'
qtskip='echo "PASS   : T::initTestCase()"; echo "SKIP   : T::f() needs a sound server"; echo "Totals: 1 passed, 1 skipped"'
# A PATH with the tools the wrappers use, but no sound server.
nopulse=$(mktemp -d "${TMPDIR:-/tmp}/tesselo-nopulse.XXXXXX")
for tool in sh env mktemp mkdir chmod rm tee mkfifo grep cat true sleep kill; do
  ln -s "$(command -v $tool)" "$nopulse/$tool"
done

export TESSELO_REQUIRE_ENV=0
expect 0 "a passing test passes" "$here/run-isolated.sh" sh -c "$qtpass"
expect 3 "a failing test fails with its code" "$here/run-isolated.sh" sh -c 'exit 3'
expect 77 "a skip in any test function is a skip" "$here/run-isolated.sh" sh -c "$qtskip"
expect 77 "a wrapper that cannot provide the environment skips" "$here/run-isolated.sh" sh -c 'exit 77'
expect 77 "no sound server to start: skipped" env PATH="$nopulse" "$here/run-isolated.sh" sh "$here/with-pulse.sh" true
TESSELO_REQUIRE_ENV=1 expect 1 "a skip fails where the environment is promised" "$here/run-isolated.sh" sh -c "$qtskip"
TESSELO_REQUIRE_ENV=1 expect 0 "a pass passes where the environment is promised" "$here/run-isolated.sh" sh -c "$qtpass"
rm -rf "$nopulse"
[ $failures -eq 0 ]
