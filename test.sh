#!/usr/bin/env bash
# Builds the tests with AddressSanitizer and UndefinedBehaviorSanitizer and runs them.
#   ./test.sh         ASan + UBSan build in build/asan, all tests
#   ./test.sh tsan    ThreadSanitizer build in build/tsan, all tests
# Further arguments go to ctest (for example: ./test.sh -R CString).
set -euo pipefail
cd "$(dirname "$0")"
source Tools/deps.sh
orv_install_deps

mode=address
dir=build/asan
if [ "${1:-}" = "tsan" ]; then
  mode=thread; dir=build/tsan; shift
fi
jobs=${ORV_JOBS:-$(nproc)}

cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
      -DORV_SANITIZE="$mode" -DORV_BUILD_TESTS=ON >/dev/null
cmake --build "$dir" -j "$jobs"

# A decimal-comma locale for the tests that check locale independence.
if [ ! -d "$dir/locale/de_DE.UTF-8" ]; then
  mkdir -p "$dir/locale"
  localedef -i de_DE -f UTF-8 "$dir/locale/de_DE.UTF-8" 2>/dev/null || true
fi
export LOCPATH="$PWD/$dir/locale"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:strict_string_checks=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
export TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1
ctest --test-dir "$dir" -j "$jobs" --output-on-failure "$@"
