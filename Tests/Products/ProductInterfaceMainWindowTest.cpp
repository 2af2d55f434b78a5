// The product's main window as the interface data set holds it: the root
// view "ui.main-window" with its renderer and the renderer's timers, the
// shared objects a view of it reaches, and its size when it renders
// without a window, with nothing logged that names a missing colour, image
// range, target, template or event.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CObject.h"
#include "Other/CLinearBitmap.h"
#include "Platform/CMainLoop.h"
#include "Products/InterfaceTestSupport.h"
#include "Products/PluginTestSupport.h"
#include "Support/TestText.h"
#include "Core/CAttrMap.h"
#include "UI/CHeadlessRender.h"
#include "UI/CTextView.h"
#include "UI/Controls/CReadOut.h"
#include "UI/CIntervalTimer.h"
#include "UI/CUpdateTimer.h"
#include "UI/CView.h"
#include "UI/CWindowRenderer.h"

namespace orv {
namespace {

using test::errorLines;
using test::str;
using Strings = std::vector<std::string>;

// The log lines of a missing colour, image range, target object, run-time
// template or event.
Strings missingNames(const Strings& lines) {
  static const char* const kMarks[] = {"Color not found", "Range not found", "Target object not found",
                                       "does not exist.", "Unknown event"};
  Strings out;
  for (const std::string& line : lines)
    for (const char* mark : kMarks)
      if (line.find(mark) != std::string::npos) {
        out.push_back(line);
        break;
      }
  return out;
}

class ProductInterfaceMainWindowTest : public test::CPluginFixture {
protected:
  void SetUp() override {
    plat::CMainLoop::instance().reset();
    test::CPluginFixture::SetUp();
  }
  void TearDown() override {
    ui.close();
    test::CPluginFixture::TearDown();
    plat::CMainLoop::instance().reset();
  }
  // The interface root beside a new instance; the load's log lines.
  void open(double visualScale = 0.0) {
    test::CPluginInstance& plugin = instance();
    capture.take();
    ASSERT_EQ(ui.build(plugin.root, visualScale), Strings{});
    loadLines = capture.take();
    window = ui.find<CView>("ui.main-window");
    ASSERT_NE(window, nullptr);
  }

