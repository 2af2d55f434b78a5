// Instances of the product with export slots on (the slot template: the
// product's instance template whose collector reads an export-slot
// parameter): one instance's meters reach another instance's editor
// through the process's shared slots, the slot names follow their first
// publisher, and the processing thread still allocates nothing.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioInterfaceVizProcessor.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamTestSupport.h"
#include "Audio/CAudioVizCollector.h"
#include "Audio/CAudioVizSlotManager.h"
#include "Audio/CParamInterfaceClientConnectorUni.h"
#include "Support/CAllocationWatch.h"
#include "Support/MakeChild.h"
#include "Support/WatchedBlocks.h"
#include "VizTestSupport.h"

namespace orv::test {
namespace {

constexpr const char* kSlotParam = "plugin.modMain.export-slot";

// An editor's visualisation exchange reduced to what it received.
class CSlotViewer : public CAudioInterfaceVizProcessor {
public:
  void onStartViz() override {}
  void onStopViz() override {}
  void onClearClient() override {}
  CError* onVizData(CInputStream& in) override {
    payloads.push_back(readVizPayload(in));
    return nullptr;
  }
  CError* onExportSlotNames(CInputStream& in) override {
    CAudioVizSlotManager::CNameMap read;
    if (CError* error = CAudioVizSlotManager::readSlotNames(in, read))
      return ORV_ERROR(error);
    names.clear();
    for (const auto& node : read)
      names[node.key] = str(node.value);
    ++namesMessages;
    return nullptr;
  }
  // The records received since the last call.
  std::vector<CVizSeen> takeRecords() {
    std::vector<CVizSeen> out;
    for (const CVizPayload& p : payloads)
      out.insert(out.end(), p.records.begin(), p.records.end());
    payloads.clear();
    return out;
  }

  std::vector<CVizPayload> payloads;
  std::map<int32_t, std::string> names;
  int32_t namesMessages = 0;
};

class ProductVizSlotsTest : public CVizWrapperFixture {
protected:
  // An instance's editor: its client connector on the base connector, the
  // product's "audio:interface-client" and a viewer as its processor.
  struct CEditor {
    CObject* root = nullptr;
    CParamInterfaceClientConnectorUni* connector = nullptr;
    CAudioInterfaceClient* client = nullptr;
    std::unique_ptr<CSlotViewer> viewer = std::make_unique<CSlotViewer>();

    // Asks for the records (and, with names, the slot names) and runs
    // what the instance answered.
    void poll(bool names = false) {
      client->requestVizData(30.0);
      if (names)
        client->requestExportSlotNames();
      EXPECT_EQ(takeMessage(connector->poll()), "");
    }
  };

  void SetUp() override {
    CVizWrapperFixture::SetUp();
    CObject* shared = CObject::getSharedRoot();
    ASSERT_NE(shared, nullptr);
    ASSERT_EQ(takeMessage(shared->loadXMLData(CString(ORV_VIZ_SLOT_TEMPLATE), false)), "");
    CObject* audio = shared->findObject(CString("shared::audio"));
    ASSERT_NE(audio, nullptr);
    ASSERT_EQ(takeMessage(audio->setAttrStringFromDataSet(CString("plugin-tag"), CString("plugin-export-slots"), false)),
              "");
  }
  void TearDown() override {
    for (CEditor& e : editors)
      if (e.root != nullptr)
        e.root->destroy();
    editors.clear();
    CVizWrapperFixture::TearDown();
  }

  // A started instance at 44.1 kHz named name, whose export-slot parameter
  // has eight groups, none selecting a slot.
  CTestWrapper& slotInstance(const char* name) {
    CTestWrapper& w = started();
    w.recordSpans = false;
    setUpProcessing(w, 44100.0);
    CAudioParam* p = w.getCollector()->findParam(CString(kSlotParam));
    EXPECT_NE(p, nullptr) << "the collector made its export-slot parameter";
    if (p != nullptr) {
      infos.push_back(makeInfo(kSlotParam, floatFormat(), Groups(8, std::vector<double>{0.0})));
      p->setInfo(infos.back().get(), nullptr, CAudioParamChangeContext());
    }
    setText(w, "plugin.modMain.instance-name", name);
    return w;
  }
  CObject* make(CObject* parent, const char* tag, const char* name, const AttrList& attrs) {
    CObject* child = nullptr;
    EXPECT_EQ(takeMessage(createChild(parent, tag, name, attrs, child)), "");
    return child;
  }
  CEditor& openEditor(CTestWrapper& w) {
    editors.emplace_back();
    CEditor& e = editors.back();
    e.root = make(w.getRootObject(), "ui:ui-event-bridge", ("editor" + std::to_string(editors.size())).c_str(), {});
    CObject* holder = make(e.root, "core:object", "ed0", {});
    e.connector = dynamic_cast<CParamInterfaceClientConnectorUni*>(
        make(holder, "other:param-interface-client-connector-uni", "interface-client-connector",
             {{"timer-tag", "core:timer"}, {"base-connector", "plugin.interface-base-connector"}, {"fps", "40"}}));
    e.client = dynamic_cast<CAudioInterfaceClient*>(
        make(holder, "audio:interface-client", "interface-client", {{"client-connector", "^interface-client-connector"}}));
    EXPECT_NE(e.connector, nullptr);
    EXPECT_NE(e.client, nullptr);
    if (e.client != nullptr)
      e.client->setVizProcessor(e.viewer.get());
    return e;
  }
  // The text the collector publishes for slot index s of group 0, which the
  // routing defaults of a stereo instance name "STEREO".
  static std::string slotText(int32_t s, const char* name) {
    return std::to_string(s + 1) + ": " + name + " (STEREO)`opt1=0`opt2=0";
  }

