#pragma once

namespace orv {

class CError;
struct CViewRect;

// The second base of every view: what the layout calls. handleViewAreaUpdate
// runs after the view's area changed, with its full rectangle and its
// visible one (the full one widened by "spread" and clipped by the ancestors
// and the window); updateContentSize when the layout measures the content.
class CViewAreaUpdateHandler {
public:
  [[nodiscard]] virtual CError* handleViewAreaUpdate(const CViewRect& full, const CViewRect& visible) = 0;
  [[nodiscard]] virtual CError* updateContentSize() = 0;

protected:
  ~CViewAreaUpdateHandler() = default;
};

} // namespace orv
