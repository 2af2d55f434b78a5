// Text views end to end on a private Xvfb, the main window embedded in a
// host window of the test's own connection, input from XTest: a list of 30
// preset-like rows in a frame of 200 pixels, whose selection and hover (by
// the pointer) show in the window's pixels as in the headless render of
// the same tree, with only the rows of the frame cached; and a popup
// list, opened by a click on its opener as an override-redirect window,
// whose item's click sends the opener "popup-result" and unmaps the popup.

#include <gtest/gtest.h>
#include <time.h>
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Core/CAppData.h"
#include "Core/CAppDataLocal.h"
#include "Core/CAttrMap.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CStringArray.h"
#include "Core/CreatorTable.h"
#include "Other/CLinearBitmap.h"
#include "Platform/CMainLoop.h"
#include "Platform/CNativeWindowXcb.h"
#include "Platform/CXcbDisplay.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "Support/CWindowTestTree.h"
#include "Support/CXTest.h"
#include "Support/CXvfb.h"
#include "UI/AttrReaders.h"
#include "UI/CDynamicColor.h"
#include "UI/CDynamicPalette.h"
#include "UI/CHeadlessRender.h"
#include "UI/CTextView.h"
#include "UI/CValueList.h"
#include "UI/CWindowOpener.h"
#include "UI/CViewAreaGraph.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"
#include "UI/Controls/CScrollerBar.h"
#include "UI/IHostWindow.h"
#include "UI/TextTestSupport.h"

namespace orv {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("textviewx"));

using Strings = std::vector<std::string>;
using Attrs = test::CDataSetBuilder::Attrs;
using test::errorLines;
using test::str;

