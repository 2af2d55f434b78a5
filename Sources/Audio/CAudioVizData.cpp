#include "Audio/CAudioVizData.h"

#include "Audio/CAudioVizDataInfo.h"
#include "Audio/CAudioVizDataMeter.h"
#include "Audio/CAudioVizDataSpectrum.h"
#include "Audio/CAudioVizDataVScope.h"
#include "Core/CArray.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CMemoryReader.h"
#include "Core/COutputStream.h"
#include "Core/CString.h"
#include "Core/CWriteSeqBuffer.h"

namespace orv {

namespace {

CError* readI32(CInputStream& in, int32_t& v) noexcept { return in.read(&v, 4); }
CError* readF64(CInputStream& in, double& v) noexcept { return in.read(&v, 8); }
CError* writeI32(COutputStream& out, int32_t v) noexcept { return out.write(&v, 4); }
CError* writeF64(COutputStream& out, double v) noexcept { return out.write(&v, 8); }

// size bytes into bytes. When the stream cannot tell how much it holds, the
// buffer grows with the data actually read, so a false size costs no more
// than the bytes that are there.
CError* readEnvelopeBytes(CInputStream& in, int32_t size, bool sized, CArray<uint8_t, 64>& bytes) noexcept {
  constexpr int32_t kStep = 1 << 16;
  int32_t done = 0;
  while (done < size) {
    const int32_t rest = size - done;
    const int32_t grow = done > kStep ? done : kStep;
    const int32_t step = sized || rest < grow ? rest : grow;
    bytes.setCount(done + step);
    if (CError* error = in.read(bytes.items() + done, step))
      return error;
    done += step;
  }
  return nullptr;
}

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

CAudioVizData* CAudioVizData::createKind(int32_t kind) {
  switch (kind) {
  case kMeter:
    return new CAudioVizDataMeter();
  case kInfo:
    return new CAudioVizDataInfo();
  case kSpectrum:
    return new CAudioVizDataSpectrum();
  case kVScope:
    return new CAudioVizDataVScope();
  default:
    return nullptr;
  }
}

CError* CAudioVizData::createFromStream(CInputStream& in, CAudioVizData*& record) noexcept {
  int32_t kind = 0;
  int32_t size = 0;
  if (CError* error = readI32(in, kind))
    return ORV_ERROR(error);
  if (CError* error = readI32(in, size))
    return ORV_ERROR(error);
  const int64_t left = CInputStream::bytesLeft(in);
  if (size < 0 || size > kMaxRecordBytes || (left >= 0 && size > left))
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CAudioVizData_createFromStream_BadSize Visualisation record size %1 is invalid (%2 "
                     "bytes left).",
                     CString::fromInt(size), CString::fromInt64(left));
  // The record reads from its envelope's bytes only.
  CArray<uint8_t, 64> bytes;
  if (CError* error = readEnvelopeBytes(in, size, left >= 0, bytes))
    return ORV_ERROR(error);
  CAudioVizData* made = createKind(kind);
  if (made != nullptr) {
    CMemoryReader reader(bytes.items(), size);
    if (CError* error = made->read(reader)) {
      delete made;
      return ORV_ERROR(error);
    }
  }
  release(record);
  record = made;
  return nullptr;
}

void CAudioVizData::copyBase(const CAudioVizData& other) noexcept {
  channel = other.channel;
  group = other.group;
  element = other.element;
  time = other.time;
  slot = other.slot;
}

CAudioVizData* CAudioVizData::clone(const CAudioVizData& record) {
  // By the record's class, so that a kind field that lies cannot mislead.
  if (const auto* meter = dynamic_cast<const CAudioVizDataMeter*>(&record))
    return new CAudioVizDataMeter(*meter);
  if (const auto* info = dynamic_cast<const CAudioVizDataInfo*>(&record))
    return new CAudioVizDataInfo(*info);
  if (const auto* spectrum = dynamic_cast<const CAudioVizDataSpectrum*>(&record))
    return new CAudioVizDataSpectrum(*spectrum);
  if (const auto* scope = dynamic_cast<const CAudioVizDataVScope*>(&record))
    return new CAudioVizDataVScope(*scope);
  auto* copy = new CAudioVizData();
  copy->copyBase(record);
  return copy;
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
