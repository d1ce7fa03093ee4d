#!/bin/sh
# run-fuzz.sh <source dir> <build dir> <seconds> [target]
# Builds a fuzz target (fuzz_records by default, or fuzz_lyric) with clang into <build dir> and
# runs it for <seconds> over its corpus (corpus/, corpus-lyric/) with its dictionary.
# New inputs go to a temporary folder, never into the source tree; a crash leaves its input in
# <build dir>/artifacts/ and fails the test.
set -eu
src=$1 out=$2 seconds=$3 target=${4:-fuzz_records}
case $target in
  fuzz_records) corpus=corpus dict=records.dict ;;
  fuzz_lyric) corpus=corpus-lyric dict=lyric.dict ;;
  *) echo "unknown fuzz target: $target" >&2; exit 2 ;;
esac
# Without clang the fuzzer cannot be built: a skip (77), or a failure where every tool is promised.
if ! command -v clang++ >/dev/null 2>&1; then
  echo "SKIPPED: needs clang++ (libFuzzer)"
  [ "${TESSELO_REQUIRE_ENV:-0}" = 1 ] && exit 1
  exit 77
fi
launcher=
if command -v ccache >/dev/null 2>&1; then launcher=-DCMAKE_CXX_COMPILER_LAUNCHER=ccache; fi
cmake -S "$src/tests/fuzz" -B "$out" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_COMPILER=clang++ $launcher >"$out.configure.log" 2>&1 || { cat "$out.configure.log"; exit 1; }
cmake --build "$out" --target "$target"
work=$(mktemp -d "${TMPDIR:-/tmp}/tesselo-fuzz.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$out/artifacts"
# -close_fd_mask=2: the readers log every bad input to stderr; libFuzzer and the sanitizer keep
# their own copy of stderr for their reports.
exec timeout --kill-after=30 $((seconds + 120)) \
  "$src/tests/support/run-isolated.sh" "$out/$target" \
  -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=4096 -close_fd_mask=2 \
  -dict="$src/tests/fuzz/$dict" -artifact_prefix="$out/artifacts/" -print_final_stats=1 \
  "$work" "$src/tests/fuzz/$corpus"
