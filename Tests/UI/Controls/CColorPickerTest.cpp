// The colour picker on the recording sink: the square and the strip under
// the pointer at scales 1 and 2, the read-out both ways, the sliders and the
// check box through their interface parameters, the features that show and
// hide the rows, and the tick that writes each pending kind once, in order.

#include "UI/Controls/CColorPicker.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CStringArray.h"
#include "Support/CLogCapture.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "UI/CDynamicColor.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CUIParam.h"
#include "UI/CValueList.h"
#include "UI/Controls/CButton.h"
#include "UI/Controls/CColorFill.h"
#include "UI/Controls/CPicture.h"
#include "UI/Controls/CReadOut.h"
#include "UI/UIParamTestSupport.h"

namespace orv::test {
namespace {

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new CScratchStoresEnvironment("colorpicker"));

// A palette colour that records each of its four written attributes.
class CRecordingColor : public CDynamicColor {
public:
  static CObject* create() { return new CRecordingColor(); }
  CError* onAttrTone(CAttrValue& v) override { return note("tone", v, CDynamicColor::onAttrTone(v)); }
  CError* onAttrBrightness(CAttrValue& v) override { return note("brightness", v, CDynamicColor::onAttrBrightness(v)); }
  CError* onAttrContrast(CAttrValue& v) override { return note("contrast", v, CDynamicColor::onAttrContrast(v)); }
  CError* onAttrOpacity(CAttrValue& v) override { return note("opacity", v, CDynamicColor::onAttrOpacity(v)); }
  std::vector<std::string> writes;

private:
  CError* note(const char* name, CAttrValue& v, CError* err) {
    CString text;
    v.getText(text);
    writes.push_back(std::string(name) + " " + str(text));
    return err;
  }
};

// The list, in the palette's form: headings without ";".
const char* const kListEntries[] = {
    "Main", "Tone;Tone", "Switch;Switch", "Fixed;Fixed", "Empty range;EmptyRange", "Ghost;Ghost",
};
enum { kHeading = 0, kTone = 1, kSwitch = 2, kFixed = 3, kEmptyRange = 4, kGhost = 5 };

class CColorPickerTest : public CViewTestFixture {
protected:
  void SetUp() override {
    CViewTestFixture::SetUp();
    CClassInfo* info = CObject::newClassInfo();
    CRecordingControl::registerEvents(info);
    ASSERT_EQ(CObject::registerCreator(CString("test:control"), &CRecordingControl::create, info), nullptr);
    info = CObject::newClassInfo();
    CDynamicColor::registerEvents(info);
    ASSERT_EQ(CObject::registerCreator(CString("test:color"), &CRecordingColor::create, info), nullptr);
    info = CObject::newClassInfo();
    CUIParam::registerEvents(info);
    ASSERT_EQ(CObject::registerCreator(CString("ui:ui-param"), &CUIParam::create, info), nullptr);
    info = CObject::newClassInfo();
    CButton::registerEvents(info);
    ASSERT_EQ(CObject::registerCreator(CString("ui:button-base"), &CButton::create, info), nullptr);
  }

