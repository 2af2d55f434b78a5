// The window drag and the error window's root on a recording renderer: the
// renderer's "x" and "y" as the pointer travels, "constrain-window" at each
// release, windows that may not be dragged, a renderer that is missing, and
// "copy-to-clipboard".

#include "UI/Controls/CWinDrag.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CSystem.h"
#include "Support/CLogCapture.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "Support/TestText.h"
#include "UI/CWindowSharedData.h"
#include "UI/Controls/CWinErrorMessage.h"

namespace orv::test {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new CScratchStoresEnvironment("windrag"));

// The error's first line (errorLines releases it); "" for none.
std::string firstLine(CError* error) {
  const std::vector<std::string> lines = errorLines(error);
  return lines.empty() ? std::string() : lines[0];
}

// A window renderer as far as the drag uses one: each run of the position
// handler ("x 330 y 190"), each "constrain-window".
class CPositionRecorder : public CObject {
public:
  static CObject* create() { return new CPositionRecorder(); }
  static void registerEvents(CClassInfo* info) {
    CObject::registerEvents(info);
    ORV_BIND_ATTR(info, "x", CPositionRecorder, onPosition);
    ORV_BIND_ATTR(info, "y", CPositionRecorder, onPosition);
    ORV_BIND_EVENT(info, "constrain-window", CPositionRecorder, onConstrain);
  }
  CError* onPosition(CAttrValue&) {
    calls.push_back("x " + num(getAttrDouble("x")) + " y " + num(getAttrDouble("y")));
    return nullptr;
  }
  CError* onConstrain() {
    calls.push_back("constrain");
    return nullptr;
  }
  static std::string num(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
  }
  std::vector<std::string> calls;
};

class CWinDragTest : public CViewTestFixture {
protected:
  void SetUp() override {
    CViewTestFixture::SetUp();
    static const CreatorTable rows[] = {
        {"test:position-recorder", &CPositionRecorder::create, &CPositionRecorder::registerEvents},
        {nullptr, nullptr, nullptr},
    };
    ASSERT_EQ(CObject::registerCreators(rows), nullptr);
    tree = std::make_unique<CViewTestTree>();
    shared = tree->add<CWindowSharedData>(tree->ui, "ui:window-shared-data", "window-shared-data");
    ASSERT_NE(shared, nullptr);
  }
  void TearDown() override {
    tree.reset();
    CViewTestFixture::TearDown();
  }
  // A free-standing window at (300, 200): its root, the renderer beside it.
  template <class T = CWinDrag>
  T* window(const char* name, const char* tagName, bool draggable, const char* rendererPath = nullptr) {
    const std::string path = rendererPath != nullptr ? rendererPath : std::string("ui.") + name + "-renderer";
    renderer = tree->add<CPositionRecorder>(tree->ui, "test:position-recorder", (std::string(name) + "-renderer").c_str(),
                                            {{"actual-x", "300"}, {"actual-y", "200"}});
    T* root = tree->add<T>(tree->ui, tagName, name,
                           {{"is-window-draggable", draggable ? "true" : "false"}, {"window", path}});
    if (renderer != nullptr)
      renderer->calls.clear();
    return root;
  }
  void pointer(double x, double y) {
    shared->getHIDInfo().x = x;
    shared->getHIDInfo().y = y;
  }
  static std::string run(CObject* o, const char* event) {
    CAttrMap data;
    data.entry(CString("x")).setReal(1.0);
    data.entry(CString("y")).setReal(1.0);
    return firstLine(o->runEvent(CString(event), data));
  }

  std::unique_ptr<CViewTestTree> tree;
  CWindowSharedData* shared = nullptr;
  CPositionRecorder* renderer = nullptr;
};

