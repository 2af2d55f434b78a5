#include "Audio/CAudioVizDataFactory.h"

#include "Audio/CAudioVizData.h"
#include "Audio/CAudioVizDataInfo.h"
#include "Audio/CAudioVizDataMeter.h"
#include "Audio/CAudioVizDataSpectrum.h"
#include "Audio/CAudioVizDataVScope.h"
#include "Core/CArray.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CMemoryReader.h"
#include "Core/CString.h"

namespace orv {

namespace {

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

CAudioVizData* CAudioVizDataFactory::createKind(int32_t kind) {
  switch (kind) {
  case CAudioVizData::kMeter:
    return new CAudioVizDataMeter();
  case CAudioVizData::kInfo:
    return new CAudioVizDataInfo();
  case CAudioVizData::kSpectrum:
    return new CAudioVizDataSpectrum();
  case CAudioVizData::kVScope:
    return new CAudioVizDataVScope();
  default:
    return nullptr;
  }
}

CError* CAudioVizDataFactory::createFromStream(CInputStream& in, CAudioVizData*& record) noexcept {
  int32_t kind = 0;
  int32_t size = 0;
  if (CError* error = in.read(&kind, 4))
    return ORV_ERROR(error);
  if (CError* error = in.read(&size, 4))
    return ORV_ERROR(error);
  const int64_t left = CInputStream::bytesLeft(in);
  if (size < 0 || size > CAudioVizData::kMaxRecordBytes || (left >= 0 && size > left))
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CAudioVizDataFactory_createFromStream_BadSize Visualisation record size %1 is invalid "
                     "(%2 bytes left).",
                     CString::fromInt(size), CString::fromInt64(left));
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
  CAudioVizData::release(record);
  record = made;
  return nullptr;
}

CAudioVizData* CAudioVizDataFactory::clone(const CAudioVizData& record) {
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

} // namespace orv