  std::vector<std::unique_ptr<CAudioParamInfo>> infos;
  // A deque: references to earlier editors stay valid.
  std::deque<CEditor> editors;
};

// A's group 0 exports in slot 5 (value 6); B selects the same slot later
// and waits. B's editor listens to A's output meter there: A's meter comes
// alive (its own editor listens to nothing) and B's editor gets A's records
// while B's own meter stays off. The names show A's text, the first
// published, until A withdraws: then B's text shows, B takes the slot over
// with the listener that was counted in it, and B's editor reads B's meter
// through the slot.
TEST_F(ProductVizSlotsTest, AnExportedMeterReachesAnotherEditorAndTheNamesFollowTheFirstPublisher) {
  CTestWrapper& a = slotInstance("Alpha");
  CTestWrapper& b = slotInstance("Beta");
  CAudioVizCollector* vizA = a.getVizCollector();
  CAudioVizCollector* vizB = b.getVizCollector();
  ASSERT_TRUE(vizA->hasExportSlots());
  ASSERT_TRUE(vizB->hasExportSlots());
  ASSERT_EQ(vizA->getSlotManager(), vizB->getSlotManager()) << "one table for the process";
  int64_t posA = 0;
  int64_t posB = 0;
  setValue(a, kSlotParam, 6.0);
  render(a, 1, 0.5, nullptr, &posA);
  EXPECT_TRUE(vizA->holdsSlot(0));
  EXPECT_EQ(vizA->getSlotIndex(0), 5);
  setValue(b, kSlotParam, 6.0);
  // B is silent until it exports itself (so that no echo of its own
  // reaches its meter in this test).
  render(b, 1, 0.0, nullptr, &posB);
  EXPECT_FALSE(vizB->holdsSlot(0));
  EXPECT_TRUE(vizB->isWaitingForSlot());

  CEditor& editor = openEditor(b);
  editor.poll(true);
  EXPECT_THAT(editor.viewer->names, testing::ElementsAre(testing::Pair(5, slotText(5, "Alpha"))));
  const int32_t id = editor.client->addVizListener(5, CString(kMeterOut));
  (void)editor.viewer->takeRecords();
  // 0.3 s, before the first echo.
  for (int32_t block = 0; block < 26; ++block) {
    render(a, 1, 0.5, nullptr, &posA);
    render(b, 1, 0.0, nullptr, &posB);
    editor.poll();
  }
  EXPECT_EQ(enableOf(a, kMeterOut), 1.0) << "listened through the slot";
  EXPECT_TRUE(hasInstance(a, "modMeterOut"));
  EXPECT_EQ(enableOf(b, kMeterOut), 0.0);
  EXPECT_FALSE(hasInstance(b, "modMeterOut"));
  std::vector<CVizSeen> records = editor.viewer->takeRecords();
  // 30 records a second of group 0's meter.
  ASSERT_GE(records.size(), 7u);
  for (const CVizSeen& r : records) {
    EXPECT_EQ(r.source, kMeterOut);
    EXPECT_EQ(r.slot, 5);
    EXPECT_EQ(r.group, 0);
    EXPECT_EQ(r.time, 0.0) << "exported records carry no time";
    EXPECT_NEAR(r.peak, 0.5, 1e-6) << "A's signal";
  }
  EXPECT_THAT(editor.viewer->names, testing::ElementsAre(testing::Pair(5, slotText(5, "Alpha"))));

  // A withdraws: its names entry goes at once, its slot at its next block,
  // and B takes the slot at the block after that.
  const int32_t namesBefore = editor.viewer->namesMessages;
  setValue(a, kSlotParam, 0.0);
  render(a, 1, 0.5, nullptr, &posA);
  EXPECT_FALSE(vizA->holdsSlot(0));
  render(a, 1, 0.5, nullptr, &posA);
  EXPECT_EQ(enableOf(a, kMeterOut), 0.0);
  EXPECT_FALSE(hasInstance(a, "modMeterOut"));
  render(b, 1, 0.25, nullptr, &posB);
  EXPECT_TRUE(vizB->holdsSlot(0));
  EXPECT_FALSE(vizB->isWaitingForSlot());
  render(b, 1, 0.25, nullptr, &posB);
  EXPECT_EQ(enableOf(b, kMeterOut), 1.0) << "the slot's listener came with it";
  EXPECT_TRUE(hasInstance(b, "modMeterOut"));
  editor.poll();
  EXPECT_GT(editor.viewer->namesMessages, namesBefore) << "the editor is told that the names changed";
  EXPECT_THAT(editor.viewer->names, testing::ElementsAre(testing::Pair(5, slotText(5, "Beta"))));
  (void)editor.viewer->takeRecords();
  for (int32_t block = 0; block < 12; ++block) {
    render(a, 1, 0.5, nullptr, &posA);
    render(b, 1, 0.25, nullptr, &posB);
    editor.poll();
  }
  records = editor.viewer->takeRecords();
  ASSERT_GE(records.size(), 3u);
  for (const CVizSeen& r : records) {
    EXPECT_EQ(r.slot, 5);
    EXPECT_NEAR(r.peak, 0.25, 1e-6) << "B's signal";
  }

  editor.client->removeVizListener(id);
  render(b, 2, 0.25, nullptr, &posB);
  EXPECT_EQ(enableOf(b, kMeterOut), 0.0);
  EXPECT_FALSE(hasInstance(b, "modMeterOut"));
}

// Once the last instance that used the slots has gone, an instance made
// later finds every slot free, no names and no listener counted in them.
TEST_F(ProductVizSlotsTest, AnInstanceMadeAfterTheOthersWentFindsTheSlotsFree) {
  {
    CTestWrapper& a = slotInstance("Alpha");
    CTestWrapper& b = slotInstance("Beta");
    setValue(a, kSlotParam, 6.0);
    setValue(b, kSlotParam, 9.0);
    render(a, 1, 0.5);
    render(b, 1, 0.5);
    CEditor& editor = openEditor(b);
    editor.client->addVizListener(5, CString(kMeterOut));
    render(a, 2, 0.5);
    EXPECT_EQ(enableOf(a, kMeterOut), 1.0);
    editor.poll(true);
    EXPECT_THAT(editor.viewer->names,
                testing::ElementsAre(testing::Pair(5, slotText(5, "Alpha")), testing::Pair(8, slotText(8, "Beta"))));
    for (CEditor& e : editors)
      e.root->destroy();
    editors.clear();
    wrappers.clear();
  }
  CTestWrapper& c = slotInstance("Gamma");
  setValue(c, kSlotParam, 6.0);
  render(c, 1, 0.5);
  EXPECT_TRUE(c.getVizCollector()->holdsSlot(0));
  EXPECT_FALSE(c.getVizCollector()->isWaitingForSlot());
  CEditor& editor = openEditor(c);
  editor.poll(true);
  EXPECT_THAT(editor.viewer->names, testing::ElementsAre(testing::Pair(5, slotText(5, "Gamma"))));
  render(c, 2, 0.5);
  EXPECT_EQ(enableOf(c, kMeterOut), 0.0) << "no listener is left over in the slot";
  EXPECT_FALSE(hasInstance(c, "modMeterOut"));
}

// With export slots on, both of A's meters listened by its own editor and
// by B's editor through A's slot, and both editors polling, A's processing
// thread allocates nothing: records are copied for the slot and posted,
// taken by the reader and expired, and the own queues fill and empty.
// Without the watch (the thread sanitizer's build) the exchange still runs,
// for the race checks.
TEST_F(ProductVizSlotsTest, ExportingWhileTwoEditorsPollAllocatesNothingOnTheProcessingThread) {
  CTestWrapper& a = slotInstance("Alpha");
  CTestWrapper& b = slotInstance("Beta");
  setValue(a, kSlotParam, 6.0);
  CVizEditor own(a);
  own.listen(-1, kMeterOut);
  own.listen(-1, kMeterDiff);
  CEditor& other = openEditor(b);
  other.client->addVizListener(5, CString(kMeterOut));
  other.client->addVizListener(5, CString(kMeterDiff));

  CSineBlock sine;
  const CAudioBlockData& block = sine.block;
  auto polls = [&] {
    a.runMainThreadTurn();
    b.runMainThreadTurn();
    (void)own.poll();
    other.poll(true);
  };
  // The meters come alive, the slot fills and the instance's front fills
  // first, unwatched.
  for (int32_t n = 0; n < 200; ++n) {
    {
      plat::CAudioThreadScope audio;
      a.processBlock(block);
    }
    polls();
  }
  ASSERT_TRUE(a.getVizCollector()->holdsSlot(0));
  ASSERT_EQ(enableOf(a, kMeterOut), 1.0);
  ASSERT_EQ(enableOf(a, kMeterDiff), 1.0);
  ASSERT_FALSE(other.viewer->takeRecords().empty());

  const CWatchedRun run =
      runWatchedBlocks(int64_t(20.0 * 44100.0 / kVizBlock), [&](int64_t) { a.processBlock(block); }, polls);
  if (CAllocationWatch::available()) {
    EXPECT_EQ(run.allocations, 0);
  }
  EXPECT_GT(run.turns, 0);
  polls();
  EXPECT_FALSE(other.viewer->takeRecords().empty()) << "the reader still gets A's records";
}

} // namespace
} // namespace orv::test
