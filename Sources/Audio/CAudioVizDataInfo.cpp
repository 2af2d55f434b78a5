#include "Audio/CAudioVizDataInfo.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"
#include "Core/CWriteSeqBuffer.h"

namespace orv {

CAudioVizDataInfo::CAudioVizDataInfo(const CAudioVizDataInfo& other)
  : CAudioVizData(kInfo), text(other.text), number(other.number) {
  copyBase(other);
}

CError* CAudioVizDataInfo::write(COutputStream& out) const noexcept {
  CError* error = CAudioVizData::write(out);
  if (error == nullptr)
    error = out.writeString(text);
  if (error == nullptr)
    error = out.write(&number, 4);
  return error != nullptr ? ORV_ERROR(error) : nullptr;
}

CError* CAudioVizDataInfo::read(CInputStream& in) noexcept {
  CError* error = CAudioVizData::read(in);
  if (error == nullptr)
    error = in.readString(text);
  if (error == nullptr)
    error = in.read(&number, 4);
  return error != nullptr ? ORV_ERROR(error) : nullptr;
}

int32_t CAudioVizDataInfo::streamSize() const noexcept {
  CWriteSeqBuffer sized;
  CError* error = sized.writeString(text);
  // Writing to memory never fails.
  CError::release(error);
  return kBaseBytes + sized.getSize() + 4;
}

} // namespace orv
