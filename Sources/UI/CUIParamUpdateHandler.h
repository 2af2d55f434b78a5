#pragma once

#include <cstdint>

#include "Core/CMap.h"
#include "Core/CString.h"
#include "UI/IUIParamOwner.h"

namespace orv {

class CError;
class CObject;
class CUIParam;

// The second base of every control that holds interface parameters. Its
// interface parameters find it through their parent, register with it and
// report activity and value changes to it.
//
// Without slots every report goes straight to one of the virtual operations.
// With slots (declared by path before the children exist) each arriving
// interface parameter binds to the first slot whose path denotes its full
// name; the required slots decide whether the handler is active and whether
// the control's view is disabled, and value changes are reported per slot.
// Main thread only.
class CUIParamUpdateHandler : public IUIParamOwner {
public:
  struct CSlotChange {
    int32_t elementOffset = 0;
    int32_t elementCount = 0;
    CUIParam* param = nullptr;
    int32_t slot = 0;
  };

  CUIParamUpdateHandler() noexcept = default;
  ~CUIParamUpdateHandler() override;
  CUIParamUpdateHandler(const CUIParamUpdateHandler&) = delete;
  CUIParamUpdateHandler& operator=(const CUIParamUpdateHandler&) = delete;

  // Without slots.
  virtual void uiParamRegistered(CUIParam* param);
  // The parameter goes away; with or without slots.
  virtual void uiParamUnregistered(CUIParam* param) noexcept;
  virtual void uiParamActivated(CUIParam* param);
  virtual void uiParamDeactivated(CUIParam* param);
  [[nodiscard]] virtual CError* uiParamValuesChanged(CUIParam* param, int32_t elementOffset, int32_t elementCount);
  // With slots.
  [[nodiscard]] virtual CError* uiParamSlotChanged(const CSlotChange& change);
  [[nodiscard]] virtual CError* uiParamActivityChanged(bool active);

  // Declares the next slot; returns its number.
  int32_t addUIParamSlot(const CString& path, bool required);
  [[nodiscard]] CError* registerUIParam(CUIParam* param) override;
  // Empties the slots bound to it; the activity is computed again when
  // asked (not here: the tree may be going away).
  void unregisterUIParam(CUIParam* param) noexcept override;
  [[nodiscard]] CError* activateUIParam(CUIParam* param) override;
  [[nodiscard]] CError* deactivateUIParam(CUIParam* param) override;
  [[nodiscard]] CError* handleUIParam(CUIParam* param, int32_t elementOffset, int32_t elementCount) override;
  // Recomputes the active flag and the view's disabled flag from the
  // required slots.
  [[nodiscard]] CError* checkUIParamActivity();

  bool isUIParamActive() const noexcept { return uiParamActive; }
  bool hasUIParamSlots() const noexcept { return hasSlots; }
  int32_t getUIParamSlotCount() const noexcept { return slotCount; }
  // The interface parameter bound to the slot, or null.
  CUIParam* getSlotParam(int32_t slot) const noexcept;

  // Behaviour flags; controls set them in their constructors or init.
  bool disableWhenAbsent = true;
  bool disableWhenInactive = true;
  bool absentAllowed = false;

private:
  struct CSlot {
    bool required = false;
    CString path;
    CUIParam* param = nullptr;
  };

  // The view's own "is-disabled", then the required slots.
  bool computeDisabled(CObject* object) const;

  bool uiParamActive = false;
  bool hasSlots = false;
  int32_t slotCount = 0;
  CMap<int32_t, CSlot> slots;
};

} // namespace orv
