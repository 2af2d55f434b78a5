#pragma once

#include <cstdint>

namespace orv {

// The host buffers of one bus for one block, in a form no plug-in format
// owns: channel pointers (float or double samples), or with interleaved one
// buffer at channels[0] holding every channel sample by sample. A null
// pointer, or a channel at or beyond channelCount, is an absent channel:
// it reads as silence and is not written.
struct CAudioBusData {
  void* const* channels = nullptr;
  int32_t channelCount = 0;
  bool is64Bit = false;
  bool interleaved = false;
};

// One host block: the main input, the side-chain input and the main output
// buses and the number of frames (0 or more).
struct CAudioBlockData {
  CAudioBusData input;
  CAudioBusData sidechain;
  CAudioBusData output;
  int32_t frames = 0;
};

} // namespace orv
