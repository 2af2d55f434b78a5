#pragma once

// The product's visualisation path as editors use it: an editor reduced to
// its channel on an instance's base connector ("listen-viz", "unlisten-viz"
// and "request-viz-data" polls), and a fixture that renders sine blocks and
// reads the meters' switches and instances.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Audio/CAudioInterfaceBase.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioProcess.h"
#include "Audio/CParamInterfaceBaseConnectorUni.h"
#include "Audio/CParamInterfaceMessage.h"
#include "Core/CByteArray.h"
#include "Core/CMemoryReader.h"
#include "Support/VizPayload.h"
#include "WrapperTestSupport.h"

namespace orv::test {

constexpr const char* kMeterOut = "plugin.modMain.modMeterOut";
constexpr const char* kMeterDiff = "plugin.modMain.modMeterIODiff";
constexpr int32_t kVizBlock = 512;

// An editor reduced to its channel on the instance's base connector.
class CVizEditor {
public:
  explicit CVizEditor(CTestWrapper& w)
    : connector(dynamic_cast<CParamInterfaceBaseConnectorUni*>(w.getInterfaceBase()->getBaseConnector())) {
    channel = connector != nullptr ? connector->registerClient(nullptr) : -1;
  }
  ~CVizEditor() {
    if (connector != nullptr)
      connector->unregisterClient(channel);
  }
  CVizEditor(const CVizEditor&) = delete;
  CVizEditor& operator=(const CVizEditor&) = delete;

  std::string run(CParamInterfaceMessage& m) {
    CByteArray block;
    m.take(block);
    CString text;
    CError::takeText(connector->processClientData(block.data(), block.length()), text, true);
    return str(text);
  }
  int32_t listen(int32_t slot, const char* source) {
    const int32_t id = ++counter + channel * 65536;
    CParamInterfaceMessage m(CParamInterfaceMessage::kListenViz);
    m.addInt(slot).addString(CString(source)).addInt(id);
    EXPECT_EQ(run(m), "");
    return id;
  }
  void unlisten(int32_t id) {
    CParamInterfaceMessage m(CParamInterfaceMessage::kUnlistenViz);
    m.addInt(id);
    EXPECT_EQ(run(m), "");
  }
  // One poll: the request, then every "viz-data" waiting for the channel
  // (other messages are dropped).
  std::vector<CVizPayload> poll(double rate = 30.0) {
    CParamInterfaceMessage m(CParamInterfaceMessage::kRequestVizData);
    m.addInt(channel);
    m.check(m.stream().write(&rate, 8));
    EXPECT_EQ(run(m), "");
    return take();
  }
  std::vector<CVizPayload> take() {
    std::vector<CVizPayload> out;
    connector->flushClientUpdates(channel);
    CByteArray block;
    while (connector->popClientData(channel, block)) {
      if (!CParamInterfaceMessage::hasName(block, CParamInterfaceMessage::kVizData))
        continue;
      CMemoryReader reader(block.data(), block.length());
      CString name;
      EXPECT_EQ(takeMessage(reader.readString(name)), "");
      out.push_back(readVizPayload(reader));
    }
    return out;
  }

  CParamInterfaceBaseConnectorUni* connector;
  int32_t channel = -1;
  int32_t counter = 0;
};

// A host block of kVizBlock frames: a half-scale sine on both input
// channels, float buses.
struct CSineBlock {
  CSineBlock() : in(2, kVizBlock), out(2, kVizBlock) {
    for (int32_t i = 0; i < kVizBlock; ++i)
      for (auto& c : in.data)
        c[size_t(i)] = float(std::sin(i * 0.05) * 0.5);
    block.input = in.bus();
    block.output = out.bus();
    block.frames = kVizBlock;
  }
  CSineBlock(const CSineBlock&) = delete;
  CSineBlock& operator=(const CSineBlock&) = delete;

  CHostBus<float> in;
  CHostBus<float> out;
  CAudioBlockData block;
};

class CVizWrapperFixture : public CWrapperFixture {
protected:
  static CAudioProcess* mainProcess(CTestWrapper& w) { return dynamic_cast<CAudioProcess*>(w.getMainProcess()); }
  // Whether the main graph holds an instance of its child process name
  // ("modMeterOut").
  static bool hasInstance(CTestWrapper& w, const char* name) {
    CAudioProcess* main = mainProcess(w);
    CAudioProcess::CEntry* entry = main != nullptr ? main->findEntry(CString(name)) : nullptr;
    return entry != nullptr && entry->instance != nullptr;
  }
  static double enableOf(CTestWrapper& w, const char* source) {
    CAudioParam* p = w.getCollector()->findParam(CString((std::string(source) + "-enable").c_str()));
    if (p == nullptr)
      return -1.0;
    CAudioParam::CLock lock(p, nullptr);
    const CAudioParamStorage& s = p->getValues();
    return s.getGroupCount() > 0 && s.getElementCount(0) > 0 ? s.getGroup(0)[0] : 0.0;
  }
  // Element 0 of group g of a parameter, written as an editor writes it.
  static void setValue(CTestWrapper& w, const char* fullName, double v, int32_t group = 0) {
    CAudioParam* p = w.getCollector()->findParam(CString(fullName));
    ASSERT_NE(p, nullptr) << fullName;
    CAudioParamChange c;
    c.group = group;
    c.count = 1;
    c.setFormat(p->getValues().getFormat());
    c.values = &v;
    c.items = &p->getValues().items;
    p->setValues(c, nullptr, CAudioParamChangeContext());
  }
  static void setText(CTestWrapper& w, const char* fullName, const char* text) {
    CAudioParam* p = w.getCollector()->findParam(CString(fullName));
    ASSERT_NE(p, nullptr) << fullName;
    p->setString(0, 0, CString(text), nullptr, nullptr, CAudioParamChangeContext());
  }
  // Blocks of a sine of amplitude a (period 100 samples) on both inputs,
  // each followed by a main-thread turn; the outputs appended to out.
  static void render(CTestWrapper& w, int32_t blocks, double a, std::vector<std::vector<double>>* out = nullptr,
                     int64_t* position = nullptr) {
    int64_t local = 0;
    int64_t& at = position != nullptr ? *position : local;
    for (int32_t b = 0; b < blocks; ++b) {
      CHostBus<double> in(2, kVizBlock);
      CHostBus<double> sink(2, kVizBlock);
      for (int32_t i = 0; i < kVizBlock; ++i)
        for (auto& c : in.data)
          c[size_t(i)] = a * std::sin(2.0 * M_PI * double(at + i) / 100.0);
      at += kVizBlock;
      CAudioBlockData block;
      block.input = in.bus();
      block.output = sink.bus();
      block.frames = kVizBlock;
      {
        plat::CAudioThreadScope audio;
        w.processBlock(block);
      }
      w.runMainThreadTurn();
      if (out != nullptr) {
        out->resize(2);
        for (int c = 0; c < 2; ++c)
          (*out)[size_t(c)].insert((*out)[size_t(c)].end(), sink.data[size_t(c)].begin(), sink.data[size_t(c)].end());
      }
    }
  }
};

} // namespace orv::test
