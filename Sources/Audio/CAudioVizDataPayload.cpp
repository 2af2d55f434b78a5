#include "Audio/CAudioVizDataPayload.h"

#include "Audio/CAudioVizData.h"
#include "Audio/CAudioVizDataFactory.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"
#include "Core/CString.h"

namespace orv {

CError* CAudioVizDataPayload::writeHead(COutputStream& out, double headTime) noexcept {
  if (CError* error = out.write(&headTime, 8))
    return ORV_ERROR(error);
  return nullptr;
}

CError* CAudioVizDataPayload::writeGroupHead(COutputStream& out, int32_t count, const CString& source) noexcept {
  CError* error = out.write(&count, 4);
  if (error == nullptr)
    error = out.writeString(source);
  return error != nullptr ? ORV_ERROR(error) : nullptr;
}

CError* CAudioVizDataPayload::writeEnd(COutputStream& out) noexcept {
  const int32_t zero = 0;
  if (CError* error = out.write(&zero, 4))
    return ORV_ERROR(error);
  return nullptr;
}

CError* CAudioVizDataPayload::read(CInputStream& in, double& headTime, CVisitor& visitor) noexcept {
  if (CError* error = in.read(&headTime, 8))
    return ORV_ERROR(error);
  for (;;) {
    int32_t count = 0;
    if (CError* error = in.read(&count, 4))
      return ORV_ERROR(error);
    if (count == 0)
      return nullptr;
    const int64_t left = CInputStream::bytesLeft(in);
    if (count < 0 || (left >= 0 && int64_t(count) * CAudioVizData::kEnvelopeBytes > left))
      return ORV_ERROR(nullptr, emptyString,
                       "@orvstr_CAudioVizDataPayload_read_BadCount Visualisation group count %1 is invalid.",
                       CString::fromInt(count));
    CString source;
    if (CError* error = in.readString(source))
      return ORV_ERROR(error);
    for (int32_t i = 0; i < count; ++i) {
      CAudioVizData* record = nullptr;
      if (CError* error = CAudioVizDataFactory::createFromStream(in, record))
        return ORV_ERROR(error);
      if (record != nullptr)
        visitor.onRecord(source, record);
    }
  }
}

} // namespace orv
