#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Audio/CParamInterfaceBase.h"
#include "Audio/ParamInterfaceTestSupport.h"
#include "Platform/CThreadRole.h"

using namespace orv;
using namespace orv::test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

// Two editors' channels (0 and 1) without editor objects: the test reads
// their queues itself.
class CParamInterfaceBaseTest : public CParamInterfaceFixture {
protected:
  static constexpr int32_t kChannel1 = 65536;

  void SetUp() override {
    CParamInterfaceFixture::SetUp();
    ASSERT_EQ(connector->registerClient(nullptr), 0);
    ASSERT_EQ(connector->registerClient(nullptr), 1);
  }
  CByteArray listen(const char* name, int32_t id) { return CMessageBytes("listen-param").text(name).i32(id).take(); }
  CByteArray changeMsg(int32_t id, int32_t undoId, const CAudioParamChange& c) {
    return CMessageBytes("change-param").i32(id).i32(undoId).change(c).take();
  }
  CByteArray createUndo(int32_t undoId) {
    return CMessageBytes("create-undo-data").i32(undoId).text("Edit").i32(0).i32(0).take();
  }
};

TEST_F(CParamInterfaceBaseTest, ListeningSendsTheInformationThenEveryGroup) {
  param("plugin.delay", floatFormat(), {{0.5}, {0.25}});
  ASSERT_EQ(run(listen("plugin.delay", kChannel1 + 1)), "");
  EXPECT_THAT(drain(0), IsEmpty());
  std::vector<CMessageView> seen = drain(1);
  ASSERT_THAT(names(seen), ElementsAre("update-param-info", "update-param", "update-param"));

  CMessageView& info = seen[0];
  EXPECT_EQ(info.readInt(), kChannel1 + 1);
  EXPECT_EQ(info.readInt(), 1);
  info.skipInfo();
  EXPECT_EQ(info.readInt(), 1);
  const auto whole = info.readChange();
  EXPECT_EQ(whole.group, CAudioParamChange::kWholeStorage);
  EXPECT_EQ(whole.values, std::vector<double>{0.5});
  EXPECT_EQ(info.left(), 0);
  for (int32_t g = 0; g < 2; ++g) {
    SCOPED_TRACE(g);
    EXPECT_EQ(seen[1 + g].readInt(), kChannel1 + 1);
    const auto c = seen[1 + g].readChange();
    EXPECT_EQ(c.group, g);
    EXPECT_EQ(c.start, 0);
    EXPECT_EQ(c.values, std::vector<double>{g == 0 ? 0.5 : 0.25});
  }
}

TEST_F(CParamInterfaceBaseTest, ANameNoRegistryDefinesGetsAnEmptyInformation) {
  ASSERT_EQ(run(listen("plugin.nothing", 1)), "");
  std::vector<CMessageView> seen = drain(0);
  ASSERT_THAT(names(seen), ElementsAre("update-param-info"));
  EXPECT_EQ(seen[0].readInt(), 1);
  EXPECT_EQ(seen[0].readInt(), 0);
  EXPECT_EQ(seen[0].readInt(), 0);
  EXPECT_EQ(seen[0].left(), 0);
  EXPECT_NE(collector->findParam(CString("plugin.nothing")), nullptr);

  // The same id again, even for another name, sends nothing.
  param("plugin.delay", floatFormat(), {{0.5}});
  ASSERT_EQ(run(listen("plugin.delay", 1)), "");
  EXPECT_THAT(drain(0), IsEmpty());
  EXPECT_EQ(base->getParamListeners().count(), 1);
}