int64_t nowMs() {
  timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return int64_t(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

class CHost final : public IHostWindow {
public:
  uint64_t getHostWindowId() const noexcept override { return id; }
  bool requestHostResize(int32_t, int32_t) override { return true; }
  uint64_t id = 0;
};

// Shows the tops of the lines it cached.
class CCachingText : public CTextView {
public:
  static CObject* create() { return new CCachingText(); }
  std::vector<double> cachedTops() const {
    std::vector<double> out;
    for (const CTextLineDraw* r : lineDraws)
      out.push_back(r->top);
    return out;
  }
};

// Opens the popup list at a press; keeps the results that come back.
class CPopupOpener : public CView {
public:
  static CObject* create() { return new CPopupOpener(); }
  CError* onMousePress(CAttrMap& data) override {
    CAttrMap open;
    open.setFromString(CString("popup-tag"), CString("test:popup-list"));
    open.setFromString(CString("popup-text-source"), CString("ui.win.items"));
    if (CError* err = runEvent(CString("popup-toggle"), open))
      return err;
    return CView::onMousePress(data);
  }
  CError* onPopupResult(CAttrMap& data) override {
    CString text;
    data.getText("text", text);
    results.push_back(std::to_string(readEventInt(data, "index", -1)) + " " + str(text));
    return CView::onPopupResult(data);
  }
  Strings results;
};

const CreatorTable kRows[] = {
    {"test:caching-text", &CCachingText::create, &CTextView::registerEvents},
    {"test:popup-opener", &CPopupOpener::create, &CView::registerEvents},
    {"ui:window-opener", &CWindowOpener::create, &CWindowOpener::registerEvents},
    {nullptr, nullptr, nullptr},
};

// The list's look: rows 10 pixels high, 2 apart.
const Attrs kListLook{{"font-name", "ui.font"},        {"text-alignment", "left"},
                      {"text-alignment-v", "top"},     {"is-read-only", "1"},
                      {"is-paragraph-selectable", "1"}, {"is-paragraph-hoverable", "1"},
                      {"paragraph-spacing", "2"},      {"text-color", "/Text"},
                      {"paragraph-select-color", "/Sel"}, {"paragraph-select-text-color", "/SelText"},
                      {"paragraph-hover-color", "/Hover"}, {"text-source-single-value", "-1"}};

class CTextViewXTest : public test::CViewTestFixture {
protected:
  static constexpr int16_t kHostX = 30;
  static constexpr int16_t kHostY = 40;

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
    ASSERT_EQ(CObject::registerCreators(kRows), nullptr);
    ASSERT_EQ(CAppDataLocal::instance().save(CString(CDynamicPalette::kCacheName), CByteArray(), nullptr,
                                             CAppData::kDataBlockId),
              nullptr);
    display.close();
    std::string error;
    ASSERT_TRUE(xtest.open(error)) << error;
    c = xtest.connection();
    const std::string resources = "Xft.dpi:\t96\n";
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, xtest.root(), XCB_ATOM_RESOURCE_MANAGER, XCB_ATOM_STRING, 8,
                        uint32_t(resources.size()), resources.data());
    ASSERT_TRUE(xtest.sync());
    plat::CDisplay::setCurrent(&display);
  }
  void TearDown() override {
    tree.reset();
    plat::CDisplay::setCurrent(nullptr);
    display.close();
    if (host.id != 0)
      xcb_destroy_window(c, xcb_window_t(host.id));
    xtest.sync();
    xtest.close();
    plat::CMainLoop::instance().reset();
    test::CViewTestFixture::TearDown();
  }

  // The host's top-level at (kHostX, kHostY) and in it the main window of
  // 200 x 250 units with the views given, the palette's colours, the font
  // "ui.font" and the run-time template of the popup list.
  void open(const std::vector<std::string>& views) {
    const xcb_window_t id = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, id, xtest.root(), kHostX, kHostY, 400, 300, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, 0, nullptr);
    xcb_map_window(c, id);
    ASSERT_TRUE(xtest.sync());
    host.id = id;
    tree.emplace();
    ASSERT_EQ(tree->root->setAttrPtr(CString("ParentWindow"), static_cast<IHostWindow*>(&host), false), nullptr);
    auto& b = tree->b;
    std::vector<std::string> colors;
    for (const auto& [name, tone] : std::vector<std::pair<std::string, std::string>>{
             {"Text", "d0d4d8"}, {"Sel", "305878"}, {"SelText", "f8f0e0"}, {"Hover", "484c50"}})
      colors.push_back(b.child("ui:dynamic-color", name, b.element({{"tone", tone}})));
    Attrs list(kListLook);
    list.insert(list.end(), {{"text-source", "{popup-text-source}"}, {"result-target", "{/^ full-name}"},
                             {"result-target-redirect-attr", "opener"}, {"is-right-click-selects", "true"},
                             {"placement", "top"}, {"width", "80"}, {"height", "compact"}});
    const std::string popup = b.templ(
        "test:popup-list", "ui:view",
        b.element({{"is-root-view", "true"}, {"is-popup-window", "true"}, {"width", "80"}, {"height", "36"},
                   {"window-alignment", "bottom"}},
                  {b.child("ui:window-renderer", "window-renderer",
                           b.element({{"timer-tag", "ui:update-timer"}, {"fps", "40"}}, tree->timers({"deactivate-timer"}))),
                   b.child("ui:textview", "list", b.element(list))}));
    ASSERT_EQ(tree->load({b.child("ui:dynamic-palette", "palette", b.element({}, colors)),
                          b.child("font", "font", b.element({})), popup,
                          tree->window("win", {{"width", "200"}, {"height", "250"}}, {{"is-main-window", "true"}},
                                       nullptr, views)},
                         {b.child("ui:window-closer", "window-closer", b.element({})),
                          b.child("ui:window-opener", "window-opener",
                                  b.element({{"timer-tag", "ui:update-timer"}, {"update-interval", "0.2"},
                                             {"wait-timeout", "5"}}))}),
              Strings{});
    auto* font = dynamic_cast<CFontObject*>(tree->find("ui.font"));
    ASSERT_NE(font, nullptr);
    for (int s = 0; s < CFontObject::kStyleCount; ++s)
      font->style[s] = test::makeTextFont(test::kTextAdvance[s]);
    win = tree->renderer("ui.win");
    ASSERT_NE(win, nullptr);
    ASSERT_TRUE(win->isWindowOpen());
    roundTrip();
  }
  // A child of the view at parent made after the load, as a data set makes it.
  template <class T = CView>
  T* add(const char* parent, const char* tag, const char* name, const Attrs& attrs) {
    CObject* made = nullptr;
    EXPECT_EQ(tree->find(parent)->addChild(made, CString(tag), CString(name), false), nullptr);
    EXPECT_EQ(errorLines(test::CViewTestTree::initChild(made, attrs)), Strings{});
    return dynamic_cast<T*>(made);
  }
  void layout() {
    CView* root = tree->view("ui.win");
    root->getAreaGraph()->queueChanged(&root->getArea());
    ASSERT_EQ(errorLines(root->updateLayout()), Strings{});
  }
  // The render tick and the paint at the end of the loop's turn.
  void renderTurn() {
    ASSERT_EQ(errorLines(win->runEvent(CString("render-timer"))), Strings{});
    plat::CMainLoop::instance().runTurns();
  }
  bool pollUntil(const std::function<bool()>& done) {
    const int64_t end = nowMs() + 5000;
    while (!done()) {
      if (nowMs() >= end)
        return false;
      plat::CMainLoop::instance().pollWatches(20);
      plat::CMainLoop::instance().runPending();
    }
    return true;
  }
  void roundTrip() {
    xcb_connection_t* own = display.connection();
    std::free(xcb_get_input_focus_reply(own, xcb_get_input_focus(own), nullptr));
  }
  // The window's pixels as the server holds them, as R, G, B rows.
  std::vector<uint8_t> windowPixels(int32_t width, int32_t height) {
    roundTrip();
    std::vector<uint8_t> out;
    auto* native = dynamic_cast<plat::CNativeWindowXcb*>(win->getNativeWindow());
    if (native == nullptr)
      return out;
    xcb_get_image_reply_t* image =
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, xcb_window_t(native->nativeId()), 0, 0,
                                          uint16_t(width), uint16_t(height), ~0u),
                            nullptr);
    if (image == nullptr)
      return out;
    const uint8_t* p = xcb_get_image_data(image);
    for (int32_t i = 0; i < width * height; ++i) {
      out.push_back(p[i * 4 + 2]);
      out.push_back(p[i * 4 + 1]);
      out.push_back(p[i * 4]);
    }
    std::free(image);
    return out;
  }
  // The headless render of the main window's tree, as R, G, B rows.
  std::vector<uint8_t> headlessPixels() {
    CLinearBitmap bitmap;
    EXPECT_EQ(errorLines(CHeadlessRender::render(tree->view("ui.win"), bitmap, 0, 0)), Strings{});
    std::vector<uint8_t> out;
    for (int32_t y = 0; y < bitmap.height; ++y)
      for (int32_t x = 0; x < bitmap.width; ++x)
        out.insert(out.end(), bitmap.pixel(x, y), bitmap.pixel(x, y) + 3);
    return out;
  }
  bool attributes(xcb_window_t id, xcb_get_window_attributes_reply_t& out) {
    xcb_get_window_attributes_reply_t* reply =
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, id), nullptr);
    if (reply == nullptr)
      return false;
    out = *reply;
    std::free(reply);
    return true;
  }
  // The palette colour's full entry as RRGGBB.
  std::string colour(const char* name) {
    auto* palette = dynamic_cast<CDynamicPalette*>(tree->find("ui.palette"));
    const uint8_t* p = palette != nullptr ? palette->lookup(CString(name))->ramp.entry(255) : nullptr;
    if (p == nullptr)
      return "no colour";
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", p[0], p[1], p[2]);
    return text;
  }
  static std::string rgb(const std::vector<uint8_t>& pixels, int32_t width, int32_t x, int32_t y) {
    const size_t at = (size_t(y) * width + x) * 3;
    char text[8];
    std::snprintf(text, sizeof text, "%02x%02x%02x", pixels[at], pixels[at + 1], pixels[at + 2]);
    return text;
  }

  static inline test::CXvfb* server = nullptr;
  plat::CXcbDisplay& display = plat::CXcbDisplay::instance();
  test::CXTest xtest;
  xcb_connection_t* c = nullptr;
  CHost host;
  std::optional<test::CWindowTestTree> tree;
  CWindowRenderer* win = nullptr;
};

