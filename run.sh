#!/usr/bin/env bash
# Builds everything in Release and runs the main job: the plug-in in the
# test host orvload, its checks, and renders of a generated impulse through
# the default preset and "Stereo Ping-Pong" with the echoes measured.
set -euo pipefail
cd "$(dirname "$0")"
source Tools/deps.sh
orv_install_deps

dir=build/release
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
      -DORV_BUILD_TESTS=OFF -DORV_BUILD_BENCH=ON >/dev/null
cmake --build "$dir" -j "${ORV_JOBS:-$(nproc)}"

orvload=$dir/Tools/orvload
bundle=$dir/TandemEcho.vst3
out=$dir/Example
mkdir -p "$out"

echo "TandemEcho: the validator's checks of $bundle"
"$orvload" check "$bundle" | grep -v '^  ok ' || true

# A unit impulse on the left channel, 4 s at 44.1 kHz, rendered at 140 BPM.
"$orvload" impulse "$out/impulse.wav" --rate 44100 --seconds 4
render() { # preset, output file
  "$orvload" render --module "$bundle" --preset "$1" --tempo 140 "$out/impulse.wav" "$out/$2" >/dev/null
  echo
  echo "\"$1\": the impulse and its first echoes (channel, sample, time, level):"
  "$orvload" echoes "$out/$2" --count 6
}
render "Default" default.wav
render "Stereo Ping-Pong" stereo-ping-pong.wav
echo
echo "TandemEcho: the files are in $out:"
echo "  impulse.wav (the input), default.wav, stereo-ping-pong.wav (32-bit float WAV)"
echo "The bundle is $bundle; the benchmarks are in $dir/Bench."
echo "The contact sheets of the image sets (NAME@1.png, NAME@2.png) are in $dir/Generated/TandemEcho/Gfx/Sheets."
