// The host's bus arrangements handed to the product's VST3 processor through
// setBusArrangements: any number of arrangements (or none), any speaker
// masks. The main input then holds 1 to 16 channels and the main output 0
// to 16 (an output without channels is taken), and a block on them
// processes to a finite output.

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

int32 channelsOf(SpeakerArrangement arr) {
  return int32(__builtin_popcountll(uint64(arr)));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 1024)
    return 0;
  fuzz::CVST3Instance& instance = fuzz::CVST3Instance::get();
  IAudioProcessor* p = instance.processor;
  CFuzzBytes in(data, size);
  for (int round = 0; round < 4 && !in.empty(); ++round) {
    const uint8_t counts = in.take<uint8_t>();
    std::vector<SpeakerArrangement> ins(counts & 3), outs((counts >> 2) & 3);
    for (SpeakerArrangement& a : ins)
      a = (in.take<uint8_t>() & 1) != 0 ? in.take<uint64>() : SpeakerArrangement(in.take<uint8_t>());
    for (SpeakerArrangement& a : outs)
      a = (in.take<uint8_t>() & 1) != 0 ? in.take<uint64>() : SpeakerArrangement(in.take<uint8_t>());
    // The claimed counts may exceed the arrays only as far as none at all.
    const int32 nIns = (counts & 0x10) != 0 ? 0 : int32(ins.size());
    const int32 nOuts = (counts & 0x20) != 0 ? 0 : int32(outs.size());
    instance.component->setActive(false);
    p->setBusArrangements(ins.empty() ? nullptr : ins.data(), nIns, outs.empty() ? nullptr : outs.data(), nOuts);
    check(instance.component->setActive(true) == kResultOk, "the instance did not activate again");

    SpeakerArrangement arrIn = 0, arrOut = 0;
    check(p->getBusArrangement(kInput, 0, arrIn) == kResultOk && p->getBusArrangement(kOutput, 0, arrOut) == kResultOk,
          "no main bus arrangement");
    const int32 cin = channelsOf(arrIn), cout = channelsOf(arrOut);
    check(cin >= 1 && cin <= 16 && cout >= 0 && cout <= 16, "a main bus with too many or too few channels");
    std::vector<std::vector<float>> inBuf(size_t(cin), std::vector<float>(64, 0.0f));
    std::vector<std::vector<float>> outBuf(size_t(cout), std::vector<float>(64, 0.0f));
    inBuf[0][0] = 1.0f;
    std::vector<float*> inPtr, outPtr;
    for (auto& b : inBuf)
      inPtr.push_back(b.data());
    for (auto& b : outBuf)
      outPtr.push_back(b.data());
    AudioBusBuffers inBus, outBus;
    inBus.numChannels = cin;
    inBus.channelBuffers32 = inPtr.data();
    outBus.numChannels = cout;
    outBus.channelBuffers32 = outPtr.data();
    ProcessData pd;
    pd.symbolicSampleSize = kSample32;
    pd.numSamples = 64;
    pd.numInputs = pd.numOutputs = 1;
    pd.inputs = &inBus;
    pd.outputs = &outBus;
    check(p->process(pd) == kResultOk, "a block on the arranged buses was refused");
    for (auto& b : outBuf)
      for (float x : b)
        check(std::isfinite(x), "a block on the arranged buses is not finite");
  }
  return 0;
}
