#pragma once

#include <cstdint>

#include "Core/CObject.h"
#include "Core/COwnedPtr.h"
#include "UI/CViewArea.h"
#include "UI/CViewAreaUpdateHandler.h"
#include "UI/IViewAreaOwner.h"

namespace orv {

class CAttrValue;
class CClassInfo;
class CError;
class CViewAreaGraph;
class IViewWindowSink;

// The first level of the view chain: a view's place in its window. The
// parent view is the nearest ancestor that is a view (none for a root
// view); the root view is the root of the window's layout tree, the first
// ancestor view with no view above it or with "is-root-view", its own for
// a root. The root view is also the window owner: it carries "window" and
// holds the window sink and the layout (CViewAreaGraph); every other view
// reaches them through it. The fields the chain shares live here; the
// cached flags ("is-focusable" and the others) follow their attributes.
class CViewBase : public CObject, public CViewAreaUpdateHandler, public IViewAreaOwner {
public:
  CViewBase() noexcept;
  ~CViewBase() override;

  // Links the view to its parent and root view; a root view makes its layout.
  [[nodiscard]] CError* init() override;

  // CView gives these as CView pointers.
  CViewBase* getParentView() const noexcept { return parentView; }
  CViewBase* getRootView() const noexcept { return rootView; }
  CViewBase* getWindowOwner() const noexcept { return rootView; }
  bool isRootView() const noexcept;
  CViewArea& getArea() noexcept { return area; }
  const CViewArea& getArea() const noexcept { return area; }
  // The root view's layout and window sink; null before init or without a window.
  CViewAreaGraph* getAreaGraph() const noexcept;
  IViewWindowSink* getSink() const noexcept;
  // A root view's window (the window layer, or a test's fake); not owned.
  void setWindowSink(IViewWindowSink* s) noexcept { sink = s; }

  // The layout's calls: place this area (a root sized from "width" and
  // "height"), clipped by the ancestors its unclip level keeps, tell the
  // sector map and the view, then arrange and place the child views; and
  // measure the content (updateContentSize).
  [[nodiscard]] CError* placeArea() override;
  // placeArea found the area moved or resized (or placed for the first
  // time); here nothing.
  virtual void areaMoved() {}
  [[nodiscard]] CError* measureArea() override { return updateContentSize(); }
  CViewArea* remeasure() override;
  CViewArea* getParentArea() const noexcept override { return parentView != nullptr ? &parentView->area : nullptr; }
  void queueAreaChanged() override;
  // The window's clock in seconds; 0 without a window.
  double getCurrentTime() const;
  // The pointer factor: window pixels per pointer pixel.
  double getWindowScale() const noexcept { return 1.0; }
  // The total scale f of the window (units to pixels), from the root's area.
  double getDisplayScale() const noexcept;
  // The window's scale record, held by the root view's area.
  const CViewArea::CScale& getScaleRecord() const noexcept;

  double getVisibilityFactor() const noexcept { return visibilityFactor; }
  double getOpacity() const noexcept { return opacity; }
  double getDrawOpacity() const noexcept { return drawOpacity; }
  bool isDynamic() const noexcept { return dynamicFlag; }
  bool isDisabled() const noexcept { return disabled; }
  // Disabled itself or through a parent view.
  bool isEffectivelyDisabled() const noexcept { return effectivelyDisabled; }
  int32_t getZIndex() const noexcept { return zIndex; }

  bool isFocusable = false;
  bool isScrollable = false;
  bool isDecorative = false;
  bool isClickThrough = false;
  bool isIntercepting = false;
  bool isInterceptingAllowChilds = false;
  bool isInterceptingHoverOther = false;

  [[nodiscard]] virtual CError* attrIsFocusable(CAttrValue& value);
  [[nodiscard]] virtual CError* attrIsScrollable(CAttrValue& value);
  [[nodiscard]] virtual CError* attrIsDecorative(CAttrValue& value);
  [[nodiscard]] virtual CError* attrIsClickThrough(CAttrValue& value);
  [[nodiscard]] virtual CError* attrIsIntercepting(CAttrValue& value);
  [[nodiscard]] virtual CError* attrIsInterceptingAllowChilds(CAttrValue& value);
  [[nodiscard]] virtual CError* attrIsInterceptingHoverOther(CAttrValue& value);
  [[nodiscard]] virtual CError* attrIsDynamic(CAttrValue& value);

  static void registerEvents(CClassInfo* info);

protected:
  // The view named by "placement-match" (a sibling first, then a full
  // name); null for none, itself or a cycle of "match" views.
  CViewBase* findMatch() const;
  CViewBase* findMatchTarget() const;
  CString placementMatch;

private:
  // Compact size from "compact-width"/"-height" or the docked children;
  // true when it changed.
  bool measureCompact() noexcept;
  void measureSubtree() noexcept;
  void arrangeChildren();
  CViewRect placeChild(CViewBase& child, CViewRect& remaining, const CViewRect& inner);
  CViewRect clipBounds() const noexcept;
  // The rectangle the children are arranged in: inner, or for a scrollable
  // area its content moved by -offset x content.
  CViewRect scrolledContent(const CViewRect& inner) const noexcept;
  // "offset-x/-y" of a view that does not scroll: a shift of its rectangle.
  void shiftByOffsets(CViewRect& r) const noexcept;
  bool matchWarned = false;

protected:
  CViewBase* parentView = nullptr;
  CViewBase* rootView = nullptr;
  CViewArea area;
  // Root view only.
  COwnedPtr<CViewAreaGraph> areaGraph;
  IViewWindowSink* sink = nullptr;

  double visibilityFactor = 1.0;
  double opacity = 1.0;
  double drawOpacity = 1.0;
  bool dynamicFlag = false;
  bool disabled = false;
  bool effectivelyDisabled = false;
  int32_t zIndex = 0;
  // "z-index" given: the view does not follow its parent's.
  bool ownZIndex = false;
};

} // namespace orv
