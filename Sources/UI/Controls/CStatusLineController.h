#pragma once

#include "UI/Controls/CFrame.h"

namespace orv {

// "ui:status-line-controller": the frame of the editor's status line. It
// adds no names to the frame's table.
class CStatusLineController : public CFrame {
public:
  CStatusLineController() noexcept = default;
  ~CStatusLineController() override = default;

  static CObject* create();
};

} // namespace orv
