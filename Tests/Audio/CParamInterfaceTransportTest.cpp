#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Audio/CParamInterfaceBaseConnectorUni.h"
#include "Audio/CParamInterfaceClientConnectorUni.h"
#include "Audio/ParamInterfaceTestSupport.h"
#include "Core/CTimerQueued.h"
#include "Support/CLogCapture.h"

using namespace orv;
using namespace orv::test;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsEmpty;

namespace {

class CParamInterfaceTransportTest : public CParamInterfaceFixture {
protected:
  // Lets the editors' timers tick once and the bridged ticks run.
  void tick() {
    loop.advance(25);
    loop.runPending();
  }
};

TEST_F(CParamInterfaceTransportTest, ChannelsCountUpAndAreNeverHandedOutTwice) {
  CEditor first = openEditor("ed0");
  CEditor second = openEditor("ed1");
  EXPECT_EQ(first.connector->getChannel(), 0);
  EXPECT_EQ(second.connector->getChannel(), 1);
  EXPECT_EQ(first.client->getChannel(), 0);
  EXPECT_EQ(second.client->getChannel(), 1);

  // Something is waiting for the editor that closes: its queue goes with it.
  CByteArray block = probeBlock(5);
  connector->sendToClient(0, block);
  EXPECT_GT(connector->getQueuedCount(0), 0);
  closeEditor(first);
  EXPECT_FALSE(connector->isRegistered(0));
  EXPECT_EQ(connector->getQueuedCount(0), 0);

  CEditor third = openEditor("ed2");
  EXPECT_EQ(third.connector->getChannel(), 2);
  EXPECT_EQ(connector->getClientCount(), 2);
}

TEST_F(CParamInterfaceTransportTest, MessagesReachTheirChannelsOnly) {
  CEditor first = openEditor("ed0");
  CEditor second = openEditor("ed1");
  tick();
  struct Case {
    int32_t channel;
    std::vector<int32_t> first, second;
  };
  const Case cases[] = {
      {CParamInterfaceBaseConnector::kAllChannels, {7}, {7}},
      {1, {}, {8}},
      {0, {9}, {}},
      // Not registered: dropped without a trace.
      {5, {}, {}},
  };
  int32_t value = 7;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.channel);
    first.client->probes.clear();
    second.client->probes.clear();
    CByteArray block = probeBlock(value++);
    connector->sendToClient(c.channel, block);
    EXPECT_TRUE(block.isEmpty());
    tick();
    EXPECT_EQ(first.client->probes, c.first);
    EXPECT_EQ(second.client->probes, c.second);
  }
  EXPECT_EQ(connector->getQueuedCount(5), 0);
}

TEST_F(CParamInterfaceTransportTest, NothingIsQueuedWhileNoEditorIsOpen) {
  CByteArray block = probeBlock(1);
  connector->sendToClient(CParamInterfaceBaseConnector::kAllChannels, block);
  CByteArray other = probeBlock(2);
  connector->sendToClient(0, other);
  EXPECT_EQ(connector->getQueuedCount(0), 0);
  // An empty block is ignored too.
  CEditor editor = openEditor("ed0");
  tick();
  CByteArray empty;
  connector->sendToClient(editor.connector->getChannel(), empty);
  EXPECT_EQ(connector->getQueuedCount(0), 0);
}

TEST_F(CParamInterfaceTransportTest, EditorMessagesRunAtOnceAndReportOnlyFailure) {
  CEditor editor = openEditor("ed0");
  CLogCapture log;
  struct Case {
    const char* what;
    CByteArray block;
    bool ok;
  };
  Case cases[] = {
      {"known", CMessageBytes("request-undo-history").i32(0).take(), true},
      // Bytes after the last field are ignored.
      {"trailing bytes", CMessageBytes("request-undo-history").i32(0).i32(77).text("x").take(), true},
      {"no handler", CMessageBytes("no-such-message").take(), false},
      {"no name", CByteArray(), false},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(editor.connector->sendToBase(c.block), c.ok);
  }
  EXPECT_THAT(log.lines(), IsEmpty());
  // Without a base every message fails with the connector's error.
  plugin->findChild(CString("interface-base"))->destroy();
  base = nullptr;
  CByteArray block = CMessageBytes("request-undo-history").i32(0).take();
  EXPECT_FALSE(editor.connector->sendToBase(block));
  EXPECT_THAT(run(CMessageBytes("request-undo-history").i32(0).take()), HasSubstr("No base object defined."));
}

