#pragma once

// The product's main graph run offline, without a host: an instance tree
// made from the "plugin" template, "plugin.modMain" and "plugin.modOutput"
// made with createProcess and wired as the shell wires them (host input into
// a sink on the main process's port 0, its output port 0 into the output
// process). Each call of process is one host block: the parameter changes
// queued by the main thread go to the audio side first, then the block runs
// in sub-blocks of at most min(512, the feedback ring), flush-to-zero and
// denormals-are-zero on, on a thread marked as the audio thread.
//
// Needs the product's application (creator tables, embedded resources,
// shared tree). Used by tests and benchmarks; no test framework inside.

#include <xmmintrin.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

#include "Audio/CAudioBufferPool.h"
#include "Audio/CAudioChannelDesc.h"
#include "Audio/CAudioEnv.h"
#include "Audio/CAudioLinkSink.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamChangeList.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioPort.h"
#include "Audio/CAudioProcess.h"
#include "Audio/CAudioProcessBase.h"
#include "Audio/CAudioProcessContext.h"
#include "Audio/CAudioProcessStack.h"
#include "Audio/CAudioProcessDefBase.h"
#include "Audio/CPagedTable.h"
#include "Audio/Processes/CFeedbackDelayWorkspace.h"
#include "Audio/Processes/CModOutput.h"
#include "Core/CApplication.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Platform/CThreadRole.h"

namespace orv::test {

class COfflineEcho {
public:
  static constexpr int32_t kMaxChannels = 16;

  COfflineEcho() = default;
  COfflineEcho(const COfflineEcho&) = delete;
  COfflineEcho& operator=(const COfflineEcho&) = delete;
  // The processes go first (their filters and subscriptions), then the tree.
  ~COfflineEcho() {
    destroyProcess(mainProcess);
    destroyProcess(outputProcess);
    if (root != nullptr)
      root->destroy();
  }

  // Makes the instance at a sample rate with inputs host input channels;
  // the first error, null on success.
  CError* build(double sampleRate = 44100.0, int32_t inputs = 2) {
    CApplication* app = CApplication::get();
    if (app == nullptr)
      return ORV_ERROR(nullptr, emptyString, "@orvstr_COfflineEcho_build_NoApp No application object created.");
    if (CError* err = app->initRootObject(root, CString()))
      return ORV_ERROR(err);
    CObject* audio = nullptr;
    if (CError* err = root->findObjectChecked(audio, CString("shared::audio")))
      return ORV_ERROR(err);
    CObject* plugin = nullptr;
    if (CError* err = root->createChild(plugin, audio->getAttrString("plugin-tag"), CString("plugin"), true, nullptr,
                                        nullptr))
      return ORV_ERROR(err);
    if (CError* err = root->findObjectChecked(env, CString("plugin.audio-env")))
      return ORV_ERROR(err);
    if (CError* err = root->findObjectChecked(collector, CString("plugin.param-collector")))
      return ORV_ERROR(err);
    env->sampleRate = sampleRate;
    context.env = env;
    context.poolTable = &poolTable;
    context.collector = collector;
    if (CError* err = make("shared::audio.modMain", mainProcess, mainName, CAudioProcessDefBase::kRegisterTree))
      return err;
    if (CError* err = make("shared::audio.modOutput", outputProcess, outputName, CAudioProcessDefBase::kRegisterNone))
      return err;
    output = dynamic_cast<CModOutput*>(outputProcess);
    if (output == nullptr)
      return ORV_ERROR(nullptr, emptyString,
                       "@orvstr_COfflineEcho_build_InvalidOutProcessType Output process object "
                       "'shared::audio.modOutput' is not of required 'CModOutput' type.");
    collector->bindAll();
    inputSink = mainProcess->addOutputSink(0, 0);
    mainProcess->connectInput(outputProcess, 0, 0);
    setInputCount(inputs);
    return nullptr;
  }

  // States the host input layout: channel c is code c, group 0, latency 0.
  void setInputCount(int32_t inputs) {
    inputCount = std::clamp(inputs, 0, kMaxChannels);
    CAudioChannelDesc descs[kMaxChannels] = {};
    for (int32_t c = 0; c < inputCount; ++c)
      descs[c] = CAudioChannelDesc{c, 0, 0};
    CAudioProcessBase::updatePortLayout(inputSink, descs, inputCount, env->sampleRate);
  }

  // Sub-blocks are at most this long.
  int32_t subBlockLimit() const noexcept {
    return std::max(1, CFeedbackDelayWorkspace::maxBlockFrames(&poolTable, env->sampleRate));
  }

  // A main-thread write of element 0 of one group of "plugin.modMain." + key;
  // false when there is no such parameter.
  bool set(const std::string& key, double value, int32_t group = 0) {
    CAudioParam* p = collector->findParam(CString(("plugin.modMain." + key).c_str()));
    if (p == nullptr)
      return false;
    CAudioParamChange c;
    c.group = group;
    c.count = 1;
    c.source = this;
    c.setFormat(p->getValues().getFormat());
    c.values = &value;
    c.items = &p->getValues().items;
    p->setValues(c, nullptr, CAudioParamChangeContext());
    return true;
  }