  test::CInterfaceRoot ui;
  CView* window = nullptr;
  Strings loadLines;
};

TEST_F(ProductInterfaceMainWindowTest, TheMainWindowIsARootViewWithItsRendererAndTimers) {
  ASSERT_NO_FATAL_FAILURE(open());
  auto* renderer = ui.find<CWindowRenderer>("ui.main-window.window-renderer");
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(str(renderer->getTag()), "ui:window-renderer");
  EXPECT_EQ(str(window->getTag()), "ui:window-drag");
  EXPECT_EQ(CWindowRenderer::ofView(window), renderer);
  EXPECT_EQ(missingNames(loadLines), Strings{});

  struct Attr {
    const char* path;
    const char* attribute;
    const char* value;
  };
  const Attr attrs[] = {
      {"ui.main-window", "width", "800"},
      {"ui.main-window", "is-window-draggable", ""},
      {"ui.main-window", "height", "480"},
      {"ui.main-window", "window-alignment", "bottom"},
      {"ui.main-window", "window-position-id", "plugin"},
      {"ui.main-window", "is-window-position-storing-enabled", "true"},
      {"ui.main-window", "win-error-message-tag", "ui:win-error-message"},
      {"ui.main-window.window-renderer", "is-main-window", "true"},
      {"ui.main-window.window-renderer", "timer-tag", "ui:update-timer"},
      {"ui.main-window.window-renderer", "fps", "40"},
      {"ui.main-window.window-renderer", "title", "Tandem Echo"},
      {"ui.main-window.window-renderer.auto-click-timer", "fps", "40"},
      {"ui.main-window.window-renderer.render-timer", "fps", "40"},
  };
  for (const Attr& a : attrs) {
    SCOPED_TRACE(std::string(a.path) + " " + a.attribute);
    const CObject* o = ui.find(a.path);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(str(o->getAttrString(a.attribute)), a.value);
  }

  // Update timers tick in order within their group, interval timers at the
  // window's render steps.
  struct Timer {
    const char* name;
    int32_t order;      // update timers; -1: an interval timer
    double seconds;     // interval timers
  };
  const Timer timers[] = {
      {"auto-click-timer", 0, 0.0},
      {"cursor-timer", -1, 0.3},
      {"update-actual-pos-timer", -1, 0.3},
      {"render-timer", 1000, 0.0},
  };
  for (const Timer& t : timers) {
    SCOPED_TRACE(t.name);
    CObject* o = renderer->findChild(CString(t.name));
    ASSERT_NE(o, nullptr);
    if (t.order >= 0) {
      auto* timer = dynamic_cast<CUpdateTimer*>(o);
      ASSERT_NE(timer, nullptr);
      EXPECT_EQ(timer->getOrder(), t.order);
      EXPECT_EQ(timer->getInterval(), 25) << "40 per second";
    } else {
      auto* timer = dynamic_cast<CIntervalTimer*>(o);
      ASSERT_NE(timer, nullptr);
      EXPECT_EQ(timer->getInterval(), t.seconds);
    }
  }
}

TEST_F(ProductInterfaceMainWindowTest, AViewOfTheMainWindowReachesTheSharedObjects) {
  ASSERT_NO_FATAL_FAILURE(open());
  const CObject* view = ui.find("ui.main-window.line1.echo");
  ASSERT_NE(view, nullptr);
  const std::pair<const char*, const char*> shared[] = {
      {"ui.palette", "ui:dynamic-palette"},
      {"ui.global-settings", "ui:global-settings"},
      {"ui.style", "ui:style"},
      {"ui.viz-exchange", "ui:viz-exchange"},
      {"ui.plugin-control", "ui:plugin-control"},
      {"ui.interface-client", "audio:interface-client"},
      {"ui.meter-min-max-out", "ui:min-max"},
      {"ui.groupsel", "ui:param-group-selector"},
      {"ui.groupsel2", "ui:param-group-selector"},
  };
  for (const auto& [path, tag] : shared) {
    SCOPED_TRACE(path);
    const CObject* o = view->findObject(CString(path));
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(str(o->getTag()), tag);
  }
}

// The root's 800 x 480 units at the visual scale, rendered whole and in
// three sectors alike, with every colour, range and font the panels name.
TEST_F(ProductInterfaceMainWindowTest, RendersAtItsSizeTimesTheVisualScale) {
  const struct {
    double scale;
    int32_t width;
    int32_t height;
  } cases[] = {{1.0, 800, 480}, {2.0, 1600, 960}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.scale);
    ui.close();
    ASSERT_NO_FATAL_FAILURE(open(c.scale));
    CLinearBitmap whole;
    ASSERT_EQ(errorLines(CHeadlessRender::render(window, whole, 0, 0)), Strings{});
    EXPECT_EQ(whole.bounds().width, c.width);
    EXPECT_EQ(whole.bounds().height, c.height);
    CLinearBitmap sectors;
    ASSERT_EQ(errorLines(CHeadlessRender::render(window, sectors, (c.width + 2) / 3, 0)), Strings{});
    ASSERT_EQ(sectors.bounds().width, c.width);
    ASSERT_EQ(sectors.bounds().height, c.height);
    int32_t differing = 0;
    for (int32_t y = 0; y < c.height; ++y)
      for (int32_t x = 0; x < c.width; ++x)
        for (int32_t k = 0; k < 3; ++k)
          differing += whole.pixel(x, y)[k] != sectors.pixel(x, y)[k] ? 1 : 0;
    EXPECT_EQ(differing, 0);
    // The panels paint: the picture is not the cleared black.
    int32_t lit = 0;
    for (int32_t y = 0; y < c.height; y += 8)
      for (int32_t x = 0; x < c.width; x += 8)
        lit += whole.pixel(x, y)[0] | whole.pixel(x, y)[1] | whole.pixel(x, y)[2] ? 1 : 0;
    EXPECT_GT(lit, (c.width / 8) * (c.height / 8) / 2);
    // The panels in units (x, y, w, h), in window pixels at the scale.
    const struct {
      const char* path;
      int32_t x, y, w, h;
    } panels[] = {
        {"title-bar", 0, 0, 800, 28},  {"line1", 0, 28, 400, 244},  {"line2", 400, 28, 400, 244},
        {"tempo", 0, 272, 280, 208},   {"mix", 280, 272, 240, 208}, {"output", 520, 272, 280, 208},
    };
    const int32_t f = int32_t(c.scale);
    for (const auto& panel : panels) {
      SCOPED_TRACE(panel.path);
      const auto* view = ui.find<CView>(std::string("ui.main-window.") + panel.path);
      ASSERT_NE(view, nullptr);
      const CIntRect r = view->getArea().getPixelRect();
      EXPECT_EQ((std::vector<int32_t>{r.x, r.y, r.width, r.height}),
                (std::vector<int32_t>{panel.x * f, panel.y * f, panel.w * f, panel.h * f}));
    }
    Strings logged = loadLines;
    for (const std::string& line : capture.take())
      logged.push_back(line);
    EXPECT_EQ(missingNames(logged), Strings{});
  }
}

// A field of the main window that edits by double click opens the data
// set's edit box: its read-out takes the box's attributes, and the text it
// ends with replaces the field's.
TEST_F(ProductInterfaceMainWindowTest, AFieldsEditBoxComesFromTheEditBoxTemplate) {
  ASSERT_NO_FATAL_FAILURE(open());
  CAttrMap attrs;
  for (const auto& [name, value] : std::vector<std::pair<const char*, const char*>>{
           {"placement", "overlay"}, {"outer-border", "L20 T40"}, {"width", "60"}, {"height", "18"},
           {"font-name", "shared::font.base"}, {"text-color", "/Text"}, {"title", "12.5"},
           {"is-focusable", "true"}, {"is-editbox-on-dblclick", "true"}, {"editbox-popup-tag", "ui:editbox-popup"},
           {"editbox-placement", "match"}, {"editbox-readout-placement", "full"}, {"is-editbox-full", "true"},
           {"tab-group", "fields"},
           {"value-list-manual-tag", "ui:value-list-manual"}, {"text-alignment", "right"},
           {"editbox-text-alignment", "inherit"}, {"accept-chars", "0123456789."}})
    attrs.entry(CString(name)).setFromString(CString(value));
  CObject* made = nullptr;
  ASSERT_EQ(errorLines(window->createChild(made, CString("ui:textview"), CString("field"), false, nullptr, &attrs)),
            Strings{});
  auto* field = dynamic_cast<CTextView*>(made);
  ASSERT_NE(field, nullptr);
  capture.take();
  ASSERT_EQ(errorLines(field->startParagraphEdit(0, false)), Strings{});
  ASSERT_EQ(errorLines(window->updateLayout()), Strings{});
  EXPECT_EQ(missingNames(capture.take()), Strings{});
  ASSERT_NE(field->getEditBoxName(), CString());
  auto* readout = ui.find<CReadOut>(str(field->getEditBoxName()) + ".readout");
  ASSERT_NE(readout, nullptr);
  struct Attr {
    const char* name;
    const char* value;
  } expected[] = {
      {"title", "12.5"},
      {"paragraph-index", "0"},
      {"temp-editbox-owner", "ui.main-window.field"},
      {"tab-group", "fields"},
      {"accept-chars", "0123456789."},
      {"text-alignment", "right"},
      {"placement", "full"},
  };
  for (const Attr& a : expected)
    EXPECT_EQ(str(readout->getAttrString(a.name)), a.value) << a.name;
  EXPECT_EQ(str(readout->getWrapper()->getParagraph(0).displayText), "12.5");
  // Select all, type, leave: the field takes the text.
  for (const int32_t code : {0xE014, int32_t('7'), int32_t('x')}) {
    CAttrMap key;
    key.entry(CString("keycode")).setInt(code);
    ASSERT_EQ(errorLines(readout->runEvent(CString("key-press"), key)), Strings{});
  }
  ASSERT_EQ(errorLines(readout->runEvent(CString("blur"))), Strings{});
  EXPECT_EQ(str(field->getWrapper()->getParagraph(0).displayText), "7") << "x is not an accepted character";
  EXPECT_EQ(field->getEditBoxName(), CString());
}

} // namespace
} // namespace orv