TEST_F(CParamInterfaceBaseTest, ChangesBeginOneGesturePerElementAndEchoToTheSender) {
  CAudioParam* p = param("plugin.pan", floatFormat(), {{0.0}, {0.0}});
  ASSERT_EQ(run(listen("plugin.pan", kChannel1 + 1)), "");
  ASSERT_EQ(run(listen("plugin.pan", 7)), "");
  drain(0);
  drain(1);
  ASSERT_EQ(run(createUndo(kChannel1 + 1)), "");
  const std::vector<double> v{0.1, 0.2, 0.3};
  const CAudioParamChange c = change(1, 2, v, false, floatFormat());
  ASSERT_EQ(run(changeMsg(kChannel1 + 1, kChannel1 + 1, c)), "");
  ASSERT_EQ(run(changeMsg(kChannel1 + 1, kChannel1 + 1, c)), "");
  EXPECT_THAT(provider.calls, ElementsAre("begin plugin.pan 1 2", "begin plugin.pan 1 3", "begin plugin.pan 1 4"));
  // Elements 1 came from the defaults row.
  EXPECT_EQ(groupsOf(p->getValues()), (Groups{{0.0}, {0.0, 0.0, 0.1, 0.2, 0.3}}));

  // Both listeners hear the group once, the sender included.
  for (int32_t channel : {0, 1}) {
    SCOPED_TRACE(channel);
    std::vector<CMessageView> seen = drain(channel);
    ASSERT_THAT(names(seen), ElementsAre("update-param"));
    EXPECT_EQ(seen[0].readInt(), channel == 1 ? kChannel1 + 1 : 7);
    const auto g = seen[0].readChange();
    EXPECT_EQ(g.group, 1);
    EXPECT_EQ(g.values, (std::vector<double>{0.0, 0.0, 0.1, 0.2, 0.3}));
  }

  // An undo id without an entry changes values and begins nothing.
  provider.calls.clear();
  const std::vector<double> w{0.9};
  ASSERT_EQ(run(changeMsg(7, 12345, change(0, 0, w, false, floatFormat()))), "");
  EXPECT_THAT(provider.calls, IsEmpty());
  EXPECT_EQ(p->getValues().getGroup(0)[0], 0.9);
}

TEST_F(CParamInterfaceBaseTest, ChangesThatDoNotFitChangeAndSendNothing) {
  CAudioParam* p = param("plugin.pan", floatFormat(), {{0.5}});
  ASSERT_EQ(run(listen("plugin.pan", 1)), "");
  ASSERT_EQ(run(listen("plugin.nothing", 2)), "");
  drain(0);
  const std::vector<double> pair{0.1, 0.2};
  const std::vector<double> one{0.1};
  struct Case {
    const char* what;
    CByteArray block;
    const char* error;
  };
  Case cases[] = {
      {"element size 2", changeMsg(1, -1, change(0, 0, pair, true, floatFormat(2))), ""},
      {"no information", changeMsg(2, -1, change(0, 0, one, true, floatFormat())), ""},
      {"unknown listener", changeMsg(99, -1, change(0, 0, one, true, floatFormat())), ""},
      {"truncated", CMessageBytes("change-param").i32(1).take(), "plugin.interface-base"},
      {"truncated record", CMessageBytes("change-param").i32(1).i32(-1).i32(0).take(), "Premature end"},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string error = run(std::move(c.block));
    if (*c.error == '\0')
      EXPECT_EQ(error, "");
    else
      EXPECT_THAT(error, HasSubstr(c.error));
    EXPECT_EQ(groupsOf(p->getValues()), (Groups{{0.5}}));
    EXPECT_THAT(drain(0), IsEmpty());
  }
}

TEST_F(CParamInterfaceBaseTest, ResetsWriteTheDefaults) {
  CAudioParam* p = param("plugin.list", floatFormat(), {{1, 2, 3, 4}, {5, 6}});
  ASSERT_EQ(run(listen("plugin.list", 1)), "");
  const std::vector<double> nines{9, 9};
  auto setBoth = [&] {
    p->setValues(change(0, 0, nines, true, floatFormat()), nullptr, CAudioParamChangeContext());
    p->setValues(change(1, 0, nines, true, floatFormat()), nullptr, CAudioParamChangeContext());
  };
  auto reset = [&](int32_t group, int32_t element, int32_t first) {
    return run(CMessageBytes("reset-param").i32(1).i32(group).i32(element).i32(-1).i32(first).take());
  };
  setBoth();
  ASSERT_EQ(reset(-1, -1, 0), "");
  EXPECT_EQ(groupsOf(p->getValues()), (Groups{{1, 2, 3, 4}, {5, 6}}));

  // Element 3 of a group of 2: element 2 comes from the defaults row first.
  setBoth();
  ASSERT_EQ(reset(0, 3, 0), "");
  EXPECT_EQ(groupsOf(p->getValues()), (Groups{{9, 9, 3, 4}, {9, 9}}));
  // With the flag every element takes element 0 of group 0.
  ASSERT_EQ(reset(1, 1, 1), "");
  EXPECT_EQ(groupsOf(p->getValues()), (Groups{{9, 9, 3, 4}, {9, 1}}));
  // A group beyond the storage changes nothing; a reset begins no gesture.
  ASSERT_EQ(reset(5, -1, 0), "");
  EXPECT_EQ(groupsOf(p->getValues()), (Groups{{9, 9, 3, 4}, {9, 1}}));
  EXPECT_THAT(provider.calls, IsEmpty());
  EXPECT_THAT(run(CMessageBytes("reset-param").i32(1).i32(0).take()), HasSubstr("plugin.interface-base"));

  // A far element is made with the gap in one write; one past what a change
  // record may reach is ignored.
  ASSERT_EQ(reset(1, 99999, 0), "");
  EXPECT_EQ(p->getValues().getElementCount(1), 100000);
  ASSERT_EQ(reset(0, 1 << 18, 0), "");
  EXPECT_EQ(p->getValues().getElementCount(0), 4);
}

