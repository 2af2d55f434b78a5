#pragma once

namespace orv {

// The names a view answers: the fixed class table of CView with its chain
// (CViewBase, CViewBaseCtlEvents, CViewBaseState, CViewBasePlacement), the
// attributes it only stores, and the events it sends. A class derived from
// CView starts from this table. Every object also answers
// "release-child-bridged".
struct CViewClassTable {
  // Attributes with a handler.
  static constexpr const char* kAttributes[] = {
      "color", "compact-height", "compact-width", "draw-opacity", "inner-border", "is-click-through",
      "is-decorative", "is-disabled", "is-dynamic", "is-focusable", "is-hidden", "is-intercepting",
      "is-intercepting-allow-childs", "is-intercepting-hover-other", "is-scrollable", "min-ratio-x", "min-ratio-y",
      "offset-x", "offset-y",
      "opacity", "outer-border", "ratio-x", "ratio-y", "spread", "z-index", "height", "min-height", "min-width",
      "placement", "placement-match", "unclip-level", "width",
  };
  // Attributes read where they are used, without a handler.
  static constexpr const char* kStored[] = {
      "hint", "image-set", "image-set-range", "is-root-view", "is-window-draggable", "palette",
      "popup-result-target", "shared-color", "win-error-message-tag", "window",
  };
  static constexpr const char* kEventsWithoutData[] = {
      "blur", "close-window", "minimize-window", "mouse-cancel", "mouse-cancel-r", "mouse-enter",
      "mouse-enter-top", "mouse-exit", "mouse-exit-top", "mouse-top-exit", "request-view-area-updates",
  };
  static constexpr const char* kEventsWithData[] = {
      "focus", "key-press", "key-release", "mouse-move", "mouse-press", "mouse-press-r", "mouse-release",
      "mouse-release-r", "mouse-wheel", "mouse-xbutton-press", "mouse-xbutton-release", "popup-closed",
      "popup-created", "popup-result", "popup-toggle", "pre-close-window",
  };
  // Sent to the view's listeners.
  static constexpr const char* kEventsSent[] = {"update-scroller", "view-area-update", "view-ready"};
};

} // namespace orv
