#pragma once

#include "Core/COrvMemAllocator.h"

namespace orv {

// Base of the per-instance state that the processes and modules of one
// instance share through the instance's CPagedTable, under an int32 key (the
// feedback rings live under 65520). Pool-allocated; the table owns it.
class CDCDAWContextWorkspace : public COrvMemAllocator {
public:
  CDCDAWContextWorkspace() noexcept = default;
  virtual ~CDCDAWContextWorkspace() = default;
  CDCDAWContextWorkspace(const CDCDAWContextWorkspace&) = delete;
  CDCDAWContextWorkspace& operator=(const CDCDAWContextWorkspace&) = delete;
};

} // namespace orv
