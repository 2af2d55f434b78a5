#!/usr/bin/env bash
# Builds everything in Release and runs the main job.
set -euo pipefail
cd "$(dirname "$0")"
source Tools/deps.sh
orv_install_deps

dir=build/release
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DORV_BUILD_TESTS=OFF -DORV_BUILD_BENCH=ON >/dev/null
cmake --build "$dir" -j "$(nproc)"

# Load the built module through its bundle path (its start-up and unload,
# its shared tree and log), then run the core library benchmark.
"$dir/Tools/orvload" "$dir/TandemEcho.vst3/Contents/x86_64-linux/TandemEcho.so"
echo "TandemEcho: running the core library benchmark."
"$dir/Bench/CoreBench"
