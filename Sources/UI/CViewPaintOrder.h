#pragma once

#include "Core/CArray.h"

namespace orv {

class CView;

// The order a window paints its views in: ascending z-index, tree order
// (parents before children, siblings in child order) among equal values.
// A child without "z-index" inherits its parent's value and so always paints
// above it; "topmost N" lies above every plain value. Hidden views leave the
// list with their subtrees; views of another root view (a popup's) belong
// to their own window.
class CViewPaintOrder {
public:
  static void collect(CView* root, CArray<CView*>& out);

private:
  static void walk(CView* view, CArray<CView*>& out);
};

} // namespace orv
