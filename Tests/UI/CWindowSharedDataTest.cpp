// The window shared data: registration and modal blocking, the main window,
// the popup and the pressed window.

#include "UI/CWindowSharedData.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Core/CCreatorRegistry.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"

namespace orv {
namespace {

using test::errorLines;
using test::str;
using Attrs = test::CViewTestTree::Attrs;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("windowshared"));

class CWindowSharedDataTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    static const CreatorTable rows[] = {
        {"ui:window-shared-data", &CWindowSharedData::create, &CWindowSharedData::registerEvents},
        // Only the tag and the place in the tree make a window here.
        {"ui:window-renderer", &CObject::create, &CObject::registerEvents},
    };
    for (const CreatorTable& row : rows)
      if (CCreatorRegistry::instance().lookup(CString(row.tag)) == nullptr) {
        CClassInfo* info = CObject::newClassInfo();
        row.registerEvents(info);
        ASSERT_EQ(CObject::registerCreator(CString(row.tag), row.create, info), nullptr);
      }
    freshTree();
  }
  // The interface tree anew: "ui" with the shared data and the root view "ui.win".
  void freshTree() {
    tree.reset();
    tree = std::make_unique<test::CViewTestTree>();
    shared = tree->add<CWindowSharedData>(tree->ui, "ui:window-shared-data", "window-shared-data");
    ASSERT_NE(shared, nullptr);
  }
  void TearDown() override {
    tree.reset();
    test::CViewTestFixture::TearDown();
  }

  // A root view under parent (a root view itself when parent is a view)
  // with its window renderer, made as far as its constructor: the
  // registration is the test's.
  CObject* window(CObject* parent, const char* name, Attrs attrs = {}) {
    if (dynamic_cast<CView*>(parent) != nullptr)
      attrs.push_back({"is-root-view", "true"});
    CView* root = tree->add(parent, "ui:view", name, attrs);
    if (root == nullptr)
      return nullptr;
    CObject* made = nullptr;
    EXPECT_EQ(errorLines(root->addChild(made, CString("ui:window-renderer"), CString("window-renderer"), false)),
              std::vector<std::string>{});
    return made;
  }
  std::vector<std::string> enroll(CObject* w) { return errorLines(shared->registerWindow(w)); }
  std::vector<std::string> leave(CObject* w) { return errorLines(shared->unregisterWindow(w)); }
  // "is-blocked" of each window's root view, by the root view's short name.
  std::map<std::string, int> blocked(const std::vector<CObject*>& list) const {
    std::map<std::string, int> out;
    for (CObject* w : list) {
      CView* root = CWindowSharedData::rootViewOf(w);
      out[str(root->getShortName())] = root->getAttrInt("is-blocked");
    }
    return out;
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const CString* name : shared->getWindowNames())
      out.push_back(str(*name));
    return out;
  }

  std::unique_ptr<test::CViewTestTree> tree;
  CWindowSharedData* shared = nullptr;
};

TEST_F(CWindowSharedDataTest, AModalWindowBlocksEveryWindowOutsideItsTree) {
  CObject* main = window(tree->ui, "main");
  CObject* a = window(tree->ui, "a", {{"is-modal-window", "true"}});
  CObject* popup = window(CWindowSharedData::rootViewOf(a), "popup");
  CObject* b = window(tree->ui, "b");
  ASSERT_TRUE(main && a && popup && b);
  for (CObject* w : {main, a, popup, b})
    ASSERT_EQ(enroll(w), std::vector<std::string>{});
  EXPECT_EQ(names(), (std::vector<std::string>{"ui.main.window-renderer", "ui.a.window-renderer",
                                               "ui.a.popup.window-renderer", "ui.b.window-renderer"}));
  EXPECT_EQ(blocked({main, a, popup, b}), (std::map<std::string, int>{{"main", 1}, {"a", 0}, {"popup", 0}, {"b", 1}}));

  ASSERT_EQ(leave(popup), std::vector<std::string>{});
  ASSERT_EQ(leave(a), std::vector<std::string>{});
  EXPECT_EQ(blocked({main, b}), (std::map<std::string, int>{{"main", 0}, {"b", 0}}));
  EXPECT_EQ(names(), (std::vector<std::string>{"ui.main.window-renderer", "ui.b.window-renderer"}));
  ASSERT_EQ(leave(a), std::vector<std::string>{}) << "a window no longer registered changes nothing";
  EXPECT_EQ(names().size(), 2u);
}