  // The picker's views, at the given total scale, with the colour of list
  // entry selected at start.
  struct CEditor {
    explicit CEditor(double scale = 1.0, int selected = kTone) {
      tree.window->getArea().setScale(scale, 1.0);
      tree.window->getArea().setRect(CViewRect{0, 0, 800 * scale, 400 * scale});
      color("Tone", {{"tone", "ff0000"}, {"editable-features", "bcot"}, {"brightness", "5"},
                     {"contrast", "0.3"}, {"opacity", "0.75"}, {"editable-brightness-min", "-25"},
                     {"editable-brightness-max", "25"}});
      color("Switch", {{"tone", "00ff00"}, {"editable-features", "bcet"}, {"brightness", "-40"},
                       {"editable-brightness-min", "-40"}, {"editable-brightness-max", "30"}});
      color("Fixed", {{"tone", "0000ff"}, {"editable-features", "bc"}});
      color("EmptyRange", {{"tone", "808080"}, {"editable-features", "bt"}, {"brightness", "10"},
                           {"editable-brightness-min", "10"}, {"editable-brightness-max", "10"}});
      list = static_cast<CValueList*>(tree.addObject(tree.ui, "ui:value-list-manual", "colors"));
      CStringArray entries;
      for (const char* e : kListEntries)
        entries.add(CString(e));
      EXPECT_EQ(list->setValues(entries), nullptr);
      listView = tree.add<CTextView>(tree.window, "ui:textview", "list",
                                     {{"text-source", "ui.colors"}, {"is-paragraph-selectable", "true"},
                                      {"selected-paragraph", std::to_string(selected)}, {"placement", "overlay"},
                                      {"outer-border", "L500 T0"}, {"width", "200"}, {"height", "200"}});
      // The picker's children come first: it resolves them in initChilds.
      CObject* made = nullptr;
      EXPECT_EQ(tree.window->addChild(made, CString("ui:color-picker"), CString("picker"), false), nullptr);
      picker = static_cast<CColorPicker*>(made);
      for (const auto& [a, v] : std::vector<std::pair<const char*, const char*>>{
               {"placement", "overlay"}, {"outer-border", "L0 T0"}, {"width", "480"}, {"height", "400"},
               {"color-list", "ui.colors"}, {"color-list-object", "^list"}, {"color-fill", ".fill"},
               {"grad", ".grad"}, {"grad-selector", ".grad-selector"}, {"spec", ".spec-frame.spec"},
               {"spec-selector", ".spec-frame.spec-selector"}, {"color-readout", ".readout"},
               {"brightness-param", ".brightness.ui-param"}, {"contrast-param", ".contrast.ui-param"},
               {"opacity-param", ".opacity.ui-param"}, {"enabled-checkbox", ".enabled.checkbox"},
               {"edit-group-brightness", ".brightness-row"}, {"edit-group-contrast", ".contrast-row"},
               {"edit-group-enabled", ".enabled"}, {"edit-group-opacity", ".opacity-row"},
               {"edit-group-tone", ".tone-row"}, {"update-timer", ".update-timer"}})
        EXPECT_EQ(picker->setAttrStringFromDataSet(CString(a), CString(v), false), nullptr);
      EXPECT_EQ(picker->init(), nullptr);
      tree.add<CObject>(picker, "core:object", "update-timer");
      tree.add(picker, "ui:view-command", "probe", {{"on-event", "mouse-press"}, {"toggle-attr", "probed"}});
      square("fill", "ui:color-fill", 10, 20, 256, 256);
      square("grad", "ui:picture", 10, 20, 256, 256);
      square("grad-selector", "ui:picture", 0, 0, 30, 30);
      CView* frame = square("spec-frame", "ui:view", 280, 20, 32, 256);
      tree.add(frame, "ui:picture", "spec", {{"placement", "overlay"}, {"width", "32"}, {"height", "256"}});
      tree.add(frame, "ui:picture", "spec-selector", {{"placement", "top"}, {"width", "32"}, {"height", "512"}});
      tree.add<CReadOut>(picker, "ui:readout", "readout", {{"element", "0"}});
      for (const char* name : {"brightness", "contrast", "opacity"}) {
        CObject* slider = tree.addObject(picker, "test:control", name);
        tree.add<CUIParam>(slider, "ui:ui-param", "ui-param", {{"is-simple-attr", "true"}, {"simple-max-value", "1"}});
      }
      for (const char* name : {"brightness-row", "contrast-row", "opacity-row", "tone-row"})
        tree.add(picker, "ui:view", name);
      CView* enabled = tree.add(picker, "ui:view", "enabled");
      tree.add<CButton>(enabled, "ui:button-base", "checkbox", {{"is-checkbox", "true"}});
      EXPECT_EQ(picker->postInit(), nullptr);
      EXPECT_EQ(picker->initChilds(), nullptr);
      EXPECT_EQ(tree.window->updateLayout(), nullptr);
      // The colours' own set-up is no write of the picker's.
      writes();
    }
    CView* square(const char* name, const char* tag, int x, int y, int w, int h) {
      return tree.add(picker, tag, name,
                      {{"placement", "overlay"}, {"outer-border", "L" + std::to_string(x) + " T" + std::to_string(y)},
                       {"width", std::to_string(w)}, {"height", std::to_string(h)}});
    }
    CRecordingColor* color(const char* name, const CViewTestTree::Attrs& attrs) {
      return tree.add<CRecordingColor>(tree.palette, "test:color", name, attrs);
    }
    CRecordingColor* colorAt(const char* name) {
      return dynamic_cast<CRecordingColor*>(tree.palette->lookup(CString(name)));
    }
    template <class T = CView>
    T* at(const char* path) {
      return dynamic_cast<T*>(picker->findObject(CString(path)));
    }
    CUIParam* param(const char* slider) {
      return at<CUIParam>((std::string(".") + slider + ".ui-param").c_str());
    }
    double paramValue(const char* slider) { return param(slider)->getAttrDouble("shared-attribute-value"); }
    std::string readout() { return str(at<CReadOut>(".readout")->getAttrString("title")); }
    double border(const char* path, bool left) {
      const CViewBorder& b = at(path)->getArea().outerBorder;
      return left ? b.left : b.top;
    }
    // Picks list entry i as a click on the list does.
    void select(int i) {
      listView->getWrapper()->setSelectedParagraph(i);
      EXPECT_EQ(listView->sendEvent(CString("selected-paragraph-changed"), false), nullptr);
    }
    // The pointer at (x, y) window pixels from the top-left corner of the view.
    void pointAt(const char* path, double x, double y) {
      const CViewRect& r = at(path)->getArea().getRect();
      tree.sink.movePointer(r.x + x, r.y + y, false);
    }
    void press(const char* path, double x, double y) {
      pointAt(path, x, y);
      CAttrMap data;
      EXPECT_EQ(picker->onMousePress(data), nullptr);
    }
    void move(const char* path, double x, double y) {
      pointAt(path, x, y);
      CAttrMap data;
      EXPECT_EQ(picker->onMouseMove(data), nullptr);
    }
    void release() {
      CAttrMap data;
      EXPECT_EQ(picker->onMouseRelease(data), nullptr);
    }
    void tick() { EXPECT_EQ(at<CObject>(".update-timer")->sendEvent(CString("tick"), false), nullptr); }
    // Every write of every colour since the last call.
    std::vector<std::string> writes() {
      std::vector<std::string> all;
      for (const char* name : {"Tone", "Switch", "Fixed", "EmptyRange"}) {
        CRecordingColor* c = colorAt(name);
        for (const std::string& w : c->writes)
          all.push_back(std::string(name) + " " + w);
        c->writes.clear();
      }
      return all;
    }

