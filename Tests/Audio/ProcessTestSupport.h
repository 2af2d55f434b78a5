#pragma once

// Processes driven by hand: a source that publishes channels of chosen
// values and layout, a sink that records what it gathers, and a fixture
// with a collector, a buffer pool and a process context, whose definitions
// come from data sets.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Audio/CAudioBufferPool.h"
#include "Audio/CAudioEnv.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioProcess.h"
#include "Audio/CAudioProcessBase.h"
#include "Audio/CAudioProcessContext.h"
#include "Audio/CAudioProcessDef.h"
#include "Audio/CAudioProcessDefBase.h"
#include "Audio/CPagedTable.h"
#include "Audio/FilterTestSupport.h"
#include "Support/CDataSetBuilder.h"
#include "Support/TestText.h"

namespace orv::test {

// Publishes one buffer per output channel each block: value(channel, t).
class CTestSource : public CAudioProcessBase {
public:
  using Value = std::function<double(int32_t channel, int64_t t)>;

  CTestSource(CAudioBufferPool* pool, std::vector<CAudioChannelDesc> layout, double rate = 44100.0)
      : descs(std::move(layout)) {
    bufferPool = pool;
    frames = 512;
    setLayout(descs, rate);
  }
  void setLayout(const std::vector<CAudioChannelDesc>& layout, double rate = 44100.0) {
    descs = layout;
    setOutputLayout(descs.data(), int32_t(descs.size()), rate);
  }
  void process() override {
    blockFrames = frames;
    published.clear();
    for (int32_t i = 0; i < int32_t(descs.size()); ++i) {
      double* b = bufferPool->getSamples(frames);
      for (int32_t k = 0; k < frames; ++k)
        b[k] = value ? value(i, t + k) : 0.0;
      published.push_back(b);
      publish(i, b);
    }
    t += frames;
  }

  std::vector<CAudioChannelDesc> descs;
  Value value;
  int32_t frames = 512;
  int64_t t = 0;
  std::vector<double*> published;
};

// Gathers its inputs and records them: per port, per resolved channel.
class CTestSink : public CAudioProcessBase {
public:
  explicit CTestSink(CAudioBufferPool* pool, int32_t combo = 0, bool comp = false) {
    setUp(CString("sink"), nullptr, nullptr, combo, comp, nullptr, pool, 0, 0);
  }
  void prepare() override {
    ++prepares;
    sawLayoutChange = sawLayoutChange || layoutChanged;
    if (onPrepare)
      onPrepare(*this);
  }
  void process() override {
    gatherInputs();
    if (!record) {
      endBlock();
      return;
    }
    seen.clear();
    buffers.clear();
    for (int32_t p = 0; p < getPortCount(); ++p) {
      CAudioPort* port = getPortAt(p);
      for (int32_t i = 0; i < port->channelCount; ++i) {
        const double* b = port->channelRefs[i] != nullptr ? port->channelRefs[i]->buffer : nullptr;
        buffers.push_back(b);
        seen.emplace_back(b != nullptr ? std::vector<double>(b, b + blockFrames) : std::vector<double>());
      }
    }
    endBlock();
  }
  using CAudioProcessBase::addTimer;

  std::vector<std::vector<double>> seen;
  std::vector<const double*> buffers;
  int prepares = 0;
  bool sawLayoutChange = false;
  // Off while the allocation watch looks: the records allocate.
  bool record = true;
  std::function<void(CTestSink&)> onPrepare;
};

class CProcessFixture : public CFilterFixture {
protected:
  void SetUp() override {
    CFilterFixture::SetUp();
    pool = table.getRow(0);
    context.env = &env;
    context.poolTable = &table;
    context.collector = collector.get();
  }
  void TearDown() override {
    graph.reset();
    sources.clear();
    sinks.clear();
    CFilterFixture::TearDown();
  }
  CTestSource* source(std::vector<CAudioChannelDesc> layout, double rate = 44100.0) {
    sources.push_back(std::make_unique<CTestSource>(pool, std::move(layout), rate));
    return sources.back().get();
  }
  CTestSink* sink(int32_t combo = 0, bool comp = false) {
    sinks.push_back(std::make_unique<CTestSink>(pool, combo, comp));
    return sinks.back().get();
  }
  // Makes the process of a definition in the shared root at name.
  std::vector<std::string> create(const std::string& defPath, const std::string& name,
                                  CAudioProcessDefBase::ERegistration reg = CAudioProcessDefBase::kRegisterTree) {
    auto* def = dynamic_cast<CAudioProcessDefBase*>(root->findObject(CString(defPath.c_str())));
    EXPECT_NE(def, nullptr) << defPath;
    if (def == nullptr)
      return {"no definition"};
    CAudioProcessBase* made = nullptr;
    names.push_back(CString(name.c_str()));
    std::vector<std::string> lines = errorLines(CAudioProcessDefBase::createProcess(
        def, made, names.back(), &context, 0, 0, pool, false, false, reg));
    graph.reset(made);
    return lines;
  }
  // Runs the queued parameter changes into the audio copies.
  void applyChanges() {
    if (CAudioParamChangeList* list = collector->takePending()) {
      collector->applyChanges(*list);
      CAudioParamCollector::releaseList(list);
    }
  }
  // One block: every source, the graph, every sink.
  void block() {
    for (auto& s : sources)
      s->process();
    if (graph)
      graph->process();
    for (auto& s : sinks)
      s->process();
  }
  CAudioProcess* composite() { return dynamic_cast<CAudioProcess*>(graph.get()); }

  struct CDeleter {
    void operator()(CAudioProcessBase* p) const {
      if (p != nullptr) {
        p->disconnectAll();
        delete p;
      }
    }
  };

  CAudioEnv env;
  CPagedTable table;
  CAudioBufferPool* pool = nullptr;
  CAudioProcessContext context;
  std::vector<std::unique_ptr<CTestSource>> sources;
  std::vector<std::unique_ptr<CTestSink>> sinks;
  std::unique_ptr<CAudioProcessBase, CDeleter> graph;
  std::deque<CString> names;
};

} // namespace orv::test
