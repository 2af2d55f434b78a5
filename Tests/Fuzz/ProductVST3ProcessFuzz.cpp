// The host's process data handed to the product's VST3 processor: blocks of
// any length (past the set-up's too, or negative), 32- or 64-bit or a bad
// sample size, any number of buses with any channel counts, missing buffer
// arrays and channels, silence flags, parameter queues with any ids, point
// counts, offsets and values, and a process context with any fields (or
// none). Every call returns; while every value the host sent was finite, the
// output is finite.

#include <cmath>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "VST3FuzzSupport.h"
#include "VST3HostObjects.h"
#include "pluginterfaces/vst/ivstprocesscontext.h"

using namespace orv;
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

using orv::fuzz::check;
using orv::fuzz::CFuzzBytes;

// One direction's buses: the host's buffers and the arrays it passes.
struct CBuses {
  std::vector<std::vector<float>> f;
  std::vector<std::vector<double>> d;
  std::vector<std::vector<float*>> fp;
  std::vector<std::vector<double*>> dp;
  std::vector<AudioBusBuffers> buses;

  // count buses, each with its channels, pointer array and silence flags from
  // the input; frames samples per channel (inputs get small values).
  void make(CFuzzBytes& in, int32 count, int32 frames, bool input) {
    buses.assign(size_t(count), AudioBusBuffers{});
    fp.assign(size_t(count), {});
    dp.assign(size_t(count), {});
    for (int32 b = 0; b < count; ++b) {
      const uint8_t shape = in.take<uint8_t>();
      const int32 channels = shape % 20;
      const uint32 nullChannels = in.take<uint8_t>();
      for (int32 c = 0; c < channels; ++c) {
        f.emplace_back(size_t(frames) + 1, 0.0f);
        d.emplace_back(size_t(frames) + 1, 0.0);
        if (input && frames > 0) {
          f.back()[0] = 1.0f;
          d.back()[0] = 1.0;
        }
        const bool missing = c < 8 && ((nullChannels >> c) & 1u) != 0 && (shape & 0x80) != 0;
        fp[size_t(b)].push_back(missing ? nullptr : f.back().data());
        dp[size_t(b)].push_back(missing ? nullptr : d.back().data());
      }
      AudioBusBuffers& bus = buses[size_t(b)];
      bus.numChannels = (shape & 0x20) != 0 ? int32(in.take<int8_t>()) : channels;
      // A count past the buffers made: the array holds null channels up to it.
      while (int32(fp[size_t(b)].size()) < bus.numChannels) {
        fp[size_t(b)].push_back(nullptr);
        dp[size_t(b)].push_back(nullptr);
      }
      bus.silenceFlags = in.take<uint64>();
      const bool noArray = (shape & 0x40) != 0;
      bus.channelBuffers32 = noArray || fp[size_t(b)].empty() ? nullptr : fp[size_t(b)].data();
    }
  }
  // The channels the host made behind each bus are finite.
  bool outputsFinite(int32 frames, bool is64) const {
    for (size_t b = 0; b < buses.size(); ++b) {
      for (int32 c = 0; c < int32(fp[b].size()); ++c)
        for (int32 i = 0; i < frames; ++i)
          if (is64 ? (dp[b][size_t(c)] != nullptr && !std::isfinite(dp[b][size_t(c)][size_t(i)]))
                   : (fp[b][size_t(c)] != nullptr && !std::isfinite(fp[b][size_t(c)][size_t(i)])))
            return false;
    }
    return true;
  }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096)
    return 0;
  fuzz::CVST3Instance& instance = fuzz::CVST3Instance::get();
  CFuzzBytes in(data, size);
  bool finiteSoFar = true;
  for (int block = 0; block < 8 && !in.empty(); ++block) {
    const uint8_t flags = in.take<uint8_t>();
    const int32 frames = int32(in.take<int16>()) % 2048;
    const int32 made = std::max(frames, 0);
    ProcessData pd;
    pd.processMode = (flags & 0x01) != 0 ? kOffline : kRealtime;
    pd.symbolicSampleSize = (flags & 0x02) != 0 ? kSample64 : kSample32;
    if ((flags & 0x06) == 0x04)
      pd.symbolicSampleSize = int32(in.take<uint8_t>());
    pd.numSamples = frames;

    CBuses ins, outs;
    const int32 nIns = (flags >> 3) & 3;
    const int32 nOuts = (flags >> 5) & 3;
    ins.make(in, nIns, made, true);
    outs.make(in, nOuts, made, false);
    const bool is64 = pd.symbolicSampleSize == kSample64;
    // A 64-bit block passes the 64-bit arrays only.
    for (CBuses* side : {&ins, &outs})
      for (size_t b = 0; b < side->buses.size(); ++b)
        if (is64) {
          side->buses[b].channelBuffers64 = side->buses[b].channelBuffers32 == nullptr || side->dp[b].empty()
                                                ? nullptr
                                                : side->dp[b].data();
        }
    const uint8_t layout = in.take<uint8_t>();
    pd.numInputs = (layout & 0x01) != 0 ? int32(in.take<int8_t>()) : nIns;
    pd.numOutputs = (layout & 0x02) != 0 ? int32(in.take<int8_t>()) : nOuts;
    pd.numInputs = std::min(pd.numInputs, nIns);
    pd.numOutputs = std::min(pd.numOutputs, nOuts);
    pd.inputs = nIns > 0 && (layout & 0x04) == 0 ? ins.buses.data() : nullptr;
    pd.outputs = nOuts > 0 && (layout & 0x08) == 0 ? outs.buses.data() : nullptr;

    fuzz::CFuzzChanges changes;
    if ((layout & 0x10) != 0) {
      const int32 queues = in.take<uint8_t>() % 6;
      for (int32 q = 0; q < queues; ++q) {
        fuzz::CFuzzQueue queue;
        queue.id = in.take<uint8_t>() < 200 ? ParamID(in.take<uint8_t>()) : in.take<uint32>();
        const int32 points = in.take<uint8_t>() % 40;
        for (int32 p = 0; p < points; ++p) {
          const int32 offset = (in.take<uint8_t>() & 1) != 0 ? in.take<int32>() : int32(in.take<uint16>()) % (made + 1);
          const double value = (in.take<uint8_t>() & 1) != 0 ? in.take<double>() : double(in.take<uint16>()) / 65535.0;
          finiteSoFar = finiteSoFar && std::isfinite(value);
          queue.points.emplace_back(offset, value);
        }
        queue.count = (in.take<uint8_t>() & 7) == 0 ? int32(in.take<int8_t>()) : points;
        changes.queues.push_back(queue);
      }
      changes.count = (in.take<uint8_t>() & 7) == 0 ? int32(in.take<int8_t>()) : queues;
      pd.inputParameterChanges = &changes;
    }
    ProcessContext context{};
    if ((layout & 0x20) != 0) {
      context.state = in.take<uint32>();
      context.sampleRate = in.take<double>();
      context.tempo = in.take<double>();
      context.projectTimeSamples = in.take<int64>();
      context.projectTimeMusic = in.take<double>();
      context.barPositionMusic = in.take<double>();
      context.timeSigNumerator = in.take<int32>();
      context.timeSigDenominator = in.take<int32>();
      context.samplesToNextClock = in.take<int32>();
      pd.processContext = &context;
    }
    instance.processor->process(pd);
    if (finiteSoFar)
      check(outs.outputsFinite(made, is64), "a block of finite values gave a non-finite output");
  }
  return 0;
}