    CViewTestTree tree;
    CValueList* list = nullptr;
    CTextView* listView = nullptr;
    CColorPicker* picker = nullptr;
  };
};

TEST_F(CColorPickerTest, TheSquareAndTheStripUnderThePointer) {
  for (double s : {1.0, 2.0}) {
    SCOPED_TRACE("scale " + std::to_string(s));
    CEditor e(s);
    ASSERT_NE(e.picker, nullptr);
    e.press(".grad", 128 * s, 64 * s);
    EXPECT_DOUBLE_EQ(e.picker->getSaturation(), 0.5);
    EXPECT_DOUBLE_EQ(e.picker->getValue(), 0.75);
    EXPECT_DOUBLE_EQ(e.border(".grad-selector", true), 113 * s);
    EXPECT_DOUBLE_EQ(e.border(".grad-selector", false), 49 * s);
    // Out to the left and above, still dragging: held on the square's corner.
    e.move(".grad", -40 * s, -7 * s);
    EXPECT_DOUBLE_EQ(e.picker->getSaturation(), 0.0);
    EXPECT_DOUBLE_EQ(e.picker->getValue(), 1.0);
    EXPECT_DOUBLE_EQ(e.border(".grad-selector", true), -15 * s);
    EXPECT_DOUBLE_EQ(e.border(".grad-selector", false), -15 * s);
    e.release();
    // After the release a move no longer drags.
    e.move(".grad", 200 * s, 200 * s);
    EXPECT_DOUBLE_EQ(e.picker->getSaturation(), 0.0);

    const struct {
      double y;  // units from the strip's top
      std::vector<double> hue;
      double marker;
    } strip[] = {
        {0, {1, 0, 0}, -256},    // H 1: red
        {256, {1, 0, 0}, 0},     // H 0: red again
        {128, {0, 1, 1}, -128},  // H 0.5: cyan
    };
    for (const auto& row : strip) {
      SCOPED_TRACE("strip at " + std::to_string(row.y));
      e.press(".spec-frame.spec", 3 * s, row.y * s);
      e.release();
      const double* h = e.picker->getHueColor();
      EXPECT_EQ(std::vector<double>(h, h + 3), row.hue);
      EXPECT_DOUBLE_EQ(e.border(".spec-frame.spec-selector", false), row.marker * s);
      const uint8_t* full = e.at<CColorFill>(".fill")->getFillColor().entry(255);
      EXPECT_EQ(std::vector<int>(full, full + 3),
                (std::vector<int>{int(row.hue[0] * 255), int(row.hue[1] * 255), int(row.hue[2] * 255)}));
    }
  }
}

TEST_F(CColorPickerTest, TheReadOutFollowsTheSelectionAndMovesTheMarkers) {
  CEditor e;
  ASSERT_NE(e.picker, nullptr);
  // The selection into the text: H 0 at the strip's bottom.
  const struct {
    double sx, vy;  // square point in units
    const char* text;
  } toText[] = {
      {128, 0, "ff8080"},  // S 0.5, V 1
      {256, 256, "000000"},  // S 1, V 0
      {0, 128, "808080"},  // S 0, V 0.5
  };
  for (const auto& row : toText) {
    SCOPED_TRACE(row.text);
    e.picker->setSpecPoint(0, 256);
    e.picker->setGradPoint(row.sx, row.vy);
    ASSERT_EQ(e.picker->updateReadout(), nullptr);
    EXPECT_EQ(e.readout(), row.text);
  }
  // The text into the markers.
  const struct {
    const char* text;
    double h, s, v;
    double gradLeft, gradTop;
  } toMarkers[] = {
      {"00ff00", 1.0 / 3.0, 1, 1, 241, -15},
      {"808080", 0, 0, 128.0 / 255.0, -15, (1 - 128.0 / 255.0) * 256 - 15},
  };
  for (const auto& row : toMarkers) {
    SCOPED_TRACE(row.text);
    CAttrValue text;
    text.setText(CString(row.text));
    ASSERT_EQ(e.at<CReadOut>(".readout")->setAttrValue(CString("title"), text, true), nullptr);
    e.picker->updateSelectorsFromReadout();
    EXPECT_NEAR(e.border(".spec-frame.spec-selector", false), -row.h * 256, 1e-9);
    EXPECT_DOUBLE_EQ(e.picker->getSaturation(), row.s);
    EXPECT_NEAR(e.picker->getValue(), row.v, 1e-12);
    EXPECT_NEAR(e.border(".grad-selector", true), row.gradLeft, 1e-9);
    EXPECT_NEAR(e.border(".grad-selector", false), row.gradTop, 1e-9);
  }
  // A text that is no colour leaves the markers.
  const double left = e.border(".grad-selector", true);
  CAttrValue junk;
  junk.setText(CString("zz"));
  ASSERT_EQ(e.at<CReadOut>(".readout")->setAttrValue(CString("title"), junk, true), nullptr);
  e.picker->updateSelectorsFromReadout();
  EXPECT_EQ(e.border(".grad-selector", true), left);
}

TEST_F(CColorPickerTest, TypingIntoTheReadOutWritesTheToneAndMovesTheMarkers) {
  CEditor e;
  ASSERT_NE(e.picker, nullptr);
  e.writes();
  CReadOut* readout = e.at<CReadOut>(".readout");
  CAttrValue text;
  text.setText(CString("00ff00"));
  ASSERT_EQ(readout->setAttrValue(CString("title"), text, true), nullptr);
  ASSERT_EQ(readout->sendEvent(CString("text-changed"), false), nullptr);
  EXPECT_THAT(e.writes(), testing::ElementsAre("Tone tone 00ff00"));
  EXPECT_DOUBLE_EQ(e.border(".grad-selector", true), 241);
  EXPECT_DOUBLE_EQ(e.border(".grad-selector", false), -15);
  // A colour without t takes nothing from the read-out.
  e.select(kFixed);
  ASSERT_EQ(readout->sendEvent(CString("text-changed"), false), nullptr);
  EXPECT_THAT(e.writes(), testing::ElementsAre());
}

TEST_F(CColorPickerTest, TheSlidersWriteAtTheNextTick) {
  const struct {
    const char* slider;
    double value;
    const char* write;
  } rows[] = {
      {"brightness", 0.5, "Tone brightness 0"},   // -25 + 0.5 x 50
      {"brightness", 0.51, "Tone brightness 1"},  // 0.5 rounds away from zero
      {"brightness", 0.0, "Tone brightness -25"},
      {"contrast", 0.2, "Tone contrast 0.8000"},
      {"opacity", 0.4, "Tone opacity 0.4000"},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(std::string(row.slider) + " " + std::to_string(row.value));
    CEditor e;
    ASSERT_NE(e.picker, nullptr);
    ASSERT_EQ(e.param(row.slider)->setLocalValue(row.value), nullptr);
    EXPECT_THAT(e.writes(), testing::ElementsAre()) << "nothing before the tick";
    e.tick();
    EXPECT_THAT(e.writes(), testing::ElementsAre(row.write));
    e.tick();
    EXPECT_THAT(e.writes(), testing::ElementsAre()) << "written once";
  }
}

TEST_F(CColorPickerTest, ARefreshSetsTheControlsFromTheColour) {
  CEditor e;
  ASSERT_NE(e.picker, nullptr);
  // Tone: brightness 5 of -25..25, contrast 0.3, opacity 0.75, features bcot.
  EXPECT_EQ(e.readout(), "ff0000");
  EXPECT_DOUBLE_EQ(e.paramValue("brightness"), 0.6);
  EXPECT_DOUBLE_EQ(e.paramValue("contrast"), 0.7);
  EXPECT_DOUBLE_EQ(e.paramValue("opacity"), 0.75);
  EXPECT_TRUE(e.at<CButton>(".enabled.checkbox")->isChecked());
  EXPECT_EQ(e.at(".enabled")->getAttrInt("checked"), 1);
  struct Shown {
    const char* view;
    double opacity;
    bool hidden;
  };
  auto expectShown = [&](const std::vector<Shown>& views) {
    for (const Shown& v : views) {
      CView* view = e.at(v.view);
      EXPECT_DOUBLE_EQ(view->getOpacity(), v.opacity) << v.view;
      EXPECT_EQ(!view->getArea().isShown(), v.hidden) << v.view;
    }
  };
  expectShown({{".grad", 1, false}, {".spec-frame.spec", 1, false}, {".grad-selector", 1, false},
               {".brightness-row", 1, false}, {".contrast-row", 1, false}, {".enabled", 1, true},
               {".opacity-row", 1, false}, {".tone-row", 1, false}});

  // Switchable: the check box instead of the brightness row, unchecked at
  // brightness -40; checking writes the maximum, unchecking the minimum.
  e.select(kSwitch);
  EXPECT_FALSE(e.at<CButton>(".enabled.checkbox")->isChecked());
  expectShown({{".brightness-row", 1, true}, {".enabled", 1, false}, {".opacity-row", 0, false}});
  e.tick();
  EXPECT_THAT(e.writes(), testing::ElementsAre()) << "the refresh left nothing pending";
  ASSERT_EQ(e.at<CButton>(".enabled.checkbox")->setAttrInt(CString("is-active"), 1, true), nullptr);
  e.tick();
  EXPECT_THAT(e.writes(), testing::ElementsAre("Switch brightness 30.0000"));
  ASSERT_EQ(e.at<CButton>(".enabled.checkbox")->setAttrInt(CString("is-active"), 0, true), nullptr);
  e.tick();
  EXPECT_THAT(e.writes(), testing::ElementsAre("Switch brightness -40.0000"));

  // Without t: no square, no strip, no markers, no tone row; presses on
  // them do nothing and go no further, elsewhere they reach the commands.
  e.select(kFixed);
  expectShown({{".grad", 0, false}, {".spec-frame.spec", 0, false}, {".grad-selector", 1, true},
               {".spec-frame.spec-selector", 1, true}, {".tone-row", 0, false}, {".enabled", 1, true}});
  e.press(".grad", 100, 100);
  e.move(".grad", 120, 100);
  e.press(".spec-frame.spec", 5, 10);
  e.release();
  e.tick();
  EXPECT_FALSE(e.picker->getAttrBool("probed"));
  EXPECT_THAT(e.writes(), testing::ElementsAre());
  EXPECT_EQ(e.readout(), "0000ff") << "no read-out written by the ticks";
  e.press(".readout", 1, 1);
  EXPECT_TRUE(e.picker->getAttrBool("probed"));

  // An empty editable range reads 0.
  e.select(kEmptyRange);
  EXPECT_DOUBLE_EQ(e.paramValue("brightness"), 0.0);
}

TEST_F(CColorPickerTest, AHeadingOrAnIndexOutsideTheListChangesNothing) {
  for (int index : {int(kHeading), -1}) {
    SCOPED_TRACE(index);
    CEditor e;
    ASSERT_NE(e.picker, nullptr);
    e.picker->setGradPoint(30, 40);
    e.select(index);
    EXPECT_EQ(e.readout(), "ff0000");
    EXPECT_DOUBLE_EQ(e.picker->getSaturation(), 30.0 / 256);
    // Still the colour chosen before.
    ASSERT_EQ(e.param("opacity")->setLocalValue(0.25), nullptr);
    e.tick();
    EXPECT_THAT(e.writes(), testing::ElementsAre("Tone opacity 0.2500"));
  }
}

// Moves, slider steps and a check between two ticks: one write per kind,
// tone first, with the latest values.
TEST_F(CColorPickerTest, ATickWritesEachPendingKindOnceInOrder) {
  const struct {
    int colour;
    int check;  // the check box's new state
    std::vector<std::string> writes;
  } rows[] = {
      {kTone, 0, {"Tone tone 4d7abf", "Tone brightness 10", "Tone contrast 0.4000", "Tone opacity 0.9000"}},
      // Switchable: the brightness comes from the check box, after the contrast.
      {kSwitch, 1, {"Switch tone 4d7abf", "Switch contrast 0.4000", "Switch brightness 30.0000"}},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.colour);
    CEditor e(1.0, row.colour);
    ASSERT_NE(e.picker, nullptr);
    e.writes();
    e.press(".spec-frame.spec", 3, 0.4 * 256);
    e.release();
    e.press(".grad", 0.2 * 256, 0.5 * 256);
    e.move(".grad", 0.6 * 256, 0.25 * 256);
    e.release();
    for (double v : {0.1, 0.7})
      ASSERT_EQ(e.param("brightness")->setLocalValue(v), nullptr);
    for (double v : {0.9, 0.6})
      ASSERT_EQ(e.param("contrast")->setLocalValue(v), nullptr);
    ASSERT_EQ(e.param("opacity")->setLocalValue(0.9), nullptr);
    ASSERT_EQ(e.at<CButton>(".enabled.checkbox")->setAttrInt(CString("is-active"), row.check, true), nullptr);
    EXPECT_EQ(str(e.picker->getPendingMarks()), "tbceo");
    e.tick();
    EXPECT_THAT(e.writes(), testing::ElementsAreArray(row.writes));
    EXPECT_EQ(e.readout(), "4d7abf");
    EXPECT_EQ(str(e.picker->getPendingMarks()), "");
    e.tick();
    EXPECT_THAT(e.writes(), testing::ElementsAre());
  }
}

