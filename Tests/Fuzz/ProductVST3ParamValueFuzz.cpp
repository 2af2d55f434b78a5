// Raw values the host gives the product's VST3 controller through
// setParamNormalized: any id (the visible parameters, the program list, ids
// past them) and any double. A finite value leaves the parameter at a
// normalised value in 0 to 1 whose text the controller gives; the blocks
// processed after finite values stay finite.

#include <cmath>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "VST3FuzzSupport.h"

using namespace orv;
using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

using orv::fuzz::check;
using orv::fuzz::CFuzzBytes;

// A block of 64 frames, 32-bit stereo, with an impulse; whether it is finite.
bool processFinite(IAudioProcessor* processor) {
  float in[2][64] = {{1.0f}, {}};
  float out[2][64] = {};
  float* ins[2] = {in[0], in[1]};
  float* outs[2] = {out[0], out[1]};
  AudioBusBuffers inBus, outBus;
  inBus.numChannels = outBus.numChannels = 2;
  inBus.channelBuffers32 = ins;
  outBus.channelBuffers32 = outs;
  ProcessData pd;
  pd.symbolicSampleSize = kSample32;
  pd.numSamples = 64;
  pd.numInputs = pd.numOutputs = 1;
  pd.inputs = &inBus;
  pd.outputs = &outBus;
  check(processor->process(pd) == kResultOk, "a plain block was refused");
  for (auto& channel : out)
    for (float x : channel)
      if (!std::isfinite(x))
        return false;
  return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096)
    return 0;
  fuzz::CVST3Instance& instance = fuzz::CVST3Instance::get();
  IEditController* c = instance.controller;
  const int32 count = c->getParameterCount();
  CFuzzBytes in(data, size);
  bool finiteSoFar = true;
  for (int step = 0; step < 64 && !in.empty(); ++step) {
    const uint8_t how = in.take<uint8_t>();
    // An id by index (the program list among them), or a raw one.
    ParamID id = in.take<uint32>();
    if ((how & 0x01) == 0) {
      ParameterInfo info{};
      if (c->getParameterInfo(int32(id % uint32(count + 1)), info) == kResultOk)
        id = info.id;
    }
    const double value = (how & 0x02) != 0 ? in.take<double>() : double(in.take<uint16_t>()) / 65535.0;
    c->setParamNormalized(id, value);
    finiteSoFar = finiteSoFar && std::isfinite(value);
    const double now = c->getParamNormalized(id);
    if (std::isfinite(value)) {
      check(now >= 0.0 && now <= 1.0, "a finite value left the parameter outside 0 to 1");
      String128 text{};
      c->getParamStringByValue(id, now, text);
    }
    if ((how & 0x04) != 0 && finiteSoFar)
      check(processFinite(instance.processor), "finite values gave a non-finite block");
  }
  return 0;
}