TEST_F(CTextViewXTest, AListShowsItsSelectionAndHoverAsTheHeadlessRender) {
  // A frame 200 pixels high that scrolls the list of 30 rows (360 pixels).
  open({});
  ASSERT_FALSE(HasFatalFailure());
  auto* names = add<CValueList>("ui.win", "ui:value-list-manual", "names", {});
  ASSERT_NE(names, nullptr);
  CStringArray rows;
  static const char* const kWords[] = {"Warm", "Tape", "Echo", "Dark", "Room", "Slap"};
  for (int i = 0; i < 30; ++i)
    rows.add(CString((std::string(kWords[i % 6]) + " " + kWords[(i / 6) % 6] + " " + std::to_string(i)).c_str()));
  ASSERT_EQ(names->setValues(rows), nullptr);
  CView* frame = add("ui.win", "ui:view", "frame", {{"placement", "top"}, {"height", "200"}, {"is-scrollable", "1"}});
  ASSERT_NE(frame, nullptr);
  Attrs attrs(kListLook);
  attrs.insert(attrs.end(), {{"text-source", "ui.win.names"}, {"selected-paragraph", "3"}, {"placement", "top"}});
  auto* list = add<CCachingText>("ui.win.frame", "test:caching-text", "list", attrs);
  ASSERT_NE(list, nullptr);
  layout();
  ASSERT_EQ(list->getArea().getRect().height, 30 * 12.0 - 2) << "the list's full height";
  CTextWrapper* w = list->getWrapper();
  ASSERT_EQ(w->getSelectedRow(), 3);
  const double row3 = w->getParagraph(3).startY;

  // The pointer onto row 5 hovers it.
  const double row5 = w->getParagraph(5).startY;
  ASSERT_TRUE(xtest.motion(kHostX + 150, int16_t(kHostY + row5 + 4)));
  ASSERT_TRUE(pollUntil([&] { return w->getHoverRow() == 5; })) << "hover row " << w->getHoverRow();
  renderTurn();
  const std::vector<uint8_t> shown = windowPixels(200, 250);
  ASSERT_EQ(shown.size(), size_t(200 * 250 * 3));
  const std::vector<uint8_t> expected = headlessPixels();
  ASSERT_EQ(expected.size(), shown.size());
  EXPECT_TRUE(shown == expected) << "the window's pixels are the headless render's";
  // What the picture holds: the fills at their rows' start, right of the
  // text, and the selected row's glyphs in their own colour.
  EXPECT_EQ(rgb(shown, 200, 190, int32_t(row3)), colour("Sel")) << "selected-row fill";
  EXPECT_EQ(rgb(shown, 200, 190, int32_t(row5)), colour("Hover")) << "hover fill";
  EXPECT_EQ(rgb(shown, 200, 190, int32_t(row3) - 1), "000000") << "above the selected row";
  EXPECT_EQ(list->cachedTops().size(), size_t(17)) << "the rows reaching into the 200 pixels";

  // The frame scrolls its list by 15 pixels: the window shows the headless
  // picture of the scrolled tree, the fills and glyphs 15 pixels higher.
  ASSERT_EQ(errorLines(frame->setAttrDouble(CString("offset-y"), 15.0 / frame->getArea().contentHeight(), true)),
            Strings{});
  layout();
  ASSERT_NEAR(list->getArea().getRect().y, -15.0, 0.01);
  renderTurn();
  const std::vector<uint8_t> scrolled = windowPixels(200, 250);
  const std::vector<uint8_t> scrolledExpected = headlessPixels();
  ASSERT_EQ(scrolledExpected.size(), scrolled.size());
  int32_t firstDiff = -1;
  for (size_t i = 0; i < scrolled.size() && firstDiff < 0; ++i)
    if (scrolled[i] != scrolledExpected[i])
      firstDiff = int32_t(i / 3);
  EXPECT_EQ(firstDiff, -1) << "first differing pixel at " << firstDiff % 200 << ", " << firstDiff / 200;
  EXPECT_EQ(rgb(scrolled, 200, 190, int32_t(row3) - 15), colour("Sel")) << "selected-row fill, scrolled";
  EXPECT_EQ(rgb(scrolled, 200, 190, int32_t(row3) - 16), "000000") << "above the selected row, scrolled";
}