TEST_F(CParamInterfaceTransportTest, AFailingMessageEndsItsBatch) {
  CEditor editor = openEditor("ed0");
  tick();
  CByteArray a = probeBlock(1);
  CByteArray b = CMessageBytes("unknown-message").take();
  CByteArray c = probeBlock(3);
  connector->sendToClient(0, a);
  connector->sendToClient(0, b);
  connector->sendToClient(0, c);
  CLogCapture log;
  EXPECT_EQ(takeMessage(editor.connector->poll()), "");
  EXPECT_EQ(editor.client->probes, std::vector<int32_t>{1});
  EXPECT_THAT(log.text(), HasSubstr("Unknown event 'unknown-message'"));
  EXPECT_EQ(connector->getQueuedCount(0), 0);
  EXPECT_EQ(editor.connector->getPendingCount(), 0);
  // The next batch runs normally.
  CByteArray d = probeBlock(4);
  connector->sendToClient(0, d);
  tick();
  EXPECT_EQ(editor.client->probes, (std::vector<int32_t>{1, 4}));
}

TEST_F(CParamInterfaceTransportTest, BlocksDeliveredFromAnotherThreadRunOnTheEditorsThread) {
  CEditor editor = openEditor("ed0");
  tick();
  std::thread other([&] {
    for (int32_t v : {1, 2, 3}) {
      CByteArray block = probeBlock(v);
      editor.connector->deliver(block);
    }
  });
  other.join();
  EXPECT_THAT(editor.client->probes, IsEmpty());
  EXPECT_EQ(editor.connector->getPendingCount(), 3);
  loop.runPending();
  EXPECT_EQ(editor.client->probes, (std::vector<int32_t>{1, 2, 3}));
}

TEST_F(CParamInterfaceTransportTest, TheTimerPollsAtFpsAndANewFpsRetunesIt) {
  CEditor editor = openEditor("ed0", "40");
  auto* timer = dynamic_cast<CTimerQueued*>(editor.connector->getTimer());
  ASSERT_NE(timer, nullptr);
  EXPECT_DOUBLE_EQ(timer->getPeriod(), 0.025);
  EXPECT_EQ(loop.timerCount(), 1);

  ASSERT_EQ(takeMessage(editor.connector->setAttrString(CString("fps"), CString("10"), true)), "");
  EXPECT_EQ(editor.connector->getTimer(), timer);
  EXPECT_DOUBLE_EQ(timer->getPeriod(), 0.1);
  EXPECT_EQ(loop.timerCount(), 1);
  EXPECT_EQ(editor.connector->getChildCount(), 1);

  // Nothing is polled before the period is over.
  CByteArray block = probeBlock(42);
  connector->sendToClient(0, block);
  loop.advance(50);
  loop.runPending();
  EXPECT_THAT(editor.client->probes, IsEmpty());
  loop.advance(50);
  loop.runPending();
  EXPECT_THAT(editor.client->probes, ElementsAre(42));

  // Without "fps" the connector polls at 40 per second.
  CObject* holder = make(ui, "core:object", "ed1", {});
  auto* plain = static_cast<CParamInterfaceClientConnectorUni*>(
      make(holder, "other:param-interface-client-connector-uni", "interface-client-connector",
           {{"timer-tag", "core:timer"}, {"base-connector", "plugin.interface-base-connector"}}));
  auto* defaultTimer = dynamic_cast<CTimerQueued*>(plain->getTimer());
  ASSERT_NE(defaultTimer, nullptr);
  EXPECT_DOUBLE_EQ(defaultTimer->getPeriod(), 0.025);
}

TEST_F(CParamInterfaceTransportTest, AConnectorWithoutItsBaseConnectorDoesNotRegister) {
  struct Case {
    const char* what;
    const char* path;
    const char* message;
  };
  const Case cases[] = {
      {"empty", "", "'base-connector' cannot be empty"},
      {"missing", "plugin.nothing", "refers to a non-existent"},
      {"other class", "plugin.param-collector", "refers to object"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CAttrMap map;
    map.setFromString(CString("base-connector"), CString(c.path));
    CObject* child = nullptr;
    const std::string message = takeMessage(
        ui->createChild(child, CString("other:param-interface-client-connector-uni"), CString("c"), false, nullptr, &map));
    EXPECT_THAT(message, HasSubstr(c.message));
    if (child != nullptr)
      child->destroy();
  }
  EXPECT_EQ(connector->getClientCount(), 0);
}

// The editor's root names the instance root it belongs to; the path is
// resolved from there.
TEST_F(CParamInterfaceTransportTest, TheBaseConnectorIsFoundFromTheInstanceRoot) {
  CObject* editorRoot = CObject::create();
  editorRoot->initRoot(new CObjectEventHost());
  ASSERT_EQ(takeMessage(editorRoot->setAttrPtr(CString("BaseConnectorRootPtr"), root, true)), "");
  CObject* bridge = make(editorRoot, "ui:ui-event-bridge", "ui", {});
  auto* c = static_cast<CParamInterfaceClientConnectorUni*>(
      make(bridge, "other:param-interface-client-connector-uni", "interface-client-connector",
           {{"base-connector", "plugin.interface-base-connector"}}));
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->getBaseConnector(), connector);
  EXPECT_TRUE(connector->isRegistered(c->getChannel()));
  editorRoot->destroy();
  EXPECT_EQ(connector->getClientCount(), 0);
}

} // namespace
