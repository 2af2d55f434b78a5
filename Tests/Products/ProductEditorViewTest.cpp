// The editor view on a VST3 instance in-process, with the headless display:
// what createView answers, how attached builds the interface root on the
// host's run loop and what it leaves behind when it fails, removed, sizes in
// pixels, keys, and the host's habits (frames dropped early, twenty rounds).

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Core/CAppDataLocal.h"
#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CreatorTable.h"
#include "Core/CObject.h"
#include "Platform/CHeadlessDisplay.h"
#include "Platform/CMainLoop.h"
#include "Platform/CNativeWindowHeadless.h"
#include "Products/EditorViewTestSupport.h"
#include "Support/CJournalView.h"
#include "Support/CViewTestTree.h"
#include "UI/CIntervalTimer.h"
#include "UI/CKeyFocus.h"
#include "UI/CView.h"
#include "UI/CViewAreaGraph.h"
#include "UI/IHostWindow.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"
#include "pluginterfaces/gui/iplugviewcontentscalesupport.h"

namespace orv {
namespace {

using namespace Steinberg;
using test::CInterfaceDataOverride;
using test::interfaceDataSet;

class ProductEditorViewTest : public test::CEditorViewFixture {};

bool contains(const std::vector<std::string>& lines, const std::string& text) {
  for (const std::string& line : lines)
    if (line.find(text) != std::string::npos)
      return true;
  return false;
}

TEST_F(ProductEditorViewTest, CreateViewAnswersToEditorOnly) {
  struct Case {
    const char* name;
    bool made;
  };
  for (const Case& c : {Case{"editor", true}, Case{"Editor", false}, Case{"editor ", false}, Case{"", false},
                        Case{nullptr, false}}) {
    IPlugView* view = controller->createView(c.name);
    EXPECT_EQ(view != nullptr, c.made) << (c.name != nullptr ? c.name : "null");
    if (view != nullptr) {
      EXPECT_EQ(view->release(), 0u);
    }
  }
}

TEST_F(ProductEditorViewTest, OnlyTheX11EmbedWindowTypeIsSupported) {
  IPlugView* view = makeView();
  struct Case {
    const char* type;
    tresult result;
  };
  for (const Case& c : {Case{kPlatformTypeX11EmbedWindowID, kResultTrue}, Case{"NSView", kResultFalse},
                        Case{"HWND", kResultFalse}, Case{"x11embedwindowid", kResultFalse}, Case{"", kResultFalse},
                        Case{nullptr, kResultFalse}})
    EXPECT_EQ(view->isPlatformTypeSupported(c.type), c.result) << (c.type != nullptr ? c.type : "null");
  // Another type is refused by attached as well, leaving nothing.
  CInterfaceDataOverride data(interfaceDataSet(true));
  view->setFrame(&frame);
  EXPECT_EQ(view->attached(parent, "NSView"), kResultFalse);
  EXPECT_EQ(editorOf(view)->getInterfaceRoot(), nullptr);
  view->setFrame(nullptr);
  EXPECT_EQ(view->release(), 0u);
}

TEST_F(ProductEditorViewTest, AttachedBuildsTheInterfaceRootOnTheHostsRunLoop) {
  CInterfaceDataOverride data(interfaceDataSet(true));
  IPlugView* view = makeView();
  CAudioWrapperVST3Editor* editor = editorOf(view);
  ASSERT_EQ(view->setFrame(&frame), kResultTrue);
  ASSERT_EQ(view->attached(parent, kPlatformTypeX11EmbedWindowID), kResultOk);

  CObject* root = editor->getInterfaceRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->getAttrInt("IsVST3"), 1);
  void* pointer = nullptr;
  ASSERT_NE(root->getAttributes().findValue("BaseConnectorRootPtr"), nullptr);
  EXPECT_TRUE(root->getAttributes().findValue("BaseConnectorRootPtr")->getPointer(pointer));
  EXPECT_EQ(pointer, wrapper->getRootObject());
  ASSERT_NE(root->getAttributes().findValue("ParentWindow"), nullptr);
  EXPECT_TRUE(root->getAttributes().findValue("ParentWindow")->getPointer(pointer));
  ASSERT_EQ(pointer, static_cast<const IHostWindow*>(editor->getHostWindow()));
  const auto* host = static_cast<const CAudioWrapperVST3Editor::CHostWindow*>(static_cast<IHostWindow*>(pointer));
  EXPECT_EQ(host->windowId, 0x2a00001u);
  EXPECT_TRUE(host->headless);
  EXPECT_EQ(root->getAttrDouble("VisualScale"), 1.0);
  EXPECT_EQ(std::string(root->getAttrString("plugin-tech").narrowData()), "VST3 PlugIn Technology by Steinberg");

