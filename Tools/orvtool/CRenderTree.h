#pragma once

#include <string>

#include "UI/CRecordingViewSink.h"

namespace orv {
class CError;
class CObject;
class CView;
} // namespace orv

namespace orv::tool {

// The interface a fragment renders in: a shared tree (objects stay writable
// after initChilds), the object tree with its event host, "ui" with the
// global settings at their defaults, a plug-in control without a client
// and the root view "ui.win" with the recording sink, into which the
// fragment loads.
class CRenderTree {
public:
  CRenderTree();
  ~CRenderTree();
  CRenderTree(const CRenderTree&) = delete;
  CRenderTree& operator=(const CRenderTree&) = delete;

  // Loads the compiled fragment into the root view laid out at total scale.
  [[nodiscard]] CError* load(const std::string& dataSet, double scale);
  CView* getWindow() const noexcept { return window; }
  CRecordingViewSink& getSink() noexcept { return sink; }

private:
  CRecordingViewSink sink;
  CObject* shared = nullptr;
  CObject* root = nullptr;
  CView* window = nullptr;
};

} // namespace orv::tool
