#include "Audio/CAudioParamDefValues.h"

#include "Audio/CAudioParamFormat.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/Converters/CAudioParamConverter.h"
#include "Core/CError.h"
#include "Core/CString.h"

namespace orv {

namespace {

// The storage's errors carry its own location.
constexpr const char* kLocation = "Sources/Audio/CAudioParamStorage";

} // namespace

bool CAudioParamDefValues::setDefValue(CAudioParamStorage& storage, const CString& token, int32_t g, int32_t e,
                                       int32_t c, const CAudioParamInfo& info) {
  if (c < 0 || c >= storage.elementSize)
    return false;
  double value = 0.0;
  if (storage.dataType == CAudioParamFormat::kString) {
    value = storage.items.addString(token);
  } else if (storage.dataType == CAudioParamFormat::kRaw) {
    value = storage.items.addEmptyRaw();
  } else {
    const CAudioParamConverter* converter = info.getConverter(c);
    if (converter == nullptr)
      return false;
    bool ok = false;
    value = converter->parseText(info, c, token, &ok);
    if (!ok)
      return false;
  }
  if (g == storage.getGroupCount())
    storage.setGroupCount(g + 1);
  if (g < 0 || g >= storage.getGroupCount())
    return false;
  if (e == storage.getElementCount(g))
    storage.resizeGroup(g, e + 1);
  if (e < 0 || e >= storage.getElementCount(g))
    return false;
  storage.getGroup(g)[int64_t(e) * storage.elementSize + c] = value;
  return true;
}

CError* CAudioParamDefValues::parseDefValues(CAudioParamStorage& storage, const CString& text,
                                             const CAudioParamInfo& info) {
  storage.setFormat(info.getFormat());
  const bool blankSeparates = storage.elementSize >= 2;
  int32_t g = 0, e = 0, c = 0, start = 0;
  const int32_t n = text.length();
  for (int32_t p = 0; p <= n; ++p) {
    const uint32_t u = p < n ? text.charAt(p) : uint32_t(';');
    const bool atEnd = p == n;
    if (!(u == ',' || u == ';' || (u == ' ' && blankSeparates)))
      continue;
    if (!setDefValue(storage, text.mid(start, p - start), g, e, c, info))
      return CError::add(nullptr, kLocation, __LINE__, emptyString,
                         "@orvstr_CAudioParamStorage_parseDefValues_Error Default values parsing error.");
    if (u != ' ' && c != storage.elementSize - 1)
      return CError::add(nullptr, kLocation, __LINE__, emptyString,
                         "@orvstr_CAudioParamStorage_parseDefValues_NoElements Not enough default elements at pos %1.",
                         CString::fromInt(p));
    if (atEnd)
      break;
    if (u == ';') {
      ++g;
      e = 0;
      c = 0;
    } else if (u == ',') {
      ++e;
      c = 0;
    } else {
      ++c;
    }
    start = p + 1;
  }
  storage.refreshDefaults();
  return nullptr;
}

} // namespace orv
