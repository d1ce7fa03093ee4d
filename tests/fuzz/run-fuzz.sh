#!/bin/sh
# run-fuzz.sh <source dir> <build dir> <seconds> [target] [built]
# Builds a fuzz target (fuzz_records by default, fuzz_lyric, fuzz_webdav, fuzz_bili or
# fuzz_envelope) with clang into <build dir> and runs it for <seconds> over its corpus
# (corpus/, corpus-<name>/) with its dictionary. With "built" the target is taken as the folder
# holds it (a fixture built it); the target "all" builds every target. 0 seconds builds and runs
# nothing (the fixture, and scripts/test before the tests start).
# New inputs go to a temporary folder, never into the source tree; a crash leaves its input in
# <build dir>/artifacts/<target>/ and fails the test.
set -eu
src=$1 out=$2 seconds=$3 target=${4:-fuzz_records} built=${5:-}
case $target in
  fuzz_records) corpus=corpus dict=records.dict ;;
  fuzz_lyric) corpus=corpus-lyric dict=lyric.dict ;;
  fuzz_webdav) corpus=corpus-webdav dict=webdav.dict ;;
  fuzz_bili) corpus=corpus-bili dict=bili.dict ;;
  fuzz_envelope) corpus=corpus-envelope dict=envelope.dict ;;
  all) ;;
  *) echo "unknown fuzz target: $target" >&2; exit 2 ;;
esac
# Without clang the fuzzer cannot be built: a skip (77), or a failure where every tool is promised.
if ! command -v clang++ >/dev/null 2>&1; then
  echo "SKIPPED: needs clang++ (libFuzzer)"
  [ "${TESSELO_REQUIRE_ENV:-0}" = 1 ] && exit 1
  exit 77
fi
if [ "$built" != built ]; then
  launcher=
  if command -v ccache >/dev/null 2>&1; then launcher=-DCMAKE_CXX_COMPILER_LAUNCHER=ccache; fi
  cmake -S "$src/tests/fuzz" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_COMPILER=clang++ $launcher >"$out.configure.log" 2>&1 || { cat "$out.configure.log"; exit 1; }
  if [ "$target" = all ]; then
    exec cmake --build "$out"
  fi
  cmake --build "$out" --target "$target"
fi
[ "$seconds" = 0 ] && exit 0
work=$(mktemp -d "${TMPDIR:-/tmp}/tesselo-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$out/artifacts/$target"
# -close_fd_mask=2: the readers log every bad input to stderr; libFuzzer and the sanitizer keep
# their own copy of stderr for their reports. Not exec'd: the shell stays to remove $work.
timeout --kill-after=30 $((seconds + 120)) \
  "$src/tests/support/run-isolated.sh" "$out/$target" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 -close_fd_mask=2 \
  -dict="$src/tests/fuzz/$dict" -artifact_prefix="$out/artifacts/$target/" -print_final_stats=1 \
  "$work" "$src/tests/fuzz/$corpus"
