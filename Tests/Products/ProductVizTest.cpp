// The product's visualisation path as an editor uses it: "listen-viz" on
// the meters through the instance's base connector, "request-viz-data"
// polls, and what that changes (or must not change) in the audio: the
// "-enable" switches, the meter instances, the output, the allocations of
// the processing thread, and two instances side by side.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "Audio/CAudioInterfaceBase.h"
#include "Audio/CAudioProcess.h"
#include "Audio/CAudioVizCollector.h"
#include "Audio/CParamInterfaceBaseConnectorUni.h"
#include "Audio/CParamInterfaceMessage.h"
#include "Core/CByteArray.h"
#include "Core/CMemoryReader.h"
#include "Support/CAllocationWatch.h"
#include "Support/VizPayload.h"
#include "WrapperTestSupport.h"

namespace orv::test {
namespace {

constexpr const char* kMeterOut = "plugin.modMain.modMeterOut";
constexpr const char* kMeterDiff = "plugin.modMain.modMeterIODiff";
constexpr int32_t kBlock = 512;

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

class ProductVizTest : public CWrapperFixture {
protected:
  static CAudioProcess* mainProcess(CTestWrapper& w) { return dynamic_cast<CAudioProcess*>(w.getMainProcess()); }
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
  // Blocks of a sine of amplitude a (period 100 samples) on both inputs;
  // the outputs appended to out.
  static void render(CTestWrapper& w, int32_t blocks, double a, std::vector<std::vector<double>>* out = nullptr,
                     int64_t* position = nullptr) {
    int64_t local = 0;
    int64_t& at = position != nullptr ? *position : local;
    for (int32_t b = 0; b < blocks; ++b) {
      CHostBus<double> in(2, kBlock);
      CHostBus<double> sink(2, kBlock);
      for (int32_t i = 0; i < kBlock; ++i)
        for (auto& c : in.data)
          c[size_t(i)] = a * std::sin(2.0 * M_PI * double(at + i) / 100.0);
      at += kBlock;
      CAudioBlockData block;
      block.input = in.bus();
      block.output = sink.bus();
      block.frames = kBlock;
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

TEST_F(ProductVizTest, ListeningSwitchesTheMeterOnAtTheNextBlockAndOffAgain) {
  CTestWrapper& w = started();
  setUpProcessing(w, 44100.0);
  CVizEditor editor(w);
  render(w, 2, 1.0);
  EXPECT_EQ(enableOf(w, kMeterOut), 0.0);
  const int32_t id = editor.listen(-1, kMeterOut);
  EXPECT_EQ(enableOf(w, kMeterOut), 0.0) << "nothing before the block";
  render(w, 1, 1.0);
  EXPECT_EQ(enableOf(w, kMeterOut), 1.0);
  EXPECT_EQ(enableOf(w, kMeterDiff), 0.0);
  editor.unlisten(id);
  render(w, 2, 1.0);
  EXPECT_EQ(enableOf(w, kMeterOut), 0.0);
  for (const CVizPayload& p : editor.poll())
    EXPECT_THAT(p.records, testing::IsEmpty()) << "records still queued go with the last listener";
}

// Meters post nothing into the audio: two instances, one listening to both
// meters, render what an instance alone renders, and the switches of one
// stay its own.
TEST_F(ProductVizTest, TwoInstancesKeepTheirMetersRingsAndSwitchesApart) {
  std::vector<std::vector<double>> alone;
  {
    CTestWrapper& solo = started();
    setUpProcessing(solo, 44100.0);
    render(solo, 40, 0.5, &alone);
    wrappers.clear();
  }
  CTestWrapper& a = started();
  CTestWrapper& b = started();
  setUpProcessing(a, 44100.0);
  setUpProcessing(b, 44100.0);
  CVizEditor editorA(a);
  editorA.listen(-1, kMeterOut);
  editorA.listen(-1, kMeterDiff);
  std::vector<std::vector<double>> outA, outB;
  int64_t posA = 0;
  int64_t posB = 0;
  for (int32_t blockIndex = 0; blockIndex < 40; ++blockIndex) {
    render(a, 1, 0.5, &outA, &posA);
    render(b, 1, 0.5, &outB, &posB);
    (void)editorA.poll();
  }
  EXPECT_EQ(enableOf(a, kMeterOut), 1.0);
  EXPECT_EQ(enableOf(a, kMeterDiff), 1.0);
  EXPECT_EQ(enableOf(b, kMeterOut), 0.0);
  EXPECT_EQ(enableOf(b, kMeterDiff), 0.0);
  ASSERT_EQ(outA.size(), 2u);
  ASSERT_EQ(outB.size(), 2u);
  double worstA = 0.0;
  double worstB = 0.0;
  for (int c = 0; c < 2; ++c)
    for (size_t i = 0; i < alone[size_t(c)].size(); ++i) {
      worstA = std::max(worstA, std::fabs(outA[size_t(c)][i] - alone[size_t(c)][i]));
      worstB = std::max(worstB, std::fabs(outB[size_t(c)][i] - alone[size_t(c)][i]));
    }
  // Only the silence noise of the instances' own seeds may differ.
  EXPECT_LT(worstA, 1e-9);
  EXPECT_LT(worstB, 1e-9);
}

TEST_F(ProductVizTest, BothMetersListenedAndAnEditorPollingAllocateNothingOnTheProcessingThread) {
  if (!CAllocationWatch::available())
    GTEST_SKIP() << "the allocation watch needs the sanitizer build";
  CTestWrapper& w = started();
  w.recordSpans = false;
  setUpProcessing(w, 48000.0);
  CVizEditor editor(w);
  editor.listen(-1, kMeterOut);
  editor.listen(-1, kMeterDiff);
  CHostBus<float> in(2, kBlock);
  CHostBus<float> out(2, kBlock);
  for (int32_t i = 0; i < kBlock; ++i)
    for (auto& c : in.data)
      c[size_t(i)] = float(std::sin(i * 0.05) * 0.5);
  CAudioBlockData block;
  block.input = in.bus();
  block.output = out.bus();
  block.frames = kBlock;
  // The meters come alive and fill the instance's front first, unwatched.
  for (int32_t b = 0; b < 200; ++b) {
    {
      plat::CAudioThreadScope audio;
      w.processBlock(block);
    }
    w.runMainThreadTurn();
    (void)editor.poll();
  }
  CAllocationWatch watch;
  std::atomic<bool> done{false};
  const int64_t blocks = int64_t(20.0 * 48000.0 / kBlock);
  std::thread audio([&] {
    plat::CAudioThreadScope audioThread;
    CAllocationWatch::watchThread(true);
    for (int64_t b = 0; b < blocks; ++b)
      w.processBlock(block);
    CAllocationWatch::watchThread(false);
    done.store(true);
  });
  int64_t polls = 0;
  while (!done.load()) {
    w.runMainThreadTurn();
    (void)editor.poll();
    ++polls;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  audio.join();
  EXPECT_EQ(watch.threadCount(), 0);
  EXPECT_GT(polls, 0);
}

} // namespace
} // namespace orv::test