TEST_F(CWinDragTest, TheWindowKeepsItsOffsetToThePointer) {
  CWinDrag* drag = window("dlg", "ui:window-drag", true);
  ASSERT_NE(drag, nullptr);
  EXPECT_TRUE(drag->isDraggable());
  pointer(100, 100);
  ASSERT_EQ(run(drag, "mouse-move"), "");
  EXPECT_TRUE(renderer->calls.empty()) << "a move before a press does nothing";
  ASSERT_EQ(run(drag, "mouse-press"), "");
  EXPECT_TRUE(drag->isDragging());
  pointer(130, 90);
  ASSERT_EQ(run(drag, "mouse-move"), "");
  // "x" is queued, "y" runs the handler, which reads both: one move.
  EXPECT_EQ(renderer->calls, std::vector<std::string>{"x 330 y 190"});
  EXPECT_DOUBLE_EQ(renderer->getAttrDouble("x"), 330);
  pointer(10, 400);
  ASSERT_EQ(run(drag, "mouse-move"), "");
  EXPECT_EQ(renderer->calls.back(), "x 210 y 500");
  ASSERT_EQ(run(drag, "mouse-release"), "");
  EXPECT_FALSE(drag->isDragging());
  EXPECT_EQ(renderer->calls.back(), "constrain");

  // A press and release without a move: "constrain-window" once.
  renderer->calls.clear();
  ASSERT_EQ(run(drag, "mouse-press"), "");
  ASSERT_EQ(run(drag, "mouse-release"), "");
  EXPECT_EQ(renderer->calls, std::vector<std::string>{"constrain"});
  ASSERT_EQ(run(drag, "mouse-move"), "");
  EXPECT_EQ(renderer->calls, std::vector<std::string>{"constrain"}) << "after the release moves do nothing";
}

TEST_F(CWinDragTest, PositionsAreKeptInsideTheRangeOfXCoordinates) {
  CWinDrag* drag = window("dlg", "ui:window-drag", true);
  pointer(0, 0);
  ASSERT_EQ(run(drag, "mouse-press"), "");
  pointer(1e12, -1e12);
  ASSERT_EQ(run(drag, "mouse-move"), "");
  EXPECT_EQ(renderer->calls, std::vector<std::string>{"x 32767 y -32768"});
}

TEST_F(CWinDragTest, TheMainWindowNeverMoves) {
  CWinDrag* drag = window("main", "ui:window-drag", false);
  ASSERT_NE(drag, nullptr);
  EXPECT_FALSE(drag->isDraggable());
  pointer(100, 100);
  ASSERT_EQ(run(drag, "mouse-press"), "");
  pointer(130, 90);
  ASSERT_EQ(run(drag, "mouse-move"), "");
  ASSERT_EQ(run(drag, "mouse-release"), "");
  EXPECT_FALSE(drag->isDragging());
  EXPECT_TRUE(renderer->calls.empty()) << "no move and no constrain-window";

  // A drag inside another root follows that root's setting.
  CWinDrag* inner = tree->add<CWinDrag>(drag, "ui:window-drag", "inner", {{"is-window-draggable", "true"}});
  ASSERT_NE(inner, nullptr);
  EXPECT_FALSE(inner->isDraggable());
}

TEST_F(CWinDragTest, AMissingRendererStopsTheDragAndIsLoggedOnce) {
  CWinDrag* drag = window("dlg", "ui:window-drag", true, "ui.nowhere");
  CLogCapture log;
  pointer(100, 100);
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(run(drag, "mouse-press"), "");
    ASSERT_EQ(run(drag, "mouse-move"), "");
    ASSERT_EQ(run(drag, "mouse-release"), "");
  }
  EXPECT_FALSE(drag->isDragging());
  int found = 0;
  for (const std::string& line : log.lines())
    found += line.find("Target object not found") != std::string::npos ? 1 : 0;
  EXPECT_EQ(found, 1) << log.text();
  EXPECT_TRUE(renderer->calls.empty());
}

TEST_F(CWinDragTest, TheErrorWindowCopiesItsMessageExactly) {
  auto* error = window<CWinErrorMessage>("err", "ui:win-error-message", true);
  ASSERT_NE(error, nullptr);
  for (const char* hidden : {"false", "true"}) {
    SCOPED_TRACE(hidden);
    ASSERT_EQ(error->setAttrString(CString("is-copy-to-clipboard-hidden"), CString(hidden), true), nullptr);
    CAttrValue message;
    message.setText(CString(std::string("a [B]b[/B] ").append(hidden).c_str()));
    ASSERT_EQ(error->setAttrValue(CString("title-message"), message, true), nullptr);
    CSystem::setClipboardText(CString("before"));
    ASSERT_EQ(firstLine(error->runEvent(CString("copy-to-clipboard"))), "");
    CString copied;
    CSystem::getClipboardText(copied);
    EXPECT_EQ(str(copied), std::string("a [B]b[/B] ") + hidden);
  }
  // It drags as every window root does.
  pointer(100, 100);
  ASSERT_EQ(run(error, "mouse-press"), "");
  pointer(130, 90);
  ASSERT_EQ(run(error, "mouse-move"), "");
  EXPECT_EQ(renderer->calls, std::vector<std::string>{"x 330 y 190"});
}

} // namespace
} // namespace orv::test
