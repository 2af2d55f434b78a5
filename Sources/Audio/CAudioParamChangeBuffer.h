#pragma once

#include "Audio/CAudioParamData.h"
#include "Core/CArray.h"
#include "Core/CCheckedObject.h"

namespace orv {

// Owns what a change record read from a stream points to; it must outlive
// every use of that record.
class CAudioParamChangeBuffer : public CCheckedObject {
public:
  CAudioParamChangeBuffer() noexcept = default;
  ~CAudioParamChangeBuffer();
  CAudioParamChangeBuffer(const CAudioParamChangeBuffer&) = delete;
  CAudioParamChangeBuffer& operator=(const CAudioParamChangeBuffer&) = delete;

  CAudioParamData items;
  CArray<double, 8> values;
};

} // namespace orv
