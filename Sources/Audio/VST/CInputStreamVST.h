#pragma once

#include "Core/CPosInputStream.h"

namespace Steinberg {
class IBStream;
}

namespace orv::vst {

// The host's state stream as one of our input streams, for the length of
// one host call (it neither owns nor releases the host's stream). Every host
// result is checked: a failed read, or one that gives fewer bytes than read
// asked for, is an error, so a damaged state never passes as read. Position
// and size come from the host's tell and seek; a host that cannot seek
// reports errors there, and readers fall back to their caps.
class CInputStreamVST : public CPosInputStream {
public:
  explicit CInputStreamVST(Steinberg::IBStream* host) noexcept : host(host) {}
  ~CInputStreamVST() override = default;
  CInputStreamVST(const CInputStreamVST&) = delete;
  CInputStreamVST& operator=(const CInputStreamVST&) = delete;

  [[nodiscard]] CError* read(void* dest, int32_t count) noexcept override;
  // Fewer bytes only at the end of the host's data (a read of 0 bytes).
  [[nodiscard]] CError* readAvail(void* dest, int32_t* count) noexcept override;
  [[nodiscard]] CError* getPosition(int64_t* position) noexcept override;
  [[nodiscard]] CError* setPosition(int64_t position) noexcept override;
  [[nodiscard]] CError* getSize(int64_t* size) noexcept override;

private:
  // Reads until count bytes or the end; *got receives how many.
  [[nodiscard]] CError* readUpTo(void* dest, int32_t count, int32_t* got) noexcept;

  Steinberg::IBStream* host;
};

} // namespace orv::vst
