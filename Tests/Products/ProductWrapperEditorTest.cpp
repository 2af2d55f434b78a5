// An editor on the product's plug-in instance, as the host sees it: an edit
// made inside an undo entry is one host gesture with one value for the
// matching host parameter, and an editor that never polls while the host
// automates every parameter costs neither unbounded memory nor allocations
// on the processing thread.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "Audio/CAudioExtParam.h"
#include "Audio/CAudioExtParamList.h"
#include "Audio/CAudioInterfaceBase.h"
#include "Audio/CParamInterfaceClientConnector.h"
#include "Audio/CParamInterfaceQueue.h"
#include "Audio/ParamInterfaceTestSupport.h"
#include "Support/CAllocationWatch.h"
#include "WrapperTestSupport.h"

namespace orv::test {
namespace {

constexpr int32_t kBlock = 512;

class ProductWrapperEditorTest : public CWrapperFixture {
protected:
  void SetUp() override {
    CWrapperFixture::SetUp();
    // The application's creators are made again for every test.
    CClassInfo* info = CObject::newClassInfo();
    CProbeClient::registerEvents(info);
    ASSERT_EQ(CObject::registerCreator(CString("test:param-interface-client"), &CProbeClient::create, info), nullptr);
  }
  void TearDown() override {
    if (editor != nullptr)
      editor->destroy();
    editor = nullptr;
    CWrapperFixture::TearDown();
  }

  CObject* make(CObject* parent, const char* tag, const char* name, const AttrList& attrs) {
    CObject* child = nullptr;
    EXPECT_EQ(takeMessage(createChild(parent, tag, name, attrs, child)), "");
    return child;
  }
  // An editor in the instance's tree: its connector on the instance's base
  // connector, polled by a timer of the main loop (which the tests do not
  // run), and its client.
  CProbeClient* openEditor(CTestWrapper& w) {
    editor = make(w.getRootObject(), "ui:ui-event-bridge", "editor", {});
    CObject* holder = make(editor, "core:object", "ed0", {});
    make(holder, "other:param-interface-client-connector-uni", "interface-client-connector",
         {{"timer-tag", "core:timer"}, {"base-connector", "plugin.interface-base-connector"}, {"fps", "40"}});
    return static_cast<CProbeClient*>(make(holder, "test:param-interface-client", "interface-client",
                                           {{"client-connector", "^interface-client-connector"}}));
  }
  static CParamInterfaceBaseConnectorUni* baseConnector(CTestWrapper& w) {
    return dynamic_cast<CParamInterfaceBaseConnectorUni*>(
        w.getRootObject()->findObject(CString("plugin.interface-base-connector")));
  }
  static std::string run(CTestWrapper& w, CByteArray block) { return runOnBase(*baseConnector(w), block); }

