#pragma once

// A small interface tree for view tests: a root with an event host, the
// object "ui" (an event bridge, so listeners get events) with a palette of the named colours (tone 102030 each), and a
// root view "ui.win" (100 x 80 at scale 1) whose window is a recording sink.
// add() makes a child the way a data set does: attributes with handlers
// queued, then init, postInit and initChilds. Needs the scratch stores (the
// palette reads its cache) and the creator tags registered (CViewTestFixture).
//
//   test::CViewTestTree tree({"Knob", "KnobEdge"});
//   CView* knob = tree.add(tree.window, "ui:view", "knob", {{"color", "Knob"}});
//   tree.place(knob, {10, 10, 40, 40});

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "Core/CAppData.h"
#include "Core/CAppDataLocal.h"
#include "Core/CByteArray.h"
#include "Core/CMemoryReaderStatic.h"
#include "Core/CObject.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CObjectEventHost.h"
#include "Core/CreatorTable.h"
#include "Support/CDataSetBuilder.h"
#include "Support/CEventProbe.h"
#include "Support/CRecordingViewSink.h"
#include "Support/TestCreators.h"
#include "Support/TestText.h"
#include "UI/CDynamicPalette.h"
#include "UI/CView.h"
#include "UI/CViewAreaGraph.h"

namespace orv::test {

class CViewTestTree {
public:
  using Attrs = std::vector<std::pair<std::string, std::string>>;

  // More children of "ui" (templates, for example), written with the tree's builder.
  using Extra = std::function<std::vector<std::string>(CDataSetBuilder&)>;

  explicit CViewTestTree(const std::vector<std::string>& colors = {}, const Attrs& windowAttrs = {},
                         const Extra& extra = nullptr) {
    shared = CObject::create();
    shared->initRoot(nullptr);
    CObject::setSharedRoot(shared);
    EXPECT_EQ(CAppDataLocal::instance().save(CString(CDynamicPalette::kCacheName), CByteArray(), nullptr,
                                             CAppData::kDataBlockId),
              nullptr);
    CDataSetBuilder b;
    std::vector<std::string> entries;
    for (const std::string& name : colors)
      entries.push_back(b.child("ui:dynamic-color", name, b.element({{"tone", "102030"}})));
    std::vector<std::string> uiChildren{b.child("ui:dynamic-palette", "palette", b.element({}, entries))};
    if (extra)
      for (std::string& c : extra(b))
        uiChildren.push_back(std::move(c));
    const std::string uiNode = b.child("ui:ui-event-bridge", "ui", b.element({}, uiChildren));
    data = b.finish(b.element({}, {uiNode}));
    root = CObject::create();
    root->initRoot(new CObjectEventHost());
    CMemoryReaderStatic reader(data.data(), int32_t(data.size()));
    EXPECT_EQ(errorLines(root->loadDataSet(reader, false)), std::vector<std::string>{});
    ui = root->findObject(CString("ui"));
    palette = dynamic_cast<CDynamicPalette*>(root->findObject(CString("ui.palette")));
    CObject* made = nullptr;
    EXPECT_EQ(errorLines(ui->addChild(made, CString("ui:view"), CString("win"), false)), std::vector<std::string>{});
    window = dynamic_cast<CView*>(made);
    if (window == nullptr)
      return;
    window->setWindowSink(&sink);
    window->getArea().setRect(CViewRect{0, 0, 100, 80});
    EXPECT_EQ(errorLines(initChild(window, windowAttrs)), std::vector<std::string>{});
  }
  ~CViewTestTree() {
    root->destroy();
    CObject::setSharedRoot(nullptr);
    shared->destroy();
  }
  CViewTestTree(const CViewTestTree&) = delete;
  CViewTestTree& operator=(const CViewTestTree&) = delete;

  // The attributes as a data set sets them, then init, postInit, initChilds.
  static CError* initChild(CObject* child, const Attrs& attrs) {
    for (const auto& [name, text] : attrs)
      if (CError* err = child->setAttrStringFromDataSet(CString(name.c_str()), CString(text.c_str()), false))
        return err;
    if (CError* err = child->init())
      return err;
    if (CError* err = child->postInit())
      return err;
    return child->initChilds();
  }
  // The new child, or null with the error's lines in errors.
  CObject* addObject(CObject* parent, const char* tag, const char* name, const Attrs& attrs = {}) {
    CObject* child = nullptr;
    errors = errorLines(parent->addChild(child, CString(tag), CString(name), false));
    if (child != nullptr && errors.empty())
      errors = errorLines(initChild(child, attrs));
    return errors.empty() ? child : nullptr;
  }
  template <class T = CView>
  T* add(CObject* parent, const char* tag, const char* name, const Attrs& attrs = {}) {
    CObject* child = addObject(parent, tag, name, attrs);
    EXPECT_EQ(errors, std::vector<std::string>{}) << name;
    return dynamic_cast<T*>(child);
  }
  // Gives the view its rectangle and runs the layout.
  void place(CView* view, const CViewRect& rect) {
    view->getArea().setRect(rect);
    window->getAreaGraph()->queueChanged(&view->getArea());
    EXPECT_EQ(errorLines(window->updateLayout()), std::vector<std::string>{});
  }
  CColor* ramp(const char* name) const { return &palette->lookup(CString(name))->ramp; }

  CRecordingViewSink sink;
  CObject* shared = nullptr;
  CObject* root = nullptr;
  CObject* ui = nullptr;
  CDynamicPalette* palette = nullptr;
  CView* window = nullptr;
  std::vector<std::string> errors;

private:
  std::string data;
};

// The registry for view tests: the test creator table, plus
// "test:event-probe".
class CViewTestFixture : public testing::Test {
protected:
  void SetUp() override {
    static const CreatorTable probeRows[] = {
        {"test:event-probe", &CEventProbe::create, &CEventProbe::registerEvents},
        {nullptr, nullptr, nullptr},
    };
    CCreatorRegistry::instance().clear();
    ASSERT_TRUE(registerTestCreators());
    ASSERT_EQ(CObject::registerCreators(probeRows), nullptr);
  }
  void TearDown() override { CCreatorRegistry::instance().clear(); }
};

} // namespace orv::test
