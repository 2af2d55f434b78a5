// The product's editor opened headless on a VST3 instance in the process:
// text typed into a knob read-out of the Wet gain reaches the host as one
// gesture of its parameter with the value the plug-in itself names by that
// text, and the read-out then shows the value's text; a view's error popup
// opens the error window of the interface's data, which copies its message.

#include <gtest/gtest.h>

#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "EditorViewTestSupport.h"
#include "Support/MakeChild.h"
#include "Support/TestText.h"
#include "UI/CUIParam.h"
#include "UI/CView.h"
#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CSystem.h"
#include "UI/Controls/CReadOut.h"
#include "UI/Controls/CWinErrorMessage.h"

namespace orv::test {
namespace {

using namespace Steinberg;

std::string ascii16(const char16* text) {
  std::string out;
  for (; *text != 0; ++text)
    out += char(*text);
  return out;
}

class TandemEchoEditorReadOutTest : public CEditorViewFixture {
protected:
  void TearDown() override {
    if (view != nullptr) {
      EXPECT_EQ(view->removed(), kResultOk);
      view->setFrame(nullptr);
      EXPECT_EQ(view->release(), 0u);
    }
    CEditorViewFixture::TearDown();
  }
  // The product's own editor, attached to the headless display.
  CObject* open() {
    view = makeView();
    if (view == nullptr)
      return nullptr;
    EXPECT_EQ(view->setFrame(&frame), kResultTrue);
    EXPECT_EQ(view->attached(parent, kPlatformTypeX11EmbedWindowID), kResultOk);
    return editorOf(view)->getInterfaceRoot();
  }
  // The loop turns of a tenth of a second: polls, echoes and the host's calls.
  void settle() {
    for (int i = 0; i < 4; ++i) {
      runLoop.advance(25);
      wrapper->runMainThreadTurn();
    }
  }

  // The first object of class T in the tree from o, depth first.
  template <class T>
  static T* findFirst(CObject* o) {
    if (auto* found = dynamic_cast<T*>(o))
      return found;
    for (int32_t i = 0; i < o->getChildCount(); ++i)
      if (T* found = findFirst<T>(o->getChild(i)))
        return found;
    return nullptr;
  }

  IPlugView* view = nullptr;
};

TEST_F(TandemEchoEditorReadOutTest, TypingIntoTheWetGainReadOutIsOneGestureOfItsParameter) {
  CObject* root = open();
  ASSERT_NE(root, nullptr);
  auto* main = dynamic_cast<CView*>(root->findObject(CString("ui.main-window")));
  ASSERT_NE(main, nullptr);
  // The Wet gain knob's read-out, as the knob read-outs are set up.
  CObject* made = nullptr;
  const std::vector<std::pair<std::string, std::string>> attrs{{"bridge", "ui.wetgain-bridge"},
                                  {"group-selector", "ui.groupsel"},
                                  {"ui-param-tag", "ui:ui-param"},
                                  {"needs-ui-param-controller", "true"},
                                  {"ui-param-controller-tag", "ui:ui-param-controller"},
                                  {"is-vertical-controller", "true"},
                                  {"is-ui-param-controller-drag-disabled", "true"},
                                  {"is-read-only", "true"},
                                  {"accept-chars", "0123456789.,-"},
                                  {"max-paragraph-length", "7"},
                                  {"font-name", "shared::font.compact"},
                                  {"placement", "overlay"},
                                  {"width", "52"},
                                  {"height", "18"},
                                  {"is-focusable", "true"},
                                  {"is-editbox-on-singleclick", "true"},
                                  {"editbox-popup-tag", "ui:editbox-popup"},
                                  {"editbox-placement", "match"},
                                  {"editbox-readout-placement", "full"},
                                  {"is-editbox-full", "true"},
                                  {"value-list-manual-tag", "ui:value-list-manual"},
                                  {"element", "0"}};
  ASSERT_EQ(errorLines(makeChild(main, "ui:readout", "wet-readout", attrs, made)), std::vector<std::string>{});
  auto* readout = dynamic_cast<CReadOut*>(made);
  ASSERT_NE(readout, nullptr);
  settle();
  ASSERT_NE(readout->getValueParam(), nullptr);
  ASSERT_TRUE(readout->getValueParam()->isActive());
  ASSERT_FALSE(readout->getDisplayText().isEmpty());

  std::ostringstream calls;
  handler.clearRecords();
  handler.echoTo(&calls);
  // The edit box opens over the read-out; "-12" typed over its whole text,
  // then Return ends the edit.
  ASSERT_EQ(errorLines(readout->startParagraphEdit(0, false)), std::vector<std::string>{});
  ASSERT_EQ(errorLines(main->updateLayout()), std::vector<std::string>{});
  ASSERT_NE(readout->getEditBoxName(), CString());
  auto* box = dynamic_cast<CReadOut*>(root->findObject(CString((str(readout->getEditBoxName()) + ".readout").c_str())));
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->getValueParam(), nullptr) << "the box's field is a plain field";
  for (const int32_t code : {0xE014, int32_t('-'), int32_t('1'), int32_t('2'), 0xE006}) {
    CAttrMap key;
    key.entry(CString("keycode")).setInt(code);
    ASSERT_EQ(errorLines(box->runEvent(CString("key-press"), key)), std::vector<std::string>{});
  }
  // The box hands the text back as it loses the focus.
  ASSERT_EQ(errorLines(box->runEvent(CString("blur"))), std::vector<std::string>{});
  settle();
  handler.echoTo(nullptr);

