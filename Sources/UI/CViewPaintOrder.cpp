#include "UI/CViewPaintOrder.h"

#include <algorithm>

#include "UI/CView.h"

namespace orv {

void CViewPaintOrder::collect(CView* root, CArray<CView*>& out) {
  out.clear();
  if (root == nullptr)
    return;
  walk(root, out);
  // Stable: tree order stays the tiebreak.
  std::stable_sort(out.begin(), out.end(),
                   [](const CView* a, const CView* b) { return a->getZIndex() < b->getZIndex(); });
}

void CViewPaintOrder::walk(CView* view, CArray<CView*>& out) {
  if (!view->getArea().isShown())
    return;
  out.add(view);
  for (int32_t i = 0; i < view->getChildCount(); ++i) {
    auto* child = dynamic_cast<CView*>(view->getChild(i));
    if (child != nullptr && !child->isRootView())
      walk(child, out);
  }
}

} // namespace orv
