#!/usr/bin/env bash
# Long fuzzing runs: builds the targets of Tests/Fuzz with clang's libFuzzer
# (-fsanitize=fuzzer,address,undefined) in build/libfuzzer and runs them.
#
#   Tools/fuzz-libfuzzer.sh                    every target, 60 s each
#   Tools/fuzz-libfuzzer.sh NAME [SECONDS]     one target (Fuzz_NAME), 0 = no limit
#   Tools/fuzz-libfuzzer.sh NAME SECONDS -jobs=8 ...   further libFuzzer options
#   Tools/fuzz-libfuzzer.sh --build            build only
#
# Needs the Debian packages clang and libclang-rt-dev (the libFuzzer runtime);
# run as root it installs them, otherwise it prints the apt-get line.
# New inputs go to build/libfuzzer/corpus/NAME (the committed seeds in
# Tests/Fuzz/corpus/NAME are read, never written); crashes to
# build/libfuzzer/artifacts/. Replay one with: build/libfuzzer/Tests/Fuzz/Fuzz_NAME FILE
# (or, without clang: ./test.sh once, then build/asan/Tests/Fuzz/Fuzz_NAME -runs=0 FILE).
set -euo pipefail
cd "$(dirname "$0")/.."
source Tools/deps.sh
ORV_PACKAGES+=(clang libclang-rt-dev)
orv_install_deps

dir=build/libfuzzer
mapfile -t names < <(for f in Tests/Fuzz/*Fuzz.cpp; do basename "$f" Fuzz.cpp; done)
[ ${#names[@]} -gt 0 ] || { echo "No fuzz targets in Tests/Fuzz"; exit 1; }

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
      -DCMAKE_C_FLAGS=-fsanitize=fuzzer-no-link -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
      -DORV_SANITIZE=address -DORV_BUILD_TESTS=ON -DORV_FUZZ_ENGINE=libfuzzer >/dev/null
cmake --build "$dir" -j "$(nproc)" --target "${names[@]/#/Fuzz_}"

[ "${1:-}" = "--build" ] && exit 0

seconds=60
if [ $# -gt 0 ]; then
  names=("$1"); shift
  if [ $# -gt 0 ]; then seconds=$1; shift; fi
fi

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$dir/artifacts"
for name in "${names[@]}"; do
  exe="$dir/Tests/Fuzz/Fuzz_$name"
  [ -x "$exe" ] || { echo "No fuzz target Fuzz_$name"; exit 1; }
  mkdir -p "$dir/corpus/$name"
  seeds=()
  [ -d "Tests/Fuzz/corpus/$name" ] && seeds=("Tests/Fuzz/corpus/$name")
  echo "== Fuzz_$name (${seconds}s)"
  "$exe" -max_total_time="$seconds" -artifact_prefix="$dir/artifacts/$name-" \
         "$@" "$dir/corpus/$name" "${seeds[@]}"
done
