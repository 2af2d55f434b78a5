// Data sets loaded as views under a root view with the recording sink (as
// orvtool render loads a fragment), laid out and rendered: in one pass and
// in sectors, which must give the same picture. Windows above 512 x 512
// pixels are laid out but not painted.

#include <cstdint>
#include <cstring>
#include <vector>

#include "Core/CError.h"
#include "Core/CMemoryReaderStatic.h"
#include "Core/CObject.h"
#include "Core/CObjectEventHost.h"
#include "FuzzSupport.h"
#include "ObjectFuzzSupport.h"
#include "Other/CLinearBitmap.h"
#include "UI/CDynamicColor.h"
#include "UI/CDynamicPalette.h"
#include "UI/CHeadlessRender.h"
#include "UI/CRecordingViewSink.h"
#include "UI/CStdEventBridge.h"
#include "UI/CView.h"
#include "UI/Controls/CFrame.h"

namespace {

using orv::fuzz::check;

constexpr int32_t kMaxPaintedSide = 512;

void registerTags() {
  static const bool done = [] {
    using orv::fuzz::registerTag;
    registerTag("core:object", &orv::CObject::create, &orv::CObject::registerEvents);
    registerTag("ui:ui-event-bridge", &orv::CStdEventBridge::create, &orv::CStdEventBridge::registerEvents);
    registerTag("ui:view", &orv::CView::create, &orv::CView::registerEvents);
    registerTag("ui:frame-base", &orv::CFrame::create, &orv::CFrame::registerEvents);
    registerTag("ui:dynamic-palette", &orv::CDynamicPalette::create, &orv::CDynamicPalette::registerEvents);
    registerTag("ui:dynamic-color", &orv::CDynamicColor::create, &orv::CDynamicColor::registerEvents);
    return true;
  }();
  (void)done;
}

std::vector<uint8_t> pixelsOf(const orv::CLinearBitmap& b) {
  std::vector<uint8_t> out;
  for (int32_t y = 0; y < b.height; ++y)
    out.insert(out.end(), b.pixel(0, y), b.pixel(0, y) + 4 * b.width);
  return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20))
    return 0;
  registerTags();
  orv::CObject* shared = orv::CObject::create();
  shared->initRoot(nullptr);
  orv::CObject::setSharedRoot(shared);
  orv::CObject* root = orv::CObject::create();
  root->initRoot(new orv::CObjectEventHost());
  orv::CRecordingViewSink sink;
  orv::CObject* ui = orv::fuzz::make(root, "ui:ui-event-bridge", "ui", {});
  orv::CObject* made = nullptr;
  check(ui->addChild(made, orv::CString("ui:view"), orv::CString("win"), false) == nullptr, "no root view");
  auto* window = dynamic_cast<orv::CView*>(made);
  check(window != nullptr, "the root view is not a view");
  window->setWindowSink(&sink);
  orv::CMemoryReaderStatic reader(data, int32_t(size));
  orv::CError* error = window->loadDataSet(reader, true);
  if (error == nullptr) {
    error = window->updateLayout();
    const orv::CIntRect pixels = window->getArea().getPixelRect();
    if (error == nullptr && pixels.width <= kMaxPaintedSide && pixels.height <= kMaxPaintedSide) {
      orv::CLinearBitmap whole, split;
      orv::CError* a = orv::CHeadlessRender::render(window, whole, 0, 0);
      orv::CError* b = orv::CHeadlessRender::render(window, split, 37, 29);
      check((a == nullptr) == (b == nullptr), "the passes disagree on failing");
      if (a == nullptr && b == nullptr)
        check(pixelsOf(whole) == pixelsOf(split), "sectors changed the picture");
      orv::CError::release(a);
      orv::CError::release(b);
    }
  }
  // Most mutations fail to load on purpose: their errors are not news.
  orv::CError::release(error);
  root->destroy();
  orv::CObject::setSharedRoot(nullptr);
  shared->destroy();
  return 0;
}
