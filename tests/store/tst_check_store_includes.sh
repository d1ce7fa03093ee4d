#!/bin/sh
# scripts/check-store-includes over small trees of its own: a store that includes a page's header
# fails, one that includes a lower folder's header passes, and a tree whose src/store holds no
# include (missing, empty, or with files that include nothing) fails: it checked nothing.
set -u
script=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-store-includes
work=$(mktemp -d "${TMPDIR:-/tmp}/tesselo-storeinc.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
# expect <exit code> <what> <file=text>...: a fresh tree with those files, checked.
expect() {
  want=$1 what=$2
  shift 2
  tree="$work/tree"
  rm -rf "$tree"
  mkdir -p "$tree/scripts" "$tree/src/pages" "$tree/src/util"
  cp "$script" "$tree/scripts/"
  printf '#pragma once\n' > "$tree/src/pages/SomePage.h"
  printf '#pragma once\n' > "$tree/src/util/MyUtil.h"
  for file in "$@"; do
    mkdir -p "$(dirname "$tree/${file%%=*}")"
    printf '%s\n' "${file#*=}" > "$tree/${file%%=*}"
  done
  out=$(python3 "$tree/scripts/check-store-includes" "$work/no-build" 2>&1)
  got=$?
  if [ "$got" -ne "$want" ]; then
    echo "FAIL: $what: exit $got, expected $want"
    echo "$out"
    failures=$((failures + 1))
  else
    echo "PASS: $what"
  fi
}
expect 1 "a store including a page's header" 'src/store/Store.cpp=#include "SomePage.h"'
expect 0 "a store including a lower folder's header" 'src/store/Store.cpp=#include "MyUtil.h"'
expect 1 "no src/store"
expect 1 "an empty src/store" 'src/store/.keep='
expect 1 "stores that include nothing" 'src/store/Store.cpp=int x;'
[ $failures -eq 0 ]