  // One host block: inputs[c] for c below the input count (null reads
  // silence), outputs[c] for c below outputCount (null is skipped); output
  // channels the graph does not feed are written as zeros.
  void process(const double* const* inputs, double* const* outputs, int32_t outputCount, int32_t frames) {
    plat::CAudioThreadScope audioThread;
    const uint32_t savedCsr = _mm_getcsr();
    _mm_setcsr(savedCsr | 0x8040u);
    applyQueuedChanges();
    const int32_t limit = subBlockLimit();
    for (int32_t position = 0; position < frames;) {
      const int32_t length = std::min(frames - position, limit);
      readInputs(inputs, position, length);
      mainProcess->process();
      writeOutputs(outputs, outputCount, position, length);
      env->time += length / env->sampleRate;
      position += length;
    }
    _mm_setcsr(savedCsr);
  }

  CAudioProcess* mainGraph() const noexcept { return dynamic_cast<CAudioProcess*>(mainProcess); }
  // The live instance of a sub-process by its path under "plugin.modMain"
  // ("modTandemEcho.modGrouping"; a stack stands for the copy of its first
  // group); null while it has none.
  CAudioProcessBase* findInstance(const std::string& path) const {
    CAudioProcessBase* at = mainProcess;
    size_t from = 0;
    while (at != nullptr && from < path.size()) {
      const size_t dot = std::min(path.find('.', from), path.size());
      auto* composite = dynamic_cast<CAudioProcess*>(at);
      CAudioProcess::CEntry* entry =
          composite != nullptr ? composite->findEntry(CString(path.substr(from, dot - from).c_str())) : nullptr;
      at = entry != nullptr ? entry->instance : nullptr;
      if (auto* stack = dynamic_cast<CAudioProcessStack*>(at))
        at = firstCopy(stack);
      from = dot + 1;
    }
    return at;
  }

  // A stack's copy for its first group, first level (null before planning).
  static CAudioProcessBase* firstCopy(const CAudioProcessStack* stack) {
    if (stack->getInstanceCount() == 0)
      return nullptr;
    const CAudioProcessStack::CInstance* instance = stack->getInstance(0);
    if (instance->levels.count() == 0 || instance->levels[0]->copies.count() == 0)
      return nullptr;
    return instance->levels[0]->copies[0]->process;
  }

  CObject* root = nullptr;
  CAudioEnv* env = nullptr;
  CAudioParamCollector* collector = nullptr;
  CPagedTable poolTable;
  CAudioProcessContext context;
  const CString mainName{"plugin.modMain"};
  const CString outputName{"plugin.modOutput"};
  CAudioProcessBase* mainProcess = nullptr;
  CAudioProcessBase* outputProcess = nullptr;
  CModOutput* output = nullptr;
  CAudioLinkSink* inputSink = nullptr;
  int32_t inputCount = 0;

private:
  CError* make(const char* path, CAudioProcessBase*& slot, const CString& name,
               CAudioProcessDefBase::ERegistration registration) {
    CAudioProcessDefBase* def = nullptr;
    if (CError* err = root->findObjectChecked(def, CString(path)))
      return ORV_ERROR(err);
    return CAudioProcessDefBase::createProcess(def, slot, name, &context, 0, 0, poolTable.getRow(0), false, false,
                                               registration);
  }
  static void destroyProcess(CAudioProcessBase*& process) {
    if (process == nullptr)
      return;
    process->disconnectAll();
    delete process;
    process = nullptr;
  }

  // The shell's data exchange, parameter side.
  void applyQueuedChanges() {
    if (CAudioParamChangeList* list = collector->takePending()) {
      collector->applyChanges(*list);
      CAudioParamCollector::releaseList(list);
    }
  }
  void readInputs(const double* const* inputs, int32_t position, int32_t length) {
    CAudioBufferPool* pool = poolTable.getRow(0);
    for (int32_t c = 0; c < inputCount; ++c) {
      double* buffer = pool->getSamples(length);
      const double* from = inputs != nullptr ? inputs[c] : nullptr;
      if (from != nullptr)
        std::copy(from + position, from + position + length, buffer);
      else
        std::fill(buffer, buffer + length, 0.0);
      CAudioChannel& channel = inputSink->channels[c];
      if (channel.buffer != nullptr)
        CAudioBufferPool::release(channel.buffer);
      channel.buffer = buffer;
    }
    inputSink->frames = length;
  }
  void writeOutputs(double* const* outputs, int32_t outputCount, int32_t position, int32_t length) {
    int32_t written[kMaxChannels] = {};
    outputCount = std::clamp(outputCount, 0, kMaxChannels);
    output->process();
    const CAudioPort* port = output->getPort0();
    for (int32_t i = 0; port != nullptr && i < port->channelCount; ++i) {
      const int32_t ch = port->channels[i].channel;
      const double* buffer = port->channelRefs[i] != nullptr ? port->channelRefs[i]->buffer : nullptr;
      if (ch < 0 || ch >= outputCount || buffer == nullptr)
        continue;
      const int32_t n = std::min(length - written[ch], output->getBlockFrames());
      if (outputs[ch] != nullptr && n > 0)
        std::copy(buffer, buffer + n, outputs[ch] + position + written[ch]);
      written[ch] += std::max(n, 0);
    }
    output->endBlock();
    for (int32_t ch = 0; ch < outputCount; ++ch)
      if (outputs[ch] != nullptr)
        std::fill(outputs[ch] + position + written[ch], outputs[ch] + position + length, 0.0);
  }
};

} // namespace orv::test
