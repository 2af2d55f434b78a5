#pragma once

// A view for render tests: paints its content layer in one flat colour
// ("test-rgb" as RRGGBB hex, opaque white by default), counts its prepareDraw calls
// and can refuse to paint (paints = false). Register kFillProbeRows.
//
//   auto* v = tree.add<test::CFillProbeView>(tree.window, "test:fill-probe", "v", {{"test-rgb", "ff0000"}});

#include <cstdint>
#include <cstdlib>

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CreatorTable.h"
#include "Other/CColor.h"
#include "UI/CView.h"

namespace orv::test {

class CFillProbeView : public CView {
public:
  static CObject* create() { return new CFillProbeView(); }
  static void registerEvents(CClassInfo* info) {
    CView::registerEvents(info);
    ORV_BIND_ATTR(info, "test-rgb", CFillProbeView, attrRgb);
  }
  CError* attrRgb(CAttrValue& value) {
    CString text;
    value.getText(text);
    const long rgb = std::strtol(CString::copyNarrow(text).narrowData(), nullptr, 16);
    fill.setLinear(int32_t(rgb >> 16 & 255), int32_t(rgb >> 8 & 255), int32_t(rgb & 255));
    return nullptr;
  }
  bool prepareDraw() override {
    ++prepares;
    return paints;
  }
  void paint(const CPaintContext& context) override { fillPaintLayer(context, 1, &fill); }

  CColor fill;
  int prepares = 0;
  bool paints = true;
};

inline const CreatorTable kFillProbeRows[] = {
    {"test:fill-probe", &CFillProbeView::create, &CFillProbeView::registerEvents},
    {nullptr, nullptr, nullptr},
};

} // namespace orv::test