  CObject* editor = nullptr;
};

// "create-undo-data", "change-param" of line 1's feedback, then
// "submit-undo-data": the host hears beginEdit, one value and endEdit of
// "1Feedbk", once each, and nothing for any other parameter.
TEST_F(ProductWrapperEditorTest, AnEditInsideAnUndoEntryIsOneHostGestureWithOneValue) {
  CTestWrapper& w = started();
  setUpProcessing(w, 48000.0);
  CProbeClient* client = openEditor(w);
  ASSERT_NE(client, nullptr);
  const CString name("plugin.modMain.modTandemEcho.feedback");
  CRecordingParamListener listener;
  const int32_t id = client->addParamListener(name, &listener);
  CAudioParam* feedback = w.getCollector()->findParam(name);
  ASSERT_NE(feedback, nullptr);
  const int32_t host = hostIndex(w, "1Feedbk");
  w.runMainThreadTurn();
  w.hostValues.clear();

  const std::vector<double> v{0.3};
  CAudioParamChange c = change(0, 0, v, false, feedback->getValues().getFormat());
  ASSERT_EQ(run(w, CMessageBytes("create-undo-data").i32(5).text("Feedback").i32(0).i32(0).take()), "");
  ASSERT_EQ(run(w, CMessageBytes("change-param").i32(id).i32(5).change(c).take()), "");
  ASSERT_EQ(run(w, CMessageBytes("submit-undo-data").i32(5).text("").take()), "");
  w.runMainThreadTurn();

  EXPECT_THAT(w.begins, testing::ElementsAre(host));
  EXPECT_THAT(w.ends, testing::ElementsAre(host));
  ASSERT_EQ(w.hostValues.size(), 1u);
  EXPECT_EQ(w.hostValues[0].first, host);
  CAudioExtParam* e = w.getExtParamList()->getEntry(host);
  EXPECT_NEAR(w.hostValues[0].second, e->getNormalized(), 1e-12);
  EXPECT_EQ(value(w, "modTandemEcho.feedback", 0), 0.3);
  EXPECT_NE(w.hostValues[0].second, 0.0);
}

// An editor listens to every host-visible parameter and never polls while
// the host automates all 37 for 60 s: its queue stays within 1 MiB, the
// processing thread allocates nothing, and the next poll brings each
// parameter's current value.
TEST_F(ProductWrapperEditorTest, AnEditorThatNeverPollsStaysBoundedAndCostsTheProcessingThreadNothing) {
  CTestWrapper& w = started();
  w.recordSpans = false;
  setUpProcessing(w, 48000.0);
  CProbeClient* client = openEditor(w);
  ASSERT_NE(client, nullptr);
  CAudioExtParamList* list = w.getExtParamList();
  const int32_t count = list->getCount();
  ASSERT_EQ(count, 37);
  std::vector<CRecordingParamListener> listeners(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i)
    client->addParamListener(list->getEntry(i)->getParam()->getName(), &listeners[size_t(i)]);
  CParamInterfaceBaseConnectorUni* connector = baseConnector(w);
  ASSERT_NE(connector, nullptr);

  CHostBus<float> in(2, kBlock);
  CHostBus<float> out(2, kBlock);
  CAudioBlockData block;
  block.input = in.bus();
  block.output = out.bus();
  block.frames = kBlock;
  // The switches among them flip now and then, rebuilding the graph.
  auto automate = [&](int64_t b) {
    for (int32_t i = 0; i < count; ++i)
      w.addEvent(param((i * 13) % kBlock, i, 0.25 + 0.5 * std::fabs(std::sin(0.01 * double(b) + i))));
  };
  auto process = [&](int64_t b, bool watch) {
    {
      plat::CAudioThreadScope audioThread;
      CAllocationWatch::watchThread(watch);
      automate(b);
      w.processBlock(block);
      CAllocationWatch::watchThread(false);
    }
    w.runMainThreadTurn();
  };
  CAllocationWatch watch;
  const int64_t blocks = int64_t(60.0 * 48000.0 / kBlock);
  int64_t largest = 0;
  for (int64_t b = 0; b < blocks; ++b) {
    process(b, true);
    largest = std::max(largest, connector->getQueuedBytes(0));
  }
  // The watch needs the address sanitizer build.
  if (CAllocationWatch::available()) {
    EXPECT_EQ(watch.threadCount(), 0);
  }
  EXPECT_GT(largest, 0);
  EXPECT_LE(largest, CParamInterfaceQueue::kDefaultMaxBytes);

  // The poll delivers each listened parameter's value as it is now.
  for (CRecordingParamListener& l : listeners)
    l.values.clear();
  ASSERT_EQ(takeMessage(client->getClientConnector()->poll()), "");
  for (int32_t i = 0; i < count; ++i) {
    CAudioExtParam* e = list->getEntry(i);
    SCOPED_TRACE(str(e->getExtName()));
    const CRecordingParamListener& l = listeners[size_t(i)];
    CAudioParam* p = e->getParam();
    // "Oversmp" has no information, so nothing to send.
    if (p->getInfo() == nullptr)
      continue;
    ASSERT_FALSE(l.values.empty());
    CAudioParam::CLock lock(p, nullptr);
    const CAudioParamStorage& s = p->getValues();
    // The last update of each group carries its value (the first ones
    // answered the listening).
    std::map<int32_t, const CMessageView::CChangeSeen*> last;
    for (const CMessageView::CChangeSeen& seen : l.values)
      last[seen.group] = &seen;
    for (const auto& [group, seen] : last)
      if (group < s.getGroupCount() && s.getElementCount(group) > 0 && !seen->values.empty()) {
        EXPECT_EQ(seen->values.back(), s.getGroup(group)[seen->start + seen->count - 1]) << "group " << group;
      }
  }
}

} // namespace
} // namespace orv::test