TEST_F(CColorPickerTest, OpeningTheEditorWritesNothing) {
  for (int selected : {int(kTone), int(kSwitch), int(kFixed)}) {
    SCOPED_TRACE(selected);
    CLogCapture log;
    CEditor e(1.0, selected);
    ASSERT_NE(e.picker, nullptr);
    EXPECT_EQ(str(e.picker->getPendingMarks()), "");
    e.writes();
    for (int i = 0; i < 3; ++i)
      e.tick();
    EXPECT_THAT(e.writes(), testing::ElementsAre());
    EXPECT_THAT(log.take(), testing::ElementsAre());
  }
}

TEST_F(CColorPickerTest, AChangeFromTheParameterRefreshesTheControls) {
  CEditor e;
  ASSERT_NE(e.picker, nullptr);
  CDynamicColor* tone = e.colorAt("Tone");
  ASSERT_EQ(tone->setAttrString(CString("tone"), CString("00ff00"), true), nullptr);
  ASSERT_EQ(tone->setAttrDouble(CString("opacity"), 0.5, true), nullptr);
  EXPECT_EQ(e.readout(), "ff0000");
  ASSERT_EQ(e.tree.palette->sendEvent(CString("palette-updated-from-param"), false), nullptr);
  EXPECT_EQ(e.readout(), "00ff00");
  EXPECT_DOUBLE_EQ(e.paramValue("opacity"), 0.5);
  EXPECT_DOUBLE_EQ(e.border(".grad-selector", true), 241);
}

TEST_F(CColorPickerTest, AColourThatDoesNotResolveIsLoggedOncePerSelection) {
  CLogCapture log;
  CEditor e(1.0, kGhost);
  ASSERT_NE(e.picker, nullptr);
  log.take();
  // Nothing to edit: the tone stays pending, and every tick finds no colour.
  e.press(".grad", 50, 50);
  for (int i = 0; i < 3; ++i)
    e.tick();
  EXPECT_THAT(log.take(), testing::Contains("target null // ui.win.picker"));
  e.tick();
  EXPECT_THAT(log.take(), testing::Not(testing::Contains("target null // ui.win.picker")));
  e.select(kGhost);
  e.tick();
  EXPECT_THAT(log.take(), testing::Contains("target null // ui.win.picker"));
  EXPECT_THAT(e.writes(), testing::ElementsAre());
}

} // namespace
} // namespace orv::test
