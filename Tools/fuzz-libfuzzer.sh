#!/usr/bin/env bash
# Long fuzzing runs: builds the targets of Tests/Fuzz with clang's libFuzzer
# (-fsanitize=fuzzer,address,undefined) in build/libfuzzer and runs them.
#
#   Tools/fuzz-libfuzzer.sh                    every target, 60 s each
#   Tools/fuzz-libfuzzer.sh NAME [SECONDS]     one target (Fuzz_NAME), 0 = no limit
#   Tools/fuzz-libfuzzer.sh NAME SECONDS -jobs=8 ...   further libFuzzer options
#   Tools/fuzz-libfuzzer.sh --build            build only
#   Tools/fuzz-libfuzzer.sh --quick [SECONDS]  every target for SECONDS (3; 0 = its
#                                              seeds only), ORV_JOBS at once
#
# Needs Debian 12's clang (14) and libclang-rt-dev (the libFuzzer runtime);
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
jobs=${ORV_JOBS:-$(nproc)}
cmake --build "$dir" -j "$jobs" --target "${names[@]/#/Fuzz_}"

[ "${1:-}" = "--build" ] && exit 0

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
mkdir -p "$dir/artifacts"

# A short run of every target, several at once, each over its seeds and a
# corpus of its own that starts empty; a failure prints the target's log.
if [ "${1:-}" = "--quick" ]; then
  seconds=${2:-3}
  limit=-max_total_time=$seconds
  [ "$seconds" = 0 ] && limit=-runs=0
  logs="$dir/quick"
  rm -rf "$logs"; mkdir -p "$logs"
  printf '%s\n' "${names[@]}" | xargs -P "$jobs" -I{} sh -c '
    mkdir -p "$0/{}"
    "$1/Tests/Fuzz/Fuzz_{}" "$2" -artifact_prefix="$1/artifacts/{}-" \
        "$0/{}" "Tests/Fuzz/corpus/{}" > "$0/{}.log" 2>&1 || { echo "FAILED Fuzz_{}"; exit 0; }
    echo "passed Fuzz_{}"' "$logs" "$dir" "$limit" | sort > "$logs/summary"
  cat "$logs/summary"
  failed=$(grep -c '^FAILED' "$logs/summary" || true)
  for name in $(sed -n 's/^FAILED Fuzz_//p' "$logs/summary"); do
    echo "== Fuzz_$name"; tail -30 "$logs/$name.log"
  done
  echo "libFuzzer: $(grep -c '^passed' "$logs/summary") of ${#names[@]} targets passed ($limit)"
  [ "$failed" -eq 0 ]
  exit $?
fi

seconds=60
if [ $# -gt 0 ]; then
  names=("$1"); shift
  if [ $# -gt 0 ]; then seconds=$1; shift; fi
fi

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