  // The main window's renderer, whose timers run on the host's loop.
  EXPECT_EQ(editor->getWindowRenderer(), root->findObject(CString("ui.main-window.window-renderer")));
  ASSERT_NE(editor->getWindowRenderer(), nullptr);
  EXPECT_FALSE(runLoop.timers.empty());
  EXPECT_EQ(plat::CMainLoop::instance().backend() != nullptr, true);

  // Attached again while attached: refused, the tree stays.
  EXPECT_EQ(view->attached(parent, kPlatformTypeX11EmbedWindowID), kResultFalse);
  EXPECT_EQ(editor->getInterfaceRoot(), root);

  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_EQ(editor->getInterfaceRoot(), nullptr);
  EXPECT_EQ(editor->getWindowRenderer(), nullptr);
  EXPECT_EQ(editor->getHostWindow(), nullptr);
  // Nothing of ours stays registered with the host.
  EXPECT_TRUE(runLoop.timers.empty());
  EXPECT_TRUE(runLoop.events.empty());
  EXPECT_EQ(plat::CMainLoop::instance().backend(), nullptr);
  view->setFrame(nullptr);
  EXPECT_EQ(view->release(), 0u);
}

TEST_F(ProductEditorViewTest, AttachRemoveAttachBuildsASecondRoot) {
  CInterfaceDataOverride data(interfaceDataSet(true));
  IPlugView* view = makeView();
  CAudioWrapperVST3Editor* editor = editorOf(view);
  view->setFrame(&frame);
  ASSERT_EQ(view->attached(parent, kPlatformTypeX11EmbedWindowID), kResultOk);
  // A mark on the first tree that a second one does not have.
  ASSERT_EQ(editor->getInterfaceRoot()->setAttrInt(CString("first-tree"), 1, true), nullptr);
  EXPECT_EQ(view->removed(), kResultOk);
  ASSERT_EQ(view->attached(parent, kPlatformTypeX11EmbedWindowID), kResultOk);
  ASSERT_NE(editor->getInterfaceRoot(), nullptr);
  EXPECT_EQ(editor->getInterfaceRoot()->getAttributes().findValue("first-tree"), nullptr);
  EXPECT_NE(editor->getWindowRenderer(), nullptr);
  EXPECT_EQ(view->removed(), kResultOk);
  view->setFrame(nullptr);
  EXPECT_EQ(view->release(), 0u);
}

TEST_F(ProductEditorViewTest, AFailedAttachLeavesNoTreeAndNothingRegistered) {
  test::CFakeRunLoop unused;
  test::CHostFrame bareFrame(nullptr);
  const std::string broken("not a data set");
  struct Case {
    const char* what;
    const std::string* data; // null: the test's data set without the main window
    IPlugFrame* frame;
    const char* logged; // null: nothing is logged
    uintptr_t parent = 0x2a00001;
  };
  const std::string noRenderer = interfaceDataSet(false);
  for (const Case& c : {Case{"no frame", &noRenderer, nullptr, "The host offers no run loop"},
                        Case{"a frame without a run loop", &noRenderer, &bareFrame, "The host offers no run loop"},
                        Case{"no main window renderer", &noRenderer, &frame, nullptr},
                        Case{"a data set that does not load", &broken, &frame, "Application Message"},
                        Case{"no parent window", &noRenderer, &frame, "The host window 0x0 is no X window id", 0},
                        Case{"a parent wider than an X id", &noRenderer, &frame,
                             "The host window 0x100000000 is no X window id", uintptr_t(0x100000000ull)}}) {
    SCOPED_TRACE(c.what);
    CInterfaceDataOverride data(*c.data);
    IPlugView* view = makeView();
    view->setFrame(c.frame);
    capture.take();
    EXPECT_EQ(view->attached(reinterpret_cast<void*>(c.parent), kPlatformTypeX11EmbedWindowID), kResultFalse);
    const std::vector<std::string> lines = capture.take();
    if (c.logged != nullptr)
      EXPECT_TRUE(contains(lines, c.logged)) << testing::PrintToString(lines);
    else
      EXPECT_FALSE(contains(lines, "Application Message")) << testing::PrintToString(lines);
    EXPECT_EQ(editorOf(view)->getInterfaceRoot(), nullptr);
    EXPECT_EQ(editorOf(view)->getWindowRenderer(), nullptr);
    EXPECT_TRUE(runLoop.timers.empty());
    EXPECT_TRUE(runLoop.events.empty());
    EXPECT_EQ(plat::CMainLoop::instance().backend(), nullptr);
    // The view still attaches once the host offers what it needs.
    CInterfaceDataOverride good(interfaceDataSet(true));
    view->setFrame(&frame);
    EXPECT_EQ(view->attached(parent, kPlatformTypeX11EmbedWindowID), kResultOk);
    EXPECT_EQ(view->removed(), kResultOk);
    view->setFrame(nullptr);
    EXPECT_EQ(view->release(), 0u);
  }
  EXPECT_EQ(bareFrame.refs, 0);
  EXPECT_EQ(unused.refs, 0);
}

TEST_F(ProductEditorViewTest, SizesArePixelsOfTheDisplaysBackingFactor) {
  // The instance's minimum, 400 x 300 at the stored interface scale 1.5.
  CObject* project = wrapper->getRootObject()->findObject(CString("shared::project"));
  ASSERT_NE(project, nullptr);
  IPlugView* plain = makeView();
  ViewRect r(0, 0, 500, 300);
  EXPECT_EQ(plain->checkSizeConstraint(&r), kResultFalse);
  EXPECT_EQ(r.right, 500);
  EXPECT_EQ(r.bottom, 300);
  EXPECT_EQ(plain->canResize(), kResultFalse);
  EXPECT_EQ(plain->release(), 0u);

  ASSERT_EQ(project->setAttrInt(CString("min-window-width"), 400, true), nullptr);
  ASSERT_EQ(project->setAttrInt(CString("min-window-height"), 300, true), nullptr);
  ASSERT_EQ(CAppDataLocal::instance().saveString(CString("ui-scale"), CString("1.5"), nullptr), nullptr);
  struct Case {
    double factor;
    ViewRect in;
    ViewRect out;
  };
  for (const Case& c : {Case{1.0, ViewRect(0, 0, 500, 300), ViewRect(0, 0, 600, 450)},
                        Case{1.0, ViewRect(10, 20, 700, 500), ViewRect(10, 20, 700, 500)},
                        Case{1.0, ViewRect(10, 20, 20, 30), ViewRect(10, 20, 610, 470)},
                        Case{2.0, ViewRect(0, 0, 500, 300), ViewRect(0, 0, 1200, 900)}}) {
    plat::CHeadlessDisplay::instance().setBackingFactor(c.factor);
    IPlugView* view = makeView();
    ViewRect rect = c.in;
    EXPECT_EQ(view->checkSizeConstraint(&rect), kResultOk);
    EXPECT_EQ(rect.left, c.out.left);
    EXPECT_EQ(rect.top, c.out.top);
    EXPECT_EQ(rect.right, c.out.right) << c.factor;
    EXPECT_EQ(rect.bottom, c.out.bottom) << c.factor;
    EXPECT_EQ(view->release(), 0u);
  }

  // getSize: the editor size in pixels, the same before and after attached;
  // the host's content scale changes nothing.
  plat::CHeadlessDisplay::instance().setBackingFactor(2.0);
  CInterfaceDataOverride data(interfaceDataSet(true));
  IPlugView* view = makeView();
  EXPECT_EQ(editorOf(view)->getVisualScale(), 1.5);
  ViewRect before;
  ASSERT_EQ(view->getSize(&before), kResultTrue);
  EXPECT_EQ(before.getWidth(), 2 * wrapper->getEditorWidth());
  EXPECT_EQ(before.getHeight(), 2 * wrapper->getEditorHeight());
  IPlugViewContentScaleSupport* scale = nullptr;
  ASSERT_EQ(view->queryInterface(IPlugViewContentScaleSupport::iid, reinterpret_cast<void**>(&scale)), kResultOk);
  EXPECT_EQ(scale->setContentScaleFactor(2.0f), kResultFalse);
  scale->release();
  view->setFrame(&frame);
  ASSERT_EQ(view->attached(parent, kPlatformTypeX11EmbedWindowID), kResultOk);
  ViewRect after;
  ASSERT_EQ(view->getSize(&after), kResultTrue);
  EXPECT_EQ(after.getWidth(), before.getWidth());
  EXPECT_EQ(after.getHeight(), before.getHeight());
  EXPECT_EQ(view->getSize(nullptr), kInvalidArgument);
  EXPECT_EQ(view->onSize(nullptr), kInvalidArgument);
  EXPECT_EQ(view->removed(), kResultOk);
  view->setFrame(nullptr);
  EXPECT_EQ(view->release(), 0u);
  plat::CHeadlessDisplay::instance().reset();
}

TEST_F(ProductEditorViewTest, TheMainWindowIsTheHostWindowsChildAndAsksTheHostForItsSize) {
  plat::CHeadlessDisplay& display = plat::CHeadlessDisplay::instance();
  display.reset();
  display.setBackingFactor(2.0);
  ASSERT_EQ(CAppDataLocal::instance().saveString(CString("ui-scale"), CString("1"), nullptr), nullptr);
  CInterfaceDataOverride data(interfaceDataSet(true));
  IPlugView* view = makeView();
  view->setFrame(&frame);
  ASSERT_EQ(view->attached(parent, kPlatformTypeX11EmbedWindowID), kResultOk);
  ASSERT_EQ(display.windows().size(), 1u);
  const plat::CNativeWindowHeadless* child = display.windows()[0];
  EXPECT_EQ(child->kind(), plat::CDisplay::EWindowKind::Embedded);
  EXPECT_EQ(child->parentId(), 0x2a00001u);
  EXPECT_EQ(child->frame().width, 800.0) << "points";
  EXPECT_EQ(child->pixelWidth(), 1600);
  EXPECT_EQ(child->pixelHeight(), 960);
  EXPECT_TRUE(frame.resizes.empty());

  // A wider layout: the child follows, the host is asked in pixels and
  // answers with onSize.
  CObject* root = editorOf(view)->getInterfaceRoot();
  auto* mainView = dynamic_cast<CView*>(root->findObject(CString("ui.main-window")));
  ASSERT_NE(mainView, nullptr);
  ASSERT_EQ(mainView->setAttrString(CString("width"), CString("900"), true), nullptr);
  mainView->getAreaGraph()->queueMeasure(&mainView->getArea());
  ASSERT_EQ(mainView->updateLayout(), nullptr);
  EXPECT_EQ(child->pixelWidth(), 1800);
  ASSERT_EQ(frame.resizes.size(), 1u);
  EXPECT_EQ(frame.resizes[0].getWidth(), 1800);
  EXPECT_EQ(frame.resizes[0].getHeight(), 960);
  ViewRect size;
  ASSERT_EQ(view->getSize(&size), kResultTrue);
  EXPECT_EQ(size.getWidth(), 1800);

  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_TRUE(display.windows().empty());
  view->setFrame(nullptr);
  EXPECT_EQ(view->release(), 0u);
  display.reset();
}

// The host sizes its window and tells the view with onSize: the child takes
// the size in pixels (points at b = 2) without asking the host back; a size
// X cannot take leaves it as it is. The content's own next size wins again.
TEST_F(ProductEditorViewTest, OnSizeGivesTheChildTheHostsSize) {
  plat::CHeadlessDisplay& display = plat::CHeadlessDisplay::instance();
  display.reset();
  display.setBackingFactor(2.0);
  ASSERT_EQ(CAppDataLocal::instance().saveString(CString("ui-scale"), CString("1"), nullptr), nullptr);
  CInterfaceDataOverride data(interfaceDataSet(true));
  IPlugView* view = makeView();
  // Before attached only the rectangle is stored.
  ViewRect early(0, 0, 1000, 700);
  EXPECT_EQ(view->onSize(&early), kResultTrue);
  ViewRect back(0, 0, 1600, 960);
  EXPECT_EQ(view->onSize(&back), kResultTrue);
  view->setFrame(&frame);
  ASSERT_EQ(view->attached(parent, kPlatformTypeX11EmbedWindowID), kResultOk);
  ASSERT_EQ(display.windows().size(), 1u);
  const plat::CNativeWindowHeadless* child = display.windows()[0];
  ASSERT_EQ(child->pixelWidth(), 1600);
  struct Case {
    int32_t width;
    int32_t height;
    int32_t childWidth;
    int32_t childHeight;
    bool newFrame;
  };
  for (const Case& c : {Case{2000, 1100, 2000, 1100, true}, Case{2000, 1100, 2000, 1100, false},
                        Case{1201, 801, 1201, 801, true}, Case{0, 500, 1201, 801, false},
                        Case{-40, -40, 1201, 801, false}, Case{40000, 600, 1201, 801, false},
                        Case{1600, 960, 1600, 960, true}}) {
    const size_t frames = child->frames().size();
    ViewRect size(0, 0, c.width, c.height);
    EXPECT_EQ(view->onSize(&size), kResultTrue);
    EXPECT_EQ(child->pixelWidth(), c.childWidth) << c.width << " x " << c.height;
    EXPECT_EQ(child->pixelHeight(), c.childHeight) << c.width << " x " << c.height;
    EXPECT_EQ(child->frames().size(), frames + (c.newFrame ? 1u : 0u)) << c.width << " x " << c.height;
    if (c.newFrame) {
      EXPECT_EQ(child->frame().x, 0.0);
      EXPECT_EQ(child->frame().width, c.childWidth / 2.0) << "points";
    }
    ViewRect stored;
    ASSERT_EQ(view->getSize(&stored), kResultTrue);
    EXPECT_EQ(stored.getWidth(), c.width);
  }
  EXPECT_TRUE(frame.resizes.empty()) << "the host is not asked back";
  EXPECT_EQ(editorOf(view)->getHostWindow()->width, 1600);

  // A host that answers with another size than asked: the child takes the
  // host's, and the content does not ask again at the next layout.
  ViewRect wider(0, 0, 1700, 1000);
  EXPECT_EQ(view->onSize(&wider), kResultTrue);
  CObject* root = editorOf(view)->getInterfaceRoot();
  auto* mainView = dynamic_cast<CView*>(root->findObject(CString("ui.main-window")));
  ASSERT_NE(mainView, nullptr);
  mainView->getAreaGraph()->queueMeasure(&mainView->getArea());
  ASSERT_EQ(mainView->updateLayout(), nullptr);
  EXPECT_TRUE(frame.resizes.empty());
  EXPECT_EQ(child->pixelWidth(), 1700);
  // The content's own new size: the child follows it and the host is asked.
  ASSERT_EQ(mainView->setAttrString(CString("width"), CString("900"), true), nullptr);
  mainView->getAreaGraph()->queueMeasure(&mainView->getArea());
  ASSERT_EQ(mainView->updateLayout(), nullptr);
  EXPECT_EQ(child->pixelWidth(), 1800);
  EXPECT_EQ(child->pixelHeight(), 960);
  ASSERT_EQ(frame.resizes.size(), 1u);
  EXPECT_EQ(frame.resizes[0].getWidth(), 1800);

  EXPECT_EQ(view->removed(), kResultOk);
  // After removed only the rectangle is stored again.
  ViewRect later(0, 0, 500, 500);
  EXPECT_EQ(view->onSize(&later), kResultTrue);
  EXPECT_TRUE(display.windows().empty());
  view->setFrame(nullptr);
  EXPECT_EQ(view->release(), 0u);
  display.reset();
}

TEST_F(ProductEditorViewTest, TheHostDestroyingItsWindowClosesTheMainWindowAndTheViewStillEndsCleanly) {
  plat::CHeadlessDisplay& display = plat::CHeadlessDisplay::instance();
  display.reset();
  // The product's own interface, with its window closer.
  IPlugView* view = makeView();
  view->setFrame(&frame);
  ASSERT_EQ(view->attached(parent, kPlatformTypeX11EmbedWindowID), kResultOk);
  ASSERT_EQ(display.windows().size(), 1u);
  CObject* root = editorOf(view)->getInterfaceRoot();
  // The window closes as any window does: asked, confirmed, performed.
  display.destroyHostWindow(0x2a00001);
  EXPECT_TRUE(display.windows().empty());
  plat::CMainLoop::instance().runPending();
  EXPECT_EQ(root->findObject(CString("ui.main-window")), nullptr) << "released through the bridge";
  EXPECT_EQ(view->removed(), kResultOk);
  view->setFrame(nullptr);
  EXPECT_EQ(view->release(), 0u);
  display.reset();
}

TEST_F(ProductEditorViewTest, KeysReachTheInterfaceOnlyWhileOneOfItsWindowsHoldsTheFocus) {
  CInterfaceDataOverride data(interfaceDataSet(true));
  IPlugView* view = makeView();
  // Before attached, and attached without the focus: the host keeps the key.
  EXPECT_EQ(view->onKeyDown('a', 0, 0), kResultFalse);
  view->setFrame(&frame);
  ASSERT_EQ(view->attached(parent, kPlatformTypeX11EmbedWindowID), kResultOk);
  EXPECT_EQ(view->onKeyDown('a', 0, 0), kResultFalse);
  EXPECT_EQ(view->onKeyUp('a', 0, 0), kResultFalse);

  // A window of another tree holds it: still not ours.
  CObject* stranger = CObject::create();
  stranger->initRoot(nullptr);
  CKeyFocus::instance().setWindow(stranger);
  EXPECT_EQ(view->onKeyDown('a', 0, 0), kResultFalse);

  CKeyFocus::instance().setWindow(editorOf(view)->getWindowRenderer());
  EXPECT_EQ(view->onKeyDown('a', 0, 0), kResultTrue);
  EXPECT_EQ(view->onKeyUp('a', 0, 0), kResultTrue);
  // The tree goes, and with it the focus.
  EXPECT_EQ(view->removed(), kResultOk);
  EXPECT_EQ(CKeyFocus::instance().getWindow(), nullptr);
  EXPECT_EQ(view->onKeyDown('a', 0, 0), kResultFalse);
  stranger->destroy();
  view->setFrame(nullptr);
  EXPECT_EQ(view->release(), 0u);
}

TEST_F(ProductEditorViewTest, HostKeysBecomeTheInterfacesKeyCodes) {
  struct Case {
    char16 key;
    int16 virtualKey;
    int32_t code;
  };
  // The SDK's virtual keys: back 1, tab 2, return 4, escape 6, end 9,
  // home 10, left 11, up 12, right 13, down 14, page up 15, page down 16,
  // enter 19, delete 22.
  for (const Case& c : {Case{0, 4, 0xE006}, Case{0, 19, 0xE006}, Case{0, 6, 0xE001}, Case{0, 1, 0xE004},
                        Case{0, 22, 0xE003}, Case{0, 2, 0xE005}, Case{0, 10, 0xE007}, Case{0, 9, 0xE008},
                        Case{0, 15, 0xE009}, Case{0, 16, 0xE00A}, Case{0, 11, 0xE00B}, Case{0, 13, 0xE00C},
                        Case{0, 12, 0xE00D}, Case{0, 14, 0xE00E}, Case{'a', 0, 97}, Case{'A', 0, 65},
                        Case{0x20AC, 0, 0x20AC}, Case{0xD800, 0, 0}, Case{0, 0, 0}, Case{'x', 7, 'x'}})
    EXPECT_EQ(CAudioWrapperVST3Editor::keyCodeOf(c.key, c.virtualKey), c.code) << int(c.key) << " " << c.virtualKey;
}

TEST_F(ProductEditorViewTest, HostKeysReachTheFocusViewThroughTheWindowsKeyTable) {
  ASSERT_TRUE(test::registerJournalViews());
  CInterfaceDataOverride data(interfaceDataSet(true));
  IPlugView* view = makeView();
  view->setFrame(&frame);
  ASSERT_EQ(view->attached(parent, kPlatformTypeX11EmbedWindowID), kResultOk);
  CObject* root = editorOf(view)->getInterfaceRoot();
  CObject* made = nullptr;
  ASSERT_EQ(test::errorLines(root->findObject(CString("ui.main-window"))
                                 ->addChild(made, CString("test:recording-view"), CString("keys"), false)),
            std::vector<std::string>{});
  ASSERT_EQ(test::errorLines(test::CViewTestTree::initChild(made, {{"is-focusable", "true"}})), std::vector<std::string>{});
  auto* keys = dynamic_cast<test::CJournalView*>(made);
  auto* shared = dynamic_cast<CWindowSharedData*>(root->findObject(CString("ui.window-shared-data")));
  ASSERT_NE(keys, nullptr);
  ASSERT_NE(shared, nullptr);
  ASSERT_EQ(test::errorLines(shared->setKeyFocus(keys, false)), std::vector<std::string>{});
  keys->lines.clear();

  // The SDK's modifiers: shift 1, alternate 2, command 4, control 8.
  struct Case {
    char16 key;
    int16 virtualKey;
    int16 modifiers;
    const char* delivered;  // null: nothing
  };
  const Case cases[] = {
      {'a', 0, 0, "key-press is-alt=0 is-ctrl=0 is-shift=0 keycode=97"},
      {'c', 0, 4, "key-press is-alt=0 is-ctrl=1 is-shift=0 keycode=57366"},
      {'z', 0, 8, "key-press is-alt=0 is-ctrl=1 is-shift=0 keycode=57368"},
      {'Z', 0, 4 | 1, "key-press is-alt=0 is-ctrl=1 is-shift=1 keycode=57369"},
      {'q', 0, 4, nullptr},
      {0, 11, 1, "key-press is-alt=0 is-ctrl=0 is-shift=1 keycode=57355"},
      {'x', 0, 2, "key-press is-alt=1 is-ctrl=0 is-shift=0 keycode=120"},
      {0, 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    keys->lines.clear();
    EXPECT_EQ(view->onKeyDown(c.key, c.virtualKey, c.modifiers), kResultTrue) << int(c.key);
    EXPECT_EQ(keys->lines, c.delivered != nullptr ? std::vector<std::string>{c.delivered} : std::vector<std::string>{})
        << int(c.key) << " " << c.modifiers;
  }
  keys->lines.clear();
  EXPECT_EQ(view->onKeyUp('a', 0, 0), kResultTrue);
  EXPECT_EQ(keys->lines, std::vector<std::string>{}) << "releases send nothing";
  EXPECT_EQ(view->removed(), kResultOk);
  view->setFrame(nullptr);
  EXPECT_EQ(view->release(), 0u);
}

TEST_F(ProductEditorViewTest, WheelBeforeAttachedIsAcceptedAndDoesNothing) {
  IPlugView* view = makeView();
  capture.take();
  EXPECT_EQ(view->onWheel(1.0f), kResultTrue);
  EXPECT_EQ(view->onWheel(-1.0f), kResultTrue);
  EXPECT_EQ(editorOf(view)->getInterfaceRoot(), nullptr);
  EXPECT_EQ(capture.take(), std::vector<std::string>{});
  EXPECT_EQ(view->release(), 0u);
}

TEST_F(ProductEditorViewTest, ThePointerAndTheHostsWheelOverTheProductsEditorLogNothing) {
  // The product's own interface data set.
  plat::CHeadlessDisplay& display = plat::CHeadlessDisplay::instance();
  display.reset();
  IPlugView* view = makeView();
  view->setFrame(&frame);
  ASSERT_EQ(view->attached(parent, kPlatformTypeX11EmbedWindowID), kResultOk);
  ASSERT_EQ(display.windows().size(), 1u);
  plat::CNativeWindowHeadless* window = display.windows()[0];
  capture.take();
  // Across the title bar and the panels, out again, and a click on empty
  // ground.
  for (int step = 0; step <= 40; ++step) {
    plat::CMouseInput move;
    move.kind = plat::CMouseInput::EKind::Move;
    move.x = 5.0 + step * 19.5;
    move.y = 5.0 + step * 11.5;
    window->injectMouse(move);
  }
  plat::CMouseInput exit;
  exit.kind = plat::CMouseInput::EKind::Exit;
  window->injectMouse(exit);
  EXPECT_EQ(view->onWheel(-2.0f), kResultTrue);
  EXPECT_EQ(view->onWheel(0.0f), kResultTrue);
  EXPECT_EQ(capture.take(), std::vector<std::string>{});
  EXPECT_EQ(view->removed(), kResultOk);
  view->setFrame(nullptr);
  EXPECT_EQ(view->release(), 0u);
  display.reset();
}

uint64_t gNowNs = 0;
uint64_t virtualNow() { return gNowNs; }

// Keeps the virtual time of every tick it hears.
class CTickTimes : public CObject {
public:
  static CObject* create() { return new CTickTimes(); }
  static void registerEvents(CClassInfo* info) {
    CObject::registerEvents(info);
    ORV_BIND_EVENT(info, "on-tick", CTickTimes, onTick);
  }
  CError* onTick() {
    times.push_back(gNowNs / 1000000);
    return nullptr;
  }
  std::vector<uint64_t> times;
};

// The product's main window on the host's loop at 40 frames per second:
// its interval timer of 0.3 s ticks on the renderer's own "render", which
// comes only once the window painted, every 12 render steps.
TEST_F(ProductEditorViewTest, TheRenderTimerOfTheOpenWindowDrivesItsIntervalTimers) {
  static const CreatorTable rows[] = {
      {"test:tick-times", &CTickTimes::create, &CTickTimes::registerEvents},
      {nullptr, nullptr, nullptr},
  };
  ASSERT_EQ(CObject::registerCreators(rows), nullptr);
  plat::CHeadlessDisplay& display = plat::CHeadlessDisplay::instance();
  display.reset();
  gNowNs = 1000000000;
  CIntervalTimer::setClock(&virtualNow);
  IPlugView* view = makeView();
  view->setFrame(&frame);
  ASSERT_EQ(view->attached(parent, kPlatformTypeX11EmbedWindowID), kResultOk);
  CObject* root = editorOf(view)->getInterfaceRoot();
  // Under the interface's event bridge, as the views are.
  CObject* ui = root->findObject(CString("ui"));
  ASSERT_NE(ui, nullptr);
  CObject* made = nullptr;
  ASSERT_EQ(ui->addChild(made, CString("test:tick-times"), CString("times"), false), nullptr);
  auto* times = dynamic_cast<CTickTimes*>(made);
  ASSERT_NE(times, nullptr);
  ASSERT_EQ(test::errorLines(test::CViewTestTree::initChild(times, {})), std::vector<std::string>{});
  CObject* timer = root->findObject(CString("ui.main-window.window-renderer.update-actual-pos-timer"));
  ASSERT_NE(timer, nullptr);
  times->listenObject(timer->getFullName(), CString("tick"), CString("on-tick"));
  const auto run = [&](uint64_t ms) {
    for (uint64_t t = 0; t < ms; t += 25) {
      gNowNs += 25000000;
      runLoop.advance(25);
    }
  };
  run(500);
  EXPECT_TRUE(times->times.empty()) << "no render before the first paint";
  ASSERT_EQ(display.windows().size(), 1u);
  display.windows()[0]->injectExpose(plat::CDisplay::CFrame{0, 0, 800, 480});
  ASSERT_GT(editorOf(view)->getWindowRenderer()->getPaintCount(), 0);
  run(1000);
  CIntervalTimer::setClock(nullptr);
  EXPECT_GE(times->times.size(), 3u);
  for (size_t i = 1; i < times->times.size(); ++i)
    EXPECT_EQ(times->times[i] - times->times[i - 1], 300u) << i;
  EXPECT_EQ(view->removed(), kResultOk);
  view->setFrame(nullptr);
  EXPECT_EQ(view->release(), 0u);
  display.reset();
}

TEST_F(ProductEditorViewTest, TheFrameMayGoBeforeOrAfterRemoved) {
  CInterfaceDataOverride data(interfaceDataSet(true));
  for (bool frameFirst : {true, false}) {
    SCOPED_TRACE(frameFirst ? "frame dropped first" : "removed first");
    IPlugView* view = makeView();
    view->setFrame(&frame);
    ASSERT_EQ(view->attached(parent, kPlatformTypeX11EmbedWindowID), kResultOk);
    if (frameFirst)
      view->setFrame(nullptr);
    EXPECT_EQ(view->removed(), kResultOk);
    EXPECT_TRUE(runLoop.timers.empty());
    EXPECT_TRUE(runLoop.events.empty());
    EXPECT_EQ(runLoop.refs, 0);
    if (!frameFirst)
      view->setFrame(nullptr);
    EXPECT_EQ(view->release(), 0u);
  }
  // A view released while attached removes itself first.
  IPlugView* view = makeView();
  view->setFrame(&frame);
  ASSERT_EQ(view->attached(parent, kPlatformTypeX11EmbedWindowID), kResultOk);
  EXPECT_EQ(view->release(), 0u);
  EXPECT_TRUE(runLoop.timers.empty());
  EXPECT_EQ(runLoop.refs, 0);
}

int gTurns = 0;
void countTurn(void*, int64_t) {
  ++gTurns;
}

TEST_F(ProductEditorViewTest, WhileAttachedTheHostsLoopRunsTheTurnsTheAudioSideAsksFor) {
  CInterfaceDataOverride data(interfaceDataSet(true));
  plat::CMainLoop& loop = plat::CMainLoop::instance();
  loop.addTurnHandler(&countTurn, nullptr);
  gTurns = 0;
  IPlugView* view = makeView();
  view->setFrame(&frame);
  ASSERT_EQ(view->attached(parent, kPlatformTypeX11EmbedWindowID), kResultOk);
  // A request (as the audio thread makes it) is taken up by the host's
  // timers without any host call into the plug-in.
  runLoop.advance(100);
  gTurns = 0;
  loop.raisePending();
  runLoop.advance(CAudioWrapperVST3Editor::kTurnIntervalMs);
  EXPECT_GE(gTurns, 1);
  EXPECT_FALSE(loop.isPendingRaised());
  EXPECT_EQ(view->removed(), kResultOk);
  // Removed, the request waits for the host's next call.
  gTurns = 0;
  loop.raisePending();
  runLoop.advance(100);
  EXPECT_EQ(gTurns, 0);
  EXPECT_TRUE(loop.isPendingRaised());
  loop.removeTurnHandler(&countTurn, nullptr);
  view->setFrame(nullptr);
  EXPECT_EQ(view->release(), 0u);
}

TEST_F(ProductEditorViewTest, TwentyRoundsLeaveNothingBehind) {
  CInterfaceDataOverride data(interfaceDataSet(true));
  const int32_t timersBefore = plat::CMainLoop::instance().timerCount();
  for (int round = 0; round < 20; ++round) {
    IPlugView* view = controller->createView("editor");
    ASSERT_NE(view, nullptr);
    view->setFrame(&frame);
    ASSERT_EQ(view->attached(parent, kPlatformTypeX11EmbedWindowID), kResultOk) << round;
    EXPECT_FALSE(runLoop.timers.empty());
    // Hosts run their loop meanwhile; our timers tick on it.
    runLoop.advance(100);
    EXPECT_EQ(view->removed(), kResultOk);
    view->setFrame(nullptr);
    ASSERT_EQ(view->release(), 0u) << round;
    ASSERT_TRUE(runLoop.timers.empty()) << round;
    ASSERT_TRUE(runLoop.events.empty()) << round;
    ASSERT_EQ(runLoop.refs, 0) << round;
  }
  EXPECT_EQ(plat::CMainLoop::instance().timerCount(), timersBefore);
}

} // namespace
} // namespace orv
