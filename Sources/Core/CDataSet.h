#pragma once

#include <cstdint>

#include "Core/CCheckedObject.h"

namespace orv {

class CByteArray;
class CError;
class CInputStream;
class COutputStream;
class CString;

// Base of the binary data objects that are read and written as a whole
// (image sets, fonts). The derived class owns the format; the base only adds
// the ways to load and save it and writes nothing of its own.
class CDataSet : public CCheckedObject {
public:
  // Four characters, the first in the lowest byte.
  static constexpr uint32_t makeTypeId(char a, char b, char c, char d) noexcept {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
  }
  static constexpr uint32_t kImageSetTypeId = 1936158057; // "imgs"
  static constexpr uint32_t kFontTypeId = 1953394534;     // "font"

  CDataSet() noexcept = default;
  virtual ~CDataSet() = default;

  // The kind of data, for tools.
  virtual uint32_t typeId() const noexcept = 0;
  // Replaces the content by what the stream holds.
  [[nodiscard]] virtual CError* read(CInputStream& in) noexcept = 0;
  // Writes the whole content.
  [[nodiscard]] virtual CError* write(COutputStream& out) const noexcept = 0;

  // Reads the embedded resource of that name, or the file of that name when
  // no resource has it.
  [[nodiscard]] CError* loadResource(const CString& name) noexcept;
  // Reads the array's bytes; the array must outlive the call.
  [[nodiscard]] CError* loadMemory(const CByteArray& bytes) noexcept;
  // Replaces the file by the content: written to a temporary file beside it,
  // forced to the disk and renamed over it. On failure the old file is left
  // as it was and the temporary file is removed. The standard stream names
  // of the tools ("*", "*e") are written directly.
  [[nodiscard]] CError* saveFile(const CString& path) const noexcept;
  // Replaces out by exactly the bytes write produces; out is unchanged on
  // failure.
  [[nodiscard]] CError* saveMemory(CByteArray& out) const noexcept;
};

static_assert(CDataSet::kImageSetTypeId == CDataSet::makeTypeId('i', 'm', 'g', 's'));
static_assert(CDataSet::kFontTypeId == CDataSet::makeTypeId('f', 'o', 'n', 't'));

} // namespace orv