TEST_F(CTextViewXTest, AWheelTurnScrollsTheListsOwnTextAndCachesOnlyTheRowsNowVisible) {
  // The list itself scrolls: 200 pixels of its 30 rows (358 pixels), with
  // a vertical scroller whose bar takes the wheel the list passes on.
  open({});
  ASSERT_FALSE(HasFatalFailure());
  auto* names = add<CValueList>("ui.win", "ui:value-list-manual", "names", {});
  ASSERT_NE(names, nullptr);
  CStringArray rows;
  static const char* const kWords[] = {"Warm", "Tape", "Echo", "Dark", "Room", "Slap"};
  for (int i = 0; i < 30; ++i)
    rows.add(CString((std::string(kWords[i % 6]) + " " + kWords[(i / 6) % 6] + " " + std::to_string(i)).c_str()));
  ASSERT_EQ(names->setValues(rows), nullptr);
  Attrs attrs(kListLook);
  attrs.insert(attrs.end(), {{"text-source", "ui.win.names"}, {"selected-paragraph", "3"}, {"placement", "top"},
                             {"height", "200"}, {"is-scrollable", "1"}});
  auto* list = add<CCachingText>("ui.win", "test:caching-text", "list", attrs);
  ASSERT_NE(list, nullptr);
  ASSERT_NE(add("ui.win.list", "ui:view", "scroller-v", {{"placement", "scroller-v"}, {"width", "6"}, {"scrolled-view", "^"}}),
            nullptr);
  auto* bar = add<CScrollerBar>("ui.win.list.scroller-v", "ui:scroller-bar", "bar",
                                {{"placement", "full"}, {"is-vertical", "true"}});
  ASSERT_NE(bar, nullptr);
  layout();
  ASSERT_EQ(list->getVerticalScroller(), bar);
  ASSERT_EQ(list->getArea().getRect().height, 200.0);
  CTextWrapper* w = list->getWrapper();
  ASSERT_LT(list->getArea().ratioY, 1.0) << "the rows do not fit";
  ASSERT_EQ(list->getScrollPixelsY(), 0.0);
  renderTurn();
  const std::vector<double> before = list->cachedTops();
  ASSERT_FALSE(before.empty());
  EXPECT_EQ(before.front(), 0.0);

  // A wheel notch down over row 5 scrolls half the visible height.
  const int16_t pointerY = int16_t(kHostY + w->getParagraph(5).startY + 4);
  ASSERT_TRUE(xtest.motion(kHostX + 150, pointerY));
  ASSERT_TRUE(pollUntil([&] { return w->getHoverRow() == 5; }));
  ASSERT_TRUE(xtest.button(5, true));
  ASSERT_TRUE(xtest.button(5, false));
  ASSERT_TRUE(pollUntil([&] { return list->getArea().offsetY > 0.0; })) << "the wheel reached the bar";
  EXPECT_DOUBLE_EQ(bar->getOffset(), list->getArea().offsetY);
  const double shift = list->getScrollPixelsY();
  EXPECT_NEAR(shift, 100.0, 1.0) << "half of the 200 visible pixels";
  // The row now under the pointer is hovered.
  const int32_t hovered = w->getHoverRow();
  const CParagraph& row = w->getParagraph(hovered);
  EXPECT_LE(row.startY - shift, pointerY - kHostY);
  EXPECT_GT(row.startY + row.height - shift, pointerY - kHostY);
  EXPECT_GT(hovered, 5);
  renderTurn();

  // Only the rows reaching into the visible 200 pixels are cached, from
  // the one reaching into the top.
  const std::vector<double> after = list->cachedTops();
  ASSERT_GE(after.size(), 2u);
  EXPECT_LE(after.front(), shift);
  EXPECT_GT(after[1], shift);
  EXPECT_LT(after.back(), shift + 200.0);
  EXPECT_EQ(after.size(), before.size());
  EXPECT_GT(after.front(), before.front()) << "the rows scrolled out are no longer prepared";
  const std::vector<uint8_t> shown = windowPixels(200, 250);
  const std::vector<uint8_t> expected = headlessPixels();
  ASSERT_EQ(expected.size(), shown.size());
  EXPECT_TRUE(shown == expected) << "the window's pixels are the headless render's";
  // The hovered row's fill and its glyphs, both moved up by the shift.
  const int32_t fillTop = int32_t(row.startY - shift);
  EXPECT_EQ(rgb(shown, 200, 150, fillTop), colour("Hover")) << "hover fill at the row's scrolled place";
  int glyphPixels = 0;
  for (int32_t y = fillTop; y < fillTop + int32_t(row.height); ++y)
    for (int32_t x = 0; x < 100; ++x)
      glyphPixels += rgb(shown, 200, x, y) != colour("Hover") ? 1 : 0;
  EXPECT_GT(glyphPixels, 0) << "the row's text lies in its fill";
  EXPECT_EQ(rgb(shown, 200, 150, int32_t(w->getParagraph(hovered + 2).startY - shift)), "000000");
}

