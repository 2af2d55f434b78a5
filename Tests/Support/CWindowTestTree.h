#pragma once

// An interface tree with windows, loaded from a data set the way the editor's
// is: a root with an event host (the interface root; "VisualScale" and the
// like set before loading), the object "ui" (an event bridge) with
// "window-shared-data" and the run-time templates of the timers, then the
// windows given. window() writes a root view with its "window-renderer" and
// the renderer's timers; timer() the data set's node of a named timer.
// Needs the scratch stores and the creator tags registered
// (CViewTestFixture, then registerWindowRenderer); timers run on the headless main loop, reset around
// the tree.
//
//   test::CWindowTestTree tree;
//   tree.load({tree.window("main", {{"width", "100"}}, {{"is-main-window", "true"}})});
//   CWindowRenderer* main = tree.renderer("ui.main");

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Core/CMemoryReaderStatic.h"
#include "Core/CObject.h"
#include "Core/CObjectEventHost.h"
#include "Core/CreatorTable.h"
#include "Platform/CHeadlessDisplay.h"
#include "Platform/CMainLoop.h"
#include "Support/CDataSetBuilder.h"
#include "Support/TestText.h"
#include "UI/CView.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"

namespace orv::test {

// "ui:window-renderer" as the renderer (the test creator table leaves the
// tag to the tests, some of which make windows of their own).
inline void registerWindowRenderer() {
  static const CreatorTable rows[] = {
      {"ui:window-renderer", &CWindowRenderer::create, &CWindowRenderer::registerEvents},
      {nullptr, nullptr, nullptr},
  };
  EXPECT_EQ(CObject::registerCreators(rows), nullptr);
}

class CWindowTestTree {
public:
  using Attrs = CDataSetBuilder::Attrs;

  // Attributes of the interface root, set before the data set loads.
  explicit CWindowTestTree(const Attrs& rootAttrs = {}) {
    plat::CMainLoop::instance().reset();
    plat::CHeadlessDisplay::instance().reset();
    shared = CObject::create();
    shared->initRoot(nullptr);
    CObject::setSharedRoot(shared);
    root = CObject::create();
    root->initRoot(new CObjectEventHost());
    for (const auto& [name, value] : rootAttrs)
      EXPECT_EQ(root->setAttrString(CString(name.c_str()), CString(value.c_str()), false), nullptr);
  }
  ~CWindowTestTree() {
    root->destroy();
    CObject::setSharedRoot(nullptr);
    shared->destroy();
    plat::CMainLoop::instance().reset();
    plat::CHeadlessDisplay::instance().reset();
  }
  CWindowTestTree(const CWindowTestTree&) = delete;
  CWindowTestTree& operator=(const CWindowTestTree&) = delete;

  // The node of a timer the renderers have: "render-timer", "auto-click-timer"
  // and "deactivate-timer" are update timers at 40 fps, any other an interval
  // timer of 0.3 s.
  std::string timer(const std::string& name) {
    if (name == "render-timer")
      return b.child("ui:update-timer", name, b.element({{"order-asc", "1000"}, {"fps", "40"}}));
    if (name == "auto-click-timer" || name == "deactivate-timer")
      return b.child("ui:update-timer", name, b.element({{"order-asc", "0"}, {"fps", "40"}}));
    return b.child("ui:interval-timer", name, b.element({{"interval", "0.3"}}));
  }
  // The render and actual-position timers, and each name of extra.
  std::vector<std::string> timers(const std::vector<std::string>& extra = {}) {
    std::vector<std::string> nodes{timer("render-timer"), timer("update-actual-pos-timer")};
    for (const std::string& name : extra)
      nodes.push_back(timer(name));
    return nodes;
  }
  // A root view (100 x 80 units, "window-alignment" "bottom", unless
  // viewAttrs say otherwise) with its renderer ("timer-tag" "ui:update-timer",
  // "fps" 40, unless rendererAttrs say otherwise); rendererChildren default
  // to timers(); views are the root view's other children, after the
  // renderer. The window opens as it loads; a root view 0 units wide keeps
  // it closed.
  std::string window(const std::string& name, const Attrs& viewAttrs = {}, const Attrs& rendererAttrs = {},
                     const std::vector<std::string>* rendererChildren = nullptr,
                     const std::vector<std::string>& views = {}) {
    // The attributes given replace the defaults of their name; the others
    // follow them.
    const auto merged = [](Attrs defaults, const Attrs& given) {
      for (const auto& [key, value] : given) {
        bool replaced = false;
        for (auto& [k, v] : defaults)
          if (k == key) {
            v = value;
            replaced = true;
          }
        if (!replaced)
          defaults.emplace_back(key, value);
      }
      return defaults;
    };
    const Attrs attrs = merged({{"width", "100"}, {"height", "80"}, {"window-alignment", "bottom"}}, viewAttrs);
    const Attrs renderer = merged({{"timer-tag", "ui:update-timer"}, {"fps", "40"}}, rendererAttrs);
    std::vector<std::string> children{b.child(
        "ui:window-renderer", "window-renderer",
        b.element(renderer, rendererChildren != nullptr ? *rendererChildren : timers()))};
    children.insert(children.end(), views.begin(), views.end());
    return b.child("ui:view", name, b.element(attrs, children));
  }
  // Loads "ui" with the shared data (with sharedChildren), the templates and
  // the nodes given; the load's error lines (none on success).
  std::vector<std::string> load(const std::vector<std::string>& nodes,
                                const std::vector<std::string>& sharedChildren = {}) {
    std::vector<std::string> ui{
        b.child("ui:window-shared-data", "window-shared-data", b.element({}, sharedChildren)),
        b.templ("ui:update-timer-group", "ui:update-timer-group", b.element({{"timer-tag", "core:timer"}})),
        b.templ("core:timer", "core:timer", b.element({})),
        b.templ("ui:update-timer", "ui:update-timer", b.element({{"order-asc", "0"}})),
        b.templ("ui:interval-timer", "ui:interval-timer", b.element({{"interval", "1.0"}})),
    };
    ui.insert(ui.end(), nodes.begin(), nodes.end());
    data = b.finish(b.element({}, {b.child("ui:ui-event-bridge", "ui", b.element({}, ui))}));
    CMemoryReaderStatic reader(data.data(), int32_t(data.size()));
    return errorLines(root->loadDataSet(reader, false));
  }

  CObject* find(const char* path) const { return root->findObject(CString(path)); }
  CView* view(const char* path) const { return dynamic_cast<CView*>(find(path)); }
  // The renderer of the root view at path.
  CWindowRenderer* renderer(const std::string& path) const {
    return dynamic_cast<CWindowRenderer*>(find((path + ".window-renderer").c_str()));
  }
  CWindowSharedData* sharedData() const {
    return dynamic_cast<CWindowSharedData*>(find("ui.window-shared-data"));
  }

  CDataSetBuilder b;
  CObject* shared = nullptr;
  CObject* root = nullptr;

private:
  std::string data;
};

} // namespace orv::test
