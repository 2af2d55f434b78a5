#pragma once

#include <cstdint>

#include "Core/CPosInputStream.h"

namespace orv {

class CError;
class CString;

// Reads an embedded resource by name, or, when no resource has that name
// and it is an absolute path, the file of that path. Embedded bytes are
// served in place (getMemoryPtr), never copied. Lives on the stack of the
// code that reads the item.
class CResourceReader : public CPosInputStream {
public:
  CResourceReader() noexcept = default;
  ~CResourceReader() override;
  CResourceReader(const CResourceReader&) = delete;
  CResourceReader& operator=(const CResourceReader&) = delete;

  // Drops the previous item, then opens the registered resource of exactly
  // that name, else the file at that absolute path for reading (without a
  // lock). A relative name that is not embedded is an error naming it.
  [[nodiscard]] CError* open(const CString& name) noexcept;

  // Before a successful open there is nothing to read: null, and every other
  // operation fails.
  const uint8_t* getMemoryPtr() noexcept override;
  [[nodiscard]] CError* skip(int32_t count) noexcept override;
  [[nodiscard]] CError* read(void* dest, int32_t count) noexcept override;
  [[nodiscard]] CError* readAvail(void* dest, int32_t* count) noexcept override;
  [[nodiscard]] CError* getPosition(int64_t* position) noexcept override;
  [[nodiscard]] CError* setPosition(int64_t position) noexcept override;
  [[nodiscard]] CError* getSize(int64_t* size) noexcept override;

private:
  [[nodiscard]] CError* notOpen() const noexcept;

  CPosInputStream* inner = nullptr;
};

} // namespace orv
