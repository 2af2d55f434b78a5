#pragma once

#include <zlib.h>

#include "Core/COrvMemAllocator.h"
#include "Core/CString.h"

namespace orv {

// The zlib stream record shared by the inflating and the deflating stream.
// zlib's memory requests are served by the pool.
class CZipStream : public COrvMemAllocator {
public:
  CZipStream(const CZipStream&) = delete;
  CZipStream& operator=(const CZipStream&) = delete;

protected:
  CZipStream() noexcept;
  ~CZipStream() = default;

  // Clears the record and installs the pool callbacks; call before an init.
  void resetStream() noexcept;
  // zlib's message text, empty when it has none.
  CString zlibMessage() const noexcept;

  z_stream zstream;
};

} // namespace orv
