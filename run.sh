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

# The plug-in bundle does not exist yet: run what exists, the core benchmark.
echo "TandemEcho: the plug-in is not built yet; running the core library benchmark."
"$dir/Bench/CoreBench"