TEST_F(CParamInterfaceBaseTest, UnlisteningStopsTheAnswers) {
  CAudioParam* p = param("plugin.gain", floatFormat(), {{0.5}});
  ASSERT_EQ(run(listen("plugin.gain", 1)), "");
  drain(0);
  ASSERT_EQ(run(CMessageBytes("unlisten-param").i32(1).take()), "");
  ASSERT_EQ(run(CMessageBytes("unlisten-param").i32(1).take()), "");
  p->setValue(0, nullptr, nullptr, 0.7);
  EXPECT_THAT(drain(0), IsEmpty());
  EXPECT_EQ(base->getParamListeners().count(), 0);
}

// Automation arrives on the audio thread: the listener only marks the
// group; the next turn of the main thread sends it once, with the value
// it has then.
TEST_F(CParamInterfaceBaseTest, AudioThreadChangesReachTheEditorOnceWithTheCurrentValue) {
  CAudioParam* p = param("plugin.gain", floatFormat(), {{0.0}, {0.0}});
  ASSERT_EQ(run(listen("plugin.gain", 1)), "");
  drain(0);
  std::thread audio([&] {
    plat::CAudioThreadScope scope;
    for (int32_t i = 1; i <= 1000; ++i) {
      CAudioParam::CLock lock;
      ASSERT_TRUE(lock.tryAcquire(p));
      const std::vector<double> v{i / 1000.0};
      const CAudioParamChange c = change(1, 0, v, true, floatFormat());
      p->setValues(c, &lock, CAudioParamChangeContext());
    }
  });
  audio.join();
  EXPECT_EQ(connector->getQueuedCount(0), 0);
  EXPECT_TRUE(base->hasPendingChanges());
  std::vector<CMessageView> seen = drain(0);
  ASSERT_THAT(names(seen), ElementsAre("update-param"));
  EXPECT_EQ(seen[0].readInt(), 1);
  const auto c = seen[0].readChange();
  EXPECT_EQ(c.group, 1);
  EXPECT_EQ(c.values, std::vector<double>{1.0});
  EXPECT_FALSE(base->hasPendingChanges());
  EXPECT_THAT(drain(0), IsEmpty());
}

TEST_F(CParamInterfaceBaseTest, AnInitThatFailsLeavesTheConnectorWithoutABase) {
  struct Case {
    const char* what;
    AttrList attrs;
    const char* message;
  };
  const Case cases[] = {
      {"no connector", {{"param-collector", "^param-collector"}}, "'base-connector' cannot be empty"},
      {"connector of another class",
       {{"base-connector", "^param-collector"}, {"param-collector", "^param-collector"}},
       "refers to object"},
      {"no collector", {{"base-connector", "^interface-base-connector"}}, "'param-collector' cannot be empty"},
  };
  plugin->findChild(CString("interface-base"))->destroy();
  base = nullptr;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CAttrMap map;
    for (const auto& [k, v] : c.attrs)
      map.setFromString(CString(k.c_str()), CString(v.c_str()));
    CObject* child = nullptr;
    EXPECT_THAT(takeMessage(plugin->createChild(child, CString("audio:interface-base"), CString("b"), false, nullptr,
                                                &map)),
                HasSubstr(c.message));
    EXPECT_EQ(connector->getBase(), nullptr);
    if (child != nullptr)
      child->destroy();
  }
}

} // namespace
