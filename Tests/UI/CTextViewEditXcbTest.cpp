// Editing a field of the editor's main window under a private Xvfb, with
// XTest input and the window's pixels read back against the headless render
// of the same tree: a double click opens the edit box with the whole text
// selected, typed keys replace it and Return brings it back to the field; a
// paste takes the text another X client owns, and the X focus goes back to
// the host's window at the blur.
//
// The double click reaches the field's "mouse-press"; the field starts its
// edit there, as a field that edits by double click does.

#include <poll.h>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CreatorTable.h"
#include "Other/CLinearBitmap.h"
#include "Platform/CClock.h"
#include "Platform/CDisplay.h"
#include "Platform/CMainLoop.h"
#include "Platform/CNativeWindowXcb.h"
#include "Platform/CPixelRows.h"
#include "Platform/CXcbDisplay.h"
#include "Support/CFillProbeView.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "Support/CWindowTestTree.h"
#include "Support/CXTest.h"
#include "Support/CXvfb.h"
#include "UI/AttrReaders.h"
#include "UI/CHeadlessRender.h"
#include "UI/CTextView.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"
#include "UI/IHostWindow.h"
#include "UI/Resources/CFontObject.h"
#include "UI/TextTestSupport.h"

namespace orv {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("texteditxcb"));

using Strings = std::vector<std::string>;
using test::errorLines;
using test::str;

// The "editbox-text-changed" events the field's edit box sends.
Strings& heard() {
  static Strings lines;
  return lines;
}

// Hears an edit box's text.
class CEar : public CObject {
public:
  static CObject* create() { return new CEar(); }
  static void registerEvents(CClassInfo* info) {
    CObject::registerEvents(info);
    info->events.addData("heard-box", [](CObject*, CAttrMap& data) -> CError* {
      std::string line = "editbox-text-changed";
      for (const char* key : {"text", "is-cancelled"}) {
        CString text;
        data.getText(key, text);
        line += std::string(" ") + key + "=" + str(text);
      }
      heard().push_back(line);
      return nullptr;
    });
  }
};

// A field that edits by double click.
class CField : public CTextView {
public:
  static CObject* create() { return new CField(); }
  CError* onMousePress(CAttrMap& data) override {
    presses.push_back(readEventBool(data, "is-double-click"));
    if (CError* err = CTextView::onMousePress(data))
      return err;
    if (readEventBool(data, "is-double-click") && (isEditBoxOnDblClick || isEditBoxOnSingleClick))
      return startParagraphEdit(0, true);
    return nullptr;
  }
  std::vector<bool> presses;
};

class CHost final : public IHostWindow {
public:
  uint64_t getHostWindowId() const noexcept override { return id; }
  bool requestHostResize(int32_t, int32_t) override { return true; }
  uint64_t id = 0;
};

xcb_atom_t atomOf(xcb_connection_t* c, const char* name) {
  xcb_intern_atom_reply_t* reply =
      xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr);
  const xcb_atom_t found = reply != nullptr ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
  std::free(reply);
  return found;
}

// Another client's CLIPBOARD in UTF-8, answered on a thread of its own.
class COtherOwner {
public:
  COtherOwner(xcb_connection_t* c, xcb_window_t root, std::string text) : mConnection(c), mText(std::move(text)) {
    mUtf8 = atomOf(c, "UTF8_STRING");
    mWindow = xcb_generate_id(c);
    xcb_create_window(c, 0, mWindow, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, 0,
                      nullptr);
    xcb_set_selection_owner(c, mWindow, atomOf(c, "CLIPBOARD"), XCB_CURRENT_TIME);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    mThread = std::thread([this] { run(); });
  }
  ~COtherOwner() {
    mStop = true;
    mThread.join();
    xcb_destroy_window(mConnection, mWindow);
    xcb_flush(mConnection);
  }
  std::atomic<int> requests{0};

private:
  void run() {
    while (!mStop) {
      pollfd p{xcb_get_file_descriptor(mConnection), POLLIN, 0};
      ::poll(&p, 1, 20);
      while (xcb_generic_event_t* event = xcb_poll_for_event(mConnection)) {
        if ((event->response_type & 0x7F) == XCB_SELECTION_REQUEST)
          answer(*reinterpret_cast<xcb_selection_request_event_t*>(event));
        std::free(event);
      }
    }
  }
  void answer(const xcb_selection_request_event_t& r) {
    ++requests;
    const bool given = r.target == mUtf8;
    if (given)
      xcb_change_property(mConnection, XCB_PROP_MODE_REPLACE, r.requestor, r.property, r.target, 8,
                          uint32_t(mText.size()), mText.data());
    xcb_selection_notify_event_t n{};
    n.response_type = XCB_SELECTION_NOTIFY;
    n.time = r.time;
    n.requestor = r.requestor;
    n.selection = r.selection;
    n.target = r.target;
    n.property = given ? r.property : xcb_atom_t(XCB_NONE);
    xcb_send_event(mConnection, 0, r.requestor, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&n));
    xcb_flush(mConnection);
  }

  xcb_connection_t* mConnection;
  std::string mText;
  xcb_atom_t mUtf8 = 0;
  xcb_window_t mWindow = 0;
  std::atomic<bool> mStop{false};
  std::thread mThread;
};

