#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer and runs them.
#   ./test.sh         ASan + UBSan build in build/asan, all tests; then every
#                     fuzz target built with clang's libFuzzer and fuzzed for
#                     3 s (build/libfuzzer; ORV_LIBFUZZER_SECONDS=0: over its
#                     seeds only); then the tests in a real host (Ardour
#                     headless) in build/ardour
#   ./test.sh tsan    ThreadSanitizer build in build/tsan, all tests
# Further arguments go to ctest (for example: ./test.sh -R CString); with
# them the Ardour step runs only when ORV_ARDOUR=1. ORV_ARDOUR=0 skips it;
# ORV_LIBFUZZER works the same for the libFuzzer step.
set -euo pipefail
cd "$(dirname "$0")"
source Tools/deps.sh
orv_install_deps "${ORV_TEST_PACKAGES[@]}"

mode=address
dir=build/asan
if [ "${1:-}" = "tsan" ]; then
  mode=thread; dir=build/tsan; shift
fi
jobs=${ORV_JOBS:-$(nproc)}
ardour=${ORV_ARDOUR:-}
if [ -z "$ardour" ]; then
  ardour=0
  [ "$mode" = address ] && [ $# -eq 0 ] && ardour=1
fi
libfuzzer=${ORV_LIBFUZZER:-}
if [ -z "$libfuzzer" ]; then
  libfuzzer=0
  [ "$mode" = address ] && [ $# -eq 0 ] && libfuzzer=1
fi

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DORV_SANITIZE="$mode" -DORV_BUILD_TESTS=ON >/dev/null
cmake --build "$dir" -j "$jobs"

# A decimal-comma locale for the tests that check locale independence.
if [ ! -d "$dir/locale/de_DE.UTF-8" ]; then
  mkdir -p "$dir/locale"
  localedef -i de_DE -f UTF-8 "$dir/locale/de_DE.UTF-8" 2>/dev/null || true
fi
export LOCPATH="$PWD/$dir/locale"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1:suppressions=$PWD/Tests/AsanSuppressions.txt
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
status=0
ctest --test-dir "$dir" -j "$jobs" --output-on-failure "$@" || status=$?

# The fuzz targets under clang's libFuzzer, so that they keep building with
# clang: each fuzzed for ORV_LIBFUZZER_SECONDS (3; 0 = its seeds only;
# Tools/fuzz-libfuzzer.sh for long runs).
if [ "$libfuzzer" = 1 ]; then
  echo "Building the fuzz targets with clang's libFuzzer (build/libfuzzer) and running them."
  ORV_JOBS=$jobs Tools/fuzz-libfuzzer.sh --quick "${ORV_LIBFUZZER_SECONDS:-3}" || status=$?
fi

# Ardour cannot load an instrumented module, so its tests run in a plain
# Release tree that builds only what they load: the bundles and orvload.
if [ "$ardour" = 1 ]; then
  plain=build/ardour
  echo "Building the bundles without sanitizers ($plain) for the tests in Ardour."
  cmake -S . -B "$plain" -G Ninja -DCMAKE_BUILD_TYPE=Release -DORV_SANITIZE= \
        -DORV_BUILD_TESTS=ON -DORV_BUILD_BENCH=OFF >/dev/null
  cmake --build "$plain" -j "$jobs" --target TandemEcho orv_gain_fixture orvload
  ctest --test-dir "$plain" -R '^(Audio_VST|Products)_Ardour' --output-on-failure --no-tests=error || status=$?
fi
exit $status
