#pragma once

namespace orv {

class CAttrMap;
class CError;
class CString;

// What the window shared data asks of the window opener (the child
// "window-opener"): a window made from a run-time template for its owner,
// at once or once the wait-for object exists.
class IWindowOpener {
public:
  [[nodiscard]] virtual CError* waitOpen(const CString& owner, const CString& templateName, const CString& childName,
                                         const CAttrMap& params, const CString& waitFor, bool showErrors) = 0;

protected:
  ~IWindowOpener() = default;
};

} // namespace orv
