#pragma once

#include "Core/COutputStream.h"

namespace Steinberg {
class IBStream;
}

namespace orv::vst {

// The host's state stream as one of our output streams, for the length of
// one host call (it neither owns nor releases the host's stream). Every host
// result is checked: a failed write, or one that takes fewer bytes than
// given, is an error, so a lost state is never reported as saved.
class COutputStreamVST : public COutputStream {
public:
  explicit COutputStreamVST(Steinberg::IBStream* host) noexcept : host(host) {}
  ~COutputStreamVST() override = default;
  COutputStreamVST(const COutputStreamVST&) = delete;
  COutputStreamVST& operator=(const COutputStreamVST&) = delete;

  [[nodiscard]] CError* write(const void* src, int32_t count) noexcept override;

private:
  Steinberg::IBStream* host;
};

} // namespace orv::vst
