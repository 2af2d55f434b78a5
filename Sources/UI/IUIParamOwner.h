#pragma once

#include <cstdint>

namespace orv {

class CError;
class CUIParam;

// What an interface parameter tells its parent: CUIParamUpdateHandler
// implements it, so that the parameter needs nothing more of its control.
class IUIParamOwner {
public:
  virtual ~IUIParamOwner() = default;

  [[nodiscard]] virtual CError* registerUIParam(CUIParam* param) = 0;
  // The parameter leaves (it is being destroyed): the owner drops every
  // pointer it holds to it.
  virtual void unregisterUIParam(CUIParam* param) noexcept = 0;
  [[nodiscard]] virtual CError* activateUIParam(CUIParam* param) = 0;
  [[nodiscard]] virtual CError* deactivateUIParam(CUIParam* param) = 0;
  // elementCount 0: any element may have changed.
  [[nodiscard]] virtual CError* handleUIParam(CUIParam* param, int32_t elementOffset, int32_t elementCount) = 0;
};

} // namespace orv