TEST_F(CWindowSharedDataTest, OfTwoModalWindowsOnlyTheLaterOneIsUnblocked) {
  CObject* main = window(tree->ui, "main");
  CObject* first = window(tree->ui, "first", {{"is-modal-window", "true"}});
  CObject* second = window(tree->ui, "second", {{"is-modal-window", "true"}});
  ASSERT_TRUE(main && first && second);
  for (CObject* w : {main, first, second})
    ASSERT_EQ(enroll(w), std::vector<std::string>{});
  EXPECT_EQ(blocked({main, first, second}),
            (std::map<std::string, int>{{"main", 1}, {"first", 1}, {"second", 0}}));
  ASSERT_EQ(leave(second), std::vector<std::string>{});
  EXPECT_EQ(blocked({main, first}), (std::map<std::string, int>{{"main", 1}, {"first", 0}}));
}

TEST_F(CWindowSharedDataTest, ARegisteredNameThatIsNoWindowFailsTheBlockingUpdate) {
  struct Case {
    const char* name;
    bool destroyed;
    const char* error;
  };
  const Case cases[] = {
      {"gone", true, "Unable to find object 'ui.gone.window-renderer' ('ui.gone.window-renderer') at ui.window-shared-data."},
      {"other", false, "Incompatible type of object 'ui.other' ('ui.other') at ui.window-shared-data."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshTree();
    CObject* bad = window(tree->ui, c.name);
    CObject* next = window(tree->ui, "next", {{"is-modal-window", "true"}});
    ASSERT_TRUE(bad && next);
    if (c.destroyed) {
      ASSERT_EQ(enroll(bad), std::vector<std::string>{});
      CWindowSharedData::rootViewOf(bad)->destroy();
    } else {
      // A root view is no window renderer.
      EXPECT_FALSE(enroll(CWindowSharedData::rootViewOf(bad)).empty());
    }
    const std::vector<std::string> lines = enroll(next);
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines[0], c.error);
    EXPECT_EQ(names().back(), "ui.next.window-renderer") << "the name stays registered";
    EXPECT_EQ(CWindowSharedData::rootViewOf(next)->getAttrInt("is-blocked"), 0) << "nothing was set";
  }
}

TEST_F(CWindowSharedDataTest, MainPopupAndPressWindowsAreHeldByName) {
  CObject* main = window(tree->ui, "main");
  CObject* popup = window(tree->ui, "popup");
  CView* opener = tree->add(CWindowSharedData::rootViewOf(main), "ui:view", "menu");
  ASSERT_TRUE(main && popup && opener);
  ASSERT_EQ(enroll(main), std::vector<std::string>{});
  EXPECT_EQ(shared->getMainWindow(), nullptr);
  shared->setMainWindow(main);
  EXPECT_EQ(shared->getMainWindow(), main);

  shared->setPopup(opener, popup);
  EXPECT_EQ(shared->getPopupWindow(), popup);
  EXPECT_EQ(shared->getPopupRootView(), CWindowSharedData::rootViewOf(popup));
  EXPECT_EQ(str(shared->getPopupOpenerName()), "ui.main.menu");
  shared->setPressWindow(popup);
  EXPECT_EQ(shared->getPressWindow(), popup);

  // A window that goes away is no longer found.
  CWindowSharedData::rootViewOf(popup)->destroy();
  EXPECT_EQ(shared->getPopupWindow(), nullptr);
  EXPECT_EQ(shared->getPopupRootView(), nullptr);
  EXPECT_EQ(shared->getPressWindow(), nullptr);
  shared->setPopup(nullptr, nullptr);
  EXPECT_EQ(str(shared->getPopupOpenerName()), "");

  // The main window that unregisters is no longer the main window.
  ASSERT_EQ(leave(main), std::vector<std::string>{});
  EXPECT_EQ(shared->getMainWindow(), nullptr);
  EXPECT_NE(tree->root->findObject(CString("ui.main.window-renderer")), nullptr);
}

} // namespace
} // namespace orv
