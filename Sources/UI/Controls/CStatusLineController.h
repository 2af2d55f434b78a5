#pragma once

#include "UI/Controls/CFrame.h"

namespace orv {

class CError;

// "ui:status-line-controller": the frame of the editor's status line. The
// pointer entering it moves it to the other edge: "bottom" becomes "top",
// anything else "bottom". It adds no names to the frame's table.
class CStatusLineController : public CFrame {
public:
  CStatusLineController() noexcept = default;
  ~CStatusLineController() override = default;

  [[nodiscard]] CError* onMouseEnter() override;

  static CObject* create();
};

} // namespace orv