TEST_F(CTextViewXTest, AClickOnAnOpenerMapsThePopupListAndAClickOnItsItemSendsTheResult) {
  open({});
  ASSERT_FALSE(HasFatalFailure());
  auto* items = add<CValueList>("ui.win", "ui:value-list-manual", "items", {});
  CStringArray rows;
  for (const char* name : {"Alpha", "Beta", "Gamma"})
    rows.add(CString(name));
  ASSERT_EQ(items->setValues(rows), nullptr);
  auto* opener = add<CPopupOpener>("ui.win", "test:popup-opener", "opener",
                                   {{"placement", "top"}, {"width", "100"}, {"height", "30"}});
  ASSERT_NE(opener, nullptr);
  layout();

  ASSERT_TRUE(xtest.motion(kHostX + 20, kHostY + 10));
  ASSERT_TRUE(xtest.button(1, true));
  ASSERT_TRUE(xtest.button(1, false));
  CWindowRenderer* popup = nullptr;
  ASSERT_TRUE(pollUntil([&] {
    popup = dynamic_cast<CWindowRenderer*>(tree->sharedData()->getPopupWindow());
    if (popup != nullptr && !popup->isWindowOpen())
      CError::release(popup->runEvent(CString("content-ready")));
    return popup != nullptr && popup->getNativeWindow() != nullptr;
  })) << "the press opened the popup";
  const xcb_window_t id = xcb_window_t(popup->getNativeWindow()->nativeId());
  xcb_get_window_attributes_reply_t a{};
  ASSERT_TRUE(attributes(id, a));
  EXPECT_EQ(a.override_redirect, 1);
  EXPECT_EQ(a.map_state, XCB_MAP_STATE_VIEWABLE);
  auto* list = dynamic_cast<CTextView*>(popup->getParent()->findObject(CString(".list")));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->getWrapper()->getParagraphCount(), 3);
  EXPECT_TRUE(opener->results.empty());

  // Row 1, "Beta", of the popup's list.
  xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(c, xcb_get_geometry(c, id), nullptr);
  ASSERT_NE(g, nullptr);
  const CParagraph& beta = list->getWrapper()->getParagraph(1);
  const int16_t x = int16_t(g->x + 10);
  const int16_t y = int16_t(g->y + list->getArea().getRect().y + beta.startY + 4);
  std::free(g);
  ASSERT_TRUE(xtest.motion(x, y));
  ASSERT_TRUE(pollUntil([&] { return list->getWrapper()->getHoverRow() == 1; }));
  ASSERT_TRUE(xtest.button(1, true));
  ASSERT_TRUE(xtest.button(1, false));
  ASSERT_TRUE(pollUntil([&] { return !opener->results.empty(); })) << "the item's release";
  EXPECT_EQ(opener->results, Strings{"1 Beta"});
  EXPECT_EQ(tree->sharedData()->getPopupWindow(), nullptr);
  EXPECT_FALSE(attributes(id, a) && a.map_state == XCB_MAP_STATE_VIEWABLE) << "unmapped";
}

} // namespace
} // namespace orv
