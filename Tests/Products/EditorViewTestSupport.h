#pragma once

// The product's editor view opened in-process on a VST3 instance, as a host
// opens it: a host frame that offers a run loop (a CFakeRunLoop) and
// answers resizeView with onSize, and an interface data set of the test's
// own put in place of "UserInterface.xml" for the length of the test.
//
//   CEditorViewFixture: an instance (CAdapterFixture), the factory
//   registered; makeView() gives a view with one reference.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "AdapterTestSupport.h"
#include "CComponentHandler.h"
#include "Core/CResourceRegistry.h"
#include "Core/EmbeddedResourceRow.h"
#include "Support/CDataSetBuilder.h"
#include "Support/CFakeRunLoop.h"
#include "TandemEcho/CAudioWrapperVST3Editor.h"
#include "pluginterfaces/gui/iplugview.h"

namespace orv::test {

// IPlugFrame of a host: resizeView is recorded, then answered with onSize
// (as hosts do, inside the call). Its run loop is offered unless runLoop is
// null.
class CHostFrame : public Steinberg::IPlugFrame {
public:
  explicit CHostFrame(CFakeRunLoop* runLoop) noexcept : runLoop(runLoop) {}

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
    using namespace Steinberg;
    if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, IPlugFrame::iid)) {
      addRef();
      *obj = static_cast<IPlugFrame*>(this);
      return kResultOk;
    }
    if (runLoop != nullptr && FUnknownPrivate::iidEqual(iid, Linux::IRunLoop::iid))
      return runLoop->queryInterface(iid, obj);
    *obj = nullptr;
    return kNoInterface;
  }
  Steinberg::uint32 PLUGIN_API addRef() override { return ++refs; }
  Steinberg::uint32 PLUGIN_API release() override { return --refs; }
  Steinberg::tresult PLUGIN_API resizeView(Steinberg::IPlugView* view, Steinberg::ViewRect* size) override {
    if (view == nullptr || size == nullptr)
      return Steinberg::kInvalidArgument;
    resizes.push_back(*size);
    return view->onSize(size);
  }

  CFakeRunLoop* runLoop;
  std::vector<Steinberg::ViewRect> resizes;
  int refs = 0;
};

// The interface data set of a test in place of the product's for as long
// as it lives (the registry's entry is put back afterwards).
class CInterfaceDataOverride {
public:
  explicit CInterfaceDataOverride(const std::string& dataSet) {
    if (const CResourceRegistry::CEntry* entry =
            CResourceRegistry::find(CString(CAudioWrapperVST3Editor::kDataSetName))) {
      previous = reinterpret_cast<const char*>(entry->data) - 4;
    }
    CDataSetBuilder::u32(blob, uint32_t(dataSet.size()));
    blob += dataSet;
    const EmbeddedResourceRow rows[] = {{blob.data(), CAudioWrapperVST3Editor::kDataSetName}, {nullptr, ""}};
    CResourceRegistry::registerTable(rows);
  }
  ~CInterfaceDataOverride() {
    if (previous != nullptr) {
      const EmbeddedResourceRow rows[] = {{previous, CAudioWrapperVST3Editor::kDataSetName}, {nullptr, ""}};
      CResourceRegistry::registerTable(rows);
    }
  }
  CInterfaceDataOverride(const CInterfaceDataOverride&) = delete;
  CInterfaceDataOverride& operator=(const CInterfaceDataOverride&) = delete;

private:
  std::string blob;
  const char* previous = nullptr;
};

// An interface data set: "ui" with the window shared data and the timer
// templates; with a main window ("ui.main-window", width x height units,
// its renderer and two timers) unless withMainWindow is false.
inline std::string interfaceDataSet(bool withMainWindow, int width = 800, int height = 480) {
  CDataSetBuilder b;
  std::vector<std::string> ui{
      b.child("ui:window-shared-data", "window-shared-data", b.element({})),
      b.templ("ui:update-timer-group", "ui:update-timer-group", b.element({{"timer-tag", "core:timer"}})),
      b.templ("core:timer", "core:timer", b.element({})),
      b.templ("ui:update-timer", "ui:update-timer", b.element({{"order-asc", "0"}})),
      b.templ("ui:interval-timer", "ui:interval-timer", b.element({{"interval", "1.0"}})),
  };
  if (withMainWindow) {
    std::vector<std::string> timers{
        b.child("ui:update-timer", "render-timer", b.element({{"order-asc", "1000"}, {"fps", "40"}})),
        b.child("ui:interval-timer", "update-actual-pos-timer", b.element({{"interval", "0.3"}})),
    };
    ui.push_back(b.child(
        "ui:view", "main-window",
        b.element({{"width", std::to_string(width)}, {"height", std::to_string(height)}, {"window-alignment", "bottom"}},
                  {b.child("ui:window-renderer", "window-renderer",
                           b.element({{"is-main-window", "true"}, {"timer-tag", "ui:update-timer"}, {"fps", "40"}}, timers))})));
  }
  return b.finish(b.element({}, {b.child("ui:ui-event-bridge", "ui", b.element({}, ui))}));
}

class CEditorViewFixture : public CAdapterFixture<orvload::CComponentHandler> {
protected:
  void SetUp() override {
    CAdapterFixture::SetUp();
    CAudioWrapperVST3Editor::registerFactory();
  }
  void TearDown() override {
    EXPECT_TRUE(runLoop.events.empty());
    EXPECT_TRUE(runLoop.timers.empty());
    EXPECT_EQ(runLoop.refs, 0);
    EXPECT_EQ(frame.refs, 0);
    CAdapterFixture::TearDown();
  }

  // A new view of the instance with one reference (null fails the test).
  Steinberg::IPlugView* makeView() {
    Steinberg::IPlugView* view = controller->createView("editor");
    EXPECT_NE(view, nullptr);
    return view;
  }
  static CAudioWrapperVST3Editor* editorOf(Steinberg::IPlugView* view) {
    return static_cast<CAudioWrapperVST3Editor*>(view);
  }

  CFakeRunLoop runLoop;
  CHostFrame frame{&runLoop};
  // A host window id of the headless display.
  void* const parent = reinterpret_cast<void*>(uintptr_t(0x2a00001));
};

} // namespace orv::test
