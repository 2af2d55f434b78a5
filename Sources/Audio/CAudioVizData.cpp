#include "Audio/CAudioVizData.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"
#include "Core/CString.h"

namespace orv {

namespace {

CError* readI32(CInputStream& in, int32_t& v) noexcept { return in.read(&v, 4); }
CError* readF64(CInputStream& in, double& v) noexcept { return in.read(&v, 8); }
CError* writeI32(COutputStream& out, int32_t v) noexcept { return out.write(&v, 4); }
CError* writeF64(COutputStream& out, double v) noexcept { return out.write(&v, 8); }

} // namespace

CError* CAudioVizData::write(COutputStream& out) const noexcept {
  CError* error = writeI32(out, channel);
  if (error == nullptr)
    error = writeI32(out, group);
  if (error == nullptr)
    error = writeI32(out, element);
  if (error == nullptr)
    error = writeF64(out, time);
  if (error == nullptr)
    error = writeI32(out, slot);
  return error != nullptr ? ORV_ERROR(error) : nullptr;
}

CError* CAudioVizData::read(CInputStream& in) noexcept {
  CError* error = readI32(in, channel);
  if (error == nullptr)
    error = readI32(in, group);
  if (error == nullptr)
    error = readI32(in, element);
  if (error == nullptr)
    error = readF64(in, time);
  if (error == nullptr)
    error = readI32(in, slot);
  return error != nullptr ? ORV_ERROR(error) : nullptr;
}

CError* CAudioVizData::readLength(CInputStream& in, int32_t itemBytes, int32_t& n) noexcept {
  int32_t v = 0;
  if (CError* error = readI32(in, v))
    return ORV_ERROR(error);
  const int64_t left = CInputStream::bytesLeft(in);
  if (v < 0 || (left >= 0 && int64_t(v) * itemBytes > left) || int64_t(v) * itemBytes > kMaxRecordBytes)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CAudioVizData_readLength_BadLength Visualisation array length %1 does not fit the "
                     "record (%2 bytes left).",
                     CString::fromInt(v), CString::fromInt64(left));
  n = v;
  return nullptr;
}

CError* CAudioVizData::writeEnvelope(COutputStream& out) const noexcept {
  CError* error = writeI32(out, kind);
  if (error == nullptr)
    error = writeI32(out, streamSize());
  if (error == nullptr)
    error = write(out);
  return error != nullptr ? ORV_ERROR(error) : nullptr;
}

void CAudioVizData::copyBase(const CAudioVizData& other) noexcept {
  channel = other.channel;
  group = other.group;
  element = other.element;
  time = other.time;
  slot = other.slot;
}

void CAudioVizData::release(CAudioVizData* record) noexcept {
  if (record == nullptr)
    return;
  if (record->refCount < 2) {
    delete record;
    return;
  }
  --record->refCount;
}

} // namespace orv