  std::vector<std::string> lines;
  std::istringstream in(calls.str());
  for (std::string line; std::getline(in, line);)
    lines.push_back(line);
  ASSERT_EQ(lines.size(), 3u) << calls.str();
  EXPECT_EQ(lines[0], "beginEdit 8");
  EXPECT_EQ(lines[1].rfind("performEdit 8 ", 0), 0u) << lines[1];
  EXPECT_EQ(lines[2], "endEdit 8");
  ASSERT_EQ(handler.edits.size(), 1u);
  EXPECT_EQ(handler.edits[0].id, 8u);
  Vst::String128 text{};
  ASSERT_EQ(controller->getParamStringByValue(8, handler.edits[0].value, text), kResultOk);
  EXPECT_EQ(ascii16(text), "-12.0");
  EXPECT_EQ(str(readout->getAttrString("title")), "-12.0");
  EXPECT_EQ(handler.openGestures(), 0);
}

TEST_F(TandemEchoEditorReadOutTest, AnErrorPopupOpensTheErrorWindowWhichCopiesTheMessageAsItIs) {
  CObject* root = open();
  ASSERT_NE(root, nullptr);
  auto* main = dynamic_cast<CView*>(root->findObject(CString("ui.main-window")));
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(findFirst<CWinErrorMessage>(root), nullptr);
  main->showErrorPopup(CString("a [B]b[/B]"), CString(), true);
  settle();
  auto* error = findFirst<CWinErrorMessage>(root);
  ASSERT_NE(error, nullptr) << "the error window opened";
  EXPECT_EQ(str(error->getAttrString("title")), "Error occured");
  EXPECT_EQ(str(error->getAttrString("title-close")), "Close");
  EXPECT_EQ(str(error->getAttrString("title-message")), "a [B]b[/B]");
  EXPECT_TRUE(error->isDraggable());
  CObject* close = error->findObject(CString(".content.buttons.close"));
  ASSERT_NE(close, nullptr);
  EXPECT_EQ(str(close->getAttrString("title")), "Close");
  CSystem::setClipboardText(CString("before"));
  ASSERT_EQ(errorLines(error->runEvent(CString("copy-to-clipboard"))), std::vector<std::string>{});
  CString copied;
  CSystem::getClipboardText(copied);
  EXPECT_EQ(str(copied), "a [B]b[/B]");
}

TEST_F(TandemEchoEditorReadOutTest, AMultiChangeRowShowsItsGroupAndValue) {
  CObject* root = open();
  ASSERT_NE(root, nullptr);
  auto* main = dynamic_cast<CView*>(root->findObject(CString("ui.main-window")));
  ASSERT_NE(main, nullptr);
  CObject* row = nullptr;
  ASSERT_EQ(errorLines(main->createChild(row, CString("ui:multichange-display-item"), CString("item"), true, nullptr,
                                         nullptr)),
            std::vector<std::string>{});
  ASSERT_NE(row, nullptr);
  for (const auto& [name, value] : {std::pair{"group-name", "LEFT"}, std::pair{"value", "108.0"}}) {
    CAttrValue text;
    text.setText(CString(value));
    ASSERT_EQ(errorLines(row->setAttrValue(CString(name), text, true)), std::vector<std::string>{});
    CObject* caption = row->findChild(CString(name));
    ASSERT_NE(caption, nullptr) << name;
    EXPECT_EQ(str(caption->getAttrString("title")), value);
  }
}

} // namespace
} // namespace orv::test