class CTextViewEditXcbTest : public test::CViewTestFixture {
protected:
  static void SetUpTestSuite() {
    std::string error;
    server = new test::CXvfb();
    ASSERT_TRUE(server->start(error)) << error;
  }
  static void TearDownTestSuite() {
    plat::CXcbDisplay::instance().close();
    delete server;
    server = nullptr;
  }
  void SetUp() override {
    ASSERT_NE(server, nullptr);
    test::CViewTestFixture::SetUp();
    test::registerWindowRenderer();
    static const CreatorTable rows[] = {
        {"test:field", &CField::create, &CTextView::registerEvents},
        {"test:ear", &CEar::create, &CEar::registerEvents},
        {nullptr, nullptr, nullptr},
    };
    ASSERT_EQ(CObject::registerCreators(rows), nullptr);
    ASSERT_EQ(CObject::registerCreators(test::kFillProbeRows), nullptr);
    std::string error;
    ASSERT_TRUE(xtest.open(error)) << error;
    c = xtest.connection();
    const std::string resources = "Xft.dpi:\t96\n";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xtest.root(), XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                        uint32_t(resources.size()), resources.data());
    ASSERT_TRUE(xtest.sync());
    display.close();
    plat::CDisplay::setCurrent(&display);
    heard().clear();
  }
  void TearDown() override {
    tree.reset();
    plat::CDisplay::setCurrent(nullptr);
    display.close();
    if (hostWindow.id != 0)
      xcb_destroy_window(c, xcb_window_t(hostWindow.id));
    xtest.sync();
    xtest.close();
    plat::CMainLoop::instance().reset();
    test::CViewTestFixture::TearDown();
  }

  // The host's mapped top-level at (100, 50); in it the editor's main window
  // (200 x 100) with the field "ui.main.field" (80 x 20 at 10, 10) reading
  // "4.5", white text on black.
  void openEditor() {
    hostWindow.id = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, xcb_window_t(hostWindow.id), xtest.root(), 100, 50, 400, 300, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(c, xcb_window_t(hostWindow.id));
    ASSERT_TRUE(xtest.sync());
    tree = std::make_unique<test::CWindowTestTree>();
    ASSERT_EQ(tree->root->setAttrPtr(CString("ParentWindow"), static_cast<IHostWindow*>(&hostWindow), false),
              nullptr);
    CObject* made = nullptr;
    ASSERT_EQ(errorLines(tree->shared->addChild(made, CString("font"), CString("font"), false)), Strings{});
    auto* font = dynamic_cast<CFontObject*>(made);
    ASSERT_NE(font, nullptr);
    for (int s = 0; s < CFontObject::kStyleCount; ++s)
      font->style[s] = test::makeTextFont(test::kTextAdvance[s]);
    auto& b = tree->b;
    const std::string readout = b.child(
        "ui:textview", "readout",
        b.element({{"font-name", "shared::font"},
                   {"text-color", "Text"},
                   {"is-focusable", "true"},
                   {"is-accept-enter", "true"},
                   {"placement", "{/^ readout-placement}"},
                   {"placement-match", "{/^ readout-placement-match}"},
                   {"title", "{/^ title}"},
                   {"paragraph-index", "{/^ paragraph-index}"},
                   {"temp-editbox-owner", "{/^ temp-editbox-owner}"},
                   {"text-alignment", "{/^ text-alignment}"}}));
    const std::string box = b.templ("test:editbox", "ui:view", b.element({}, {readout}));
    const std::string palette =
        b.child("ui:dynamic-palette", "palette",
                b.element({}, {b.child("ui:dynamic-color", "Text",
                                       b.element({{"tone", "ffffff"}, {"contrast", "0.5"}, {"opacity", "1.0"}}))}));
    const std::string field =
        b.child("test:field", "field",
                b.element({{"placement", "overlay"}, {"outer-border", "L10 T10"}, {"width", "80"}, {"height", "20"},
                           {"font-name", "shared::font"}, {"text-color", "Text"}, {"title", "4.5"},
                           {"text-alignment", "left"}, {"is-focusable", "true"}, {"is-editbox-on-dblclick", "true"},
                           {"editbox-popup-tag", "test:editbox"}, {"editbox-placement", "match"},
                           {"editbox-readout-placement", "full"}, {"is-editbox-full", "true"},
                           {"editbox-text-alignment", "inherit"}}));
    // The window's views paint over what was there: a black ground under all.
    const std::string ground =
        b.child("test:fill-probe", "ground", b.element({{"test-rgb", "000000"}, {"placement", "full"}}));
    ASSERT_EQ(tree->load({palette, box, b.child("test:ear", "ear", b.element({})),
                          tree->window("main", {{"width", "200"}, {"height", "100"}}, {{"is-main-window", "true"}},
                                       nullptr, {ground, field})}),
              Strings{});
    root = tree->view("ui.main");
    window = tree->renderer("ui.main");
    ASSERT_NE(window, nullptr);
    native = dynamic_cast<plat::CNativeWindowXcb*>(window->getNativeWindow());
    ASSERT_NE(native, nullptr);
    this->field = dynamic_cast<CField*>(tree->find("ui.main.field"));
    ASSERT_NE(this->field, nullptr);
    ASSERT_TRUE(pollUntil([&] { return native->putCount() > 0; })) << "shown and painted";
  }
  void pump() {
    if (display.isConnected()) {
      xcb_connection_t* own = display.connection();
      std::free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr));
    }
    loop.pollWatches(0);
    loop.runPending();
  }
  bool pollUntil(const std::function<bool()>& done) {
    const uint64_t end = plat::CClock::systemNanos() + 5'000'000'000ull;
    while (!done()) {
      if (plat::CClock::systemNanos() >= end)
        return false;
      loop.pollWatches(20);
      loop.runPending();
    }
    return true;
  }
  // A render step: the layout, the dirty views painted and presented.
  void render() {
    EXPECT_EQ(errorLines(window->runEvent(CString("render-timer"))), Strings{});
    loop.runTurns();
    pump();
  }
  // The window's pixels as the server holds them, byte 3 cleared.
  std::vector<uint8_t> readBack() {
    display.afterReply();
    std::free(xcb_get_input_focus_reply(display.connection(), xcb_get_input_focus(display.connection()), nullptr));
    const int32_t w = native->pixelWidth(), h = native->pixelHeight();
    xcb_get_image_reply_t* image = xcb_get_image_reply(
        c, xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_window_t(native->nativeId()), 0, 0, uint16_t(w),
                         uint16_t(h), ~0u),
        nullptr);
    std::vector<uint8_t> out;
    if (image == nullptr)
      return out;
    const uint8_t* data = xcb_get_image_data(image);
    out.assign(data, data + xcb_get_image_data_length(image));
    std::free(image);
    for (size_t i = 3; i < out.size(); i += 4)
      out[i] = 0;
    return out;
  }
  // The headless render of the tree in the visual's order (B, G, R, X).
  std::vector<uint8_t> headless() {
    CLinearBitmap picture;
    EXPECT_EQ(errorLines(CHeadlessRender::render(root, picture, 0, 0)), Strings{});
    std::vector<uint8_t> rgbx(size_t(picture.width) * picture.height * 4);
    for (int32_t y = 0; y < picture.height; ++y)
      for (int32_t x = 0; x < picture.width; ++x) {
        std::memcpy(&rgbx[(size_t(y) * picture.width + x) * 4], picture.pixel(x, y), 3);
        rgbx[(size_t(y) * picture.width + x) * 4 + 3] = 0;
      }
    std::vector<uint8_t> out(rgbx.size());
    plat::CPixelRows::swizzle(rgbx.data(), out.data(), int32_t(rgbx.size() / 4), false, false);
    return out;
  }
  // Renders until the window shows the headless picture; false when it
  // never does.
  bool showsHeadlessPicture() {
    const std::vector<uint8_t> expected = headless();
    return pollUntil([&] {
      render();
      return readBack() == expected;
    });
  }
  // R, G, B of a window pixel as the server holds it.
  std::vector<int> pixelAt(int32_t x, int32_t y) {
    const std::vector<uint8_t> all = readBack();
    const size_t at = (size_t(y) * native->pixelWidth() + x) * 4;
    return {all[at + 2], all[at + 1], all[at]};
  }
  xcb_window_t xFocus() {
    xcb_get_input_focus_reply_t* reply = xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr);
    const xcb_window_t focus = reply != nullptr ? reply->focus : 0;
    std::free(reply);
    return focus;
  }
  bool typeKey(uint32_t keysym) {
    return xtest.keysym(keysym, true) && xtest.keysym(keysym, false);
  }
  std::string fieldText() const { return str(field->getWrapper()->getParagraph(0).displayText); }

  static test::CXvfb* server;
  plat::CMainLoop& loop = plat::CMainLoop::instance();
  plat::CXcbDisplay& display = plat::CXcbDisplay::instance();
  test::CXTest xtest;
  xcb_connection_t* c = nullptr;
  CHost hostWindow;
  std::unique_ptr<test::CWindowTestTree> tree;
  CView* root = nullptr;
  CWindowRenderer* window = nullptr;
  plat::CNativeWindowXcb* native = nullptr;
  CField* field = nullptr;
};

