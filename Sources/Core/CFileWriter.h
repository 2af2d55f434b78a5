#pragma once

#include <cstdint>

#include "Core/CCheckedObject.h"
#include "Core/CFileBase.h"
#include "Core/CPosOutputStream.h"

namespace orv {

class CError;
class CString;

// An unbuffered output stream over a file. Writes go on over short counts
// and interrupted calls. Put a COutputBufStream in front for many small
// writes.
class CFileWriter : public CCheckedObject, public CPosOutputStream, public CFileBase {
public:
  CFileWriter() noexcept = default;
  ~CFileWriter() override = default;

  // Closes what is open, then opens the file for writing, creating it when
  // missing (mode 0644): append writes after the existing content, otherwise
  // the file is emptied. "*" is the standard output ("stdout") and "*e" the
  // standard error ("stderr") while standard stream names are enabled.
  [[nodiscard]] CError* open(const CString& fileName, bool append) noexcept;

  // All count bytes, or an error.
  [[nodiscard]] CError* write(const void* src, int32_t count) noexcept override;
  // Forces the written data to the storage device. Descriptors that cannot
  // be synchronised (pipes, terminals) have nothing to force and succeed.
  [[nodiscard]] CError* flush() noexcept;
};

} // namespace orv