test::CXvfb* CTextViewEditXcbTest::server = nullptr;

TEST_F(CTextViewEditXcbTest, ADoubleClickEditsTheFieldInItsBoxAndReturnBringsTheTextBack) {
  openEditor();
  ASSERT_TRUE(showsHeadlessPicture());
  // The field at (10, 10) of the window, the window at (100, 50) of the
  // screen.
  // On the text's line: a double click elsewhere is a single click.
  ASSERT_TRUE(xtest.motion(100 + 50, 50 + 15));
  for (int i = 0; i < 2; ++i) {
    ASSERT_TRUE(xtest.button(1, true));
    ASSERT_TRUE(xtest.button(1, false));
  }
  ASSERT_TRUE(pollUntil([&] { return field->presses.size() == 2; }));
  EXPECT_EQ(field->presses, (std::vector<bool>{false, true})) << "the second press is the double click";
  ASSERT_TRUE(pollUntil([&] {
    render();
    return !field->getEditBoxName().isEmpty();
  })) << "the box opens at the next layout update";
  auto* readout = dynamic_cast<CTextView*>(tree->find(str(field->getEditBoxName() + ".readout").c_str()));
  ASSERT_NE(readout, nullptr);
  tree->find("ui.ear")->listenObject(readout->getFullName(), CString("editbox-text-changed"), CString("heard-box"));
  EXPECT_EQ(tree->sharedData()->getKeyFocusView(), readout);
  EXPECT_EQ(xFocus(), xcb_window_t(native->nativeId())) << "the editor's window takes the X focus";
  ASSERT_TRUE(showsHeadlessPicture());
  // The whole text selected: the selection inverts the black under it.
  const CTextWrapper::CRect& selection = readout->getWrapper()->getSelectionRect(0);
  ASSERT_GT(selection.width, 2.0);
  const CViewRect& at = readout->getArea().getRect();
  EXPECT_EQ(pixelAt(int32_t(at.x + selection.x + 1), int32_t(at.y + selection.y + 1)),
            (std::vector<int>{255, 255, 64}));

  for (const uint32_t key : {uint32_t('1'), uint32_t('2'), uint32_t('3')})
    ASSERT_TRUE(typeKey(key));
  ASSERT_TRUE(pollUntil([&] { return str(readout->getWrapper()->getParagraph(0).displayText) == "123"; }));
  ASSERT_TRUE(typeKey(0xFF0D)) << "Return";
  ASSERT_TRUE(pollUntil([&] { return !heard().empty(); }));
  EXPECT_EQ(heard(), Strings{"editbox-text-changed text=123 is-cancelled=0"});
  EXPECT_EQ(fieldText(), "123");
  ASSERT_TRUE(pollUntil([&] { return tree->find("ui.main.field.temp-editbox") == nullptr; })) << "the box goes";
  ASSERT_TRUE(showsHeadlessPicture()) << "the field shows 123";
}

TEST_F(CTextViewEditXcbTest, PasteTakesAnotherClientsTextAndTheBlurGivesTheXFocusBack) {
  openEditor();
  test::CXTest other;
  std::string error;
  ASSERT_TRUE(other.open(error)) << error;
  COtherOwner owner(other.connection(), other.root(), "from elsewhere");
  ASSERT_EQ(errorLines(tree->sharedData()->setKeyFocus(field, false)), Strings{});
  pump();
  EXPECT_EQ(xFocus(), xcb_window_t(native->nativeId()));
  ASSERT_EQ(errorLines(field->runEvent(CString("paste"))), Strings{});
  EXPECT_GE(owner.requests.load(), 1);
  EXPECT_EQ(fieldText(), "from elsewhere");
  ASSERT_TRUE(showsHeadlessPicture());
  ASSERT_EQ(errorLines(tree->sharedData()->setKeyFocus(nullptr, false)), Strings{});
  pump();
  EXPECT_FALSE(field->isFocused());
  EXPECT_EQ(xFocus(), xcb_window_t(hostWindow.id)) << "the host's window has the X focus again";
}

} // namespace
} // namespace orv
