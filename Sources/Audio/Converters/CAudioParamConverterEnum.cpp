#include "Audio/Converters/CAudioParamConverterEnum.h"

#include "Audio/CAudioParamRangeInfo.h"

namespace orv {

namespace {

constexpr int32_t kShortLength = 7;

// The index of the entry equal to s ignoring case (s is lower case), or -1.
int32_t findLower(const CStringArray& names, const CString& s) {
  for (int32_t i = 0; i < names.count(); ++i) {
    if (names[i]->toLower() == s)
      return i;
  }
  return -1;
}

} // namespace

CAudioParamConverterEnum::~CAudioParamConverterEnum() = default;

CError* CAudioParamConverterEnum::attrIsBoolean(CAttrValue& value) {
  bool flag = false;
  isBoolean = value.getBool(flag) && flag;
  return nullptr;
}

CError* CAudioParamConverterEnum::attrStateNames(CAttrValue& value) {
  CString text;
  if (!value.getText(text))
    text = CString();
  text.split(stateNames, ';', true, true);
  stateShortNames.clear();
  for (int32_t i = 0; i < stateNames.count(); ++i) {
    CStringArray parts;
    stateNames[i]->split(parts, '|', true, true);
    if (parts.count() >= 2) {
      *stateNames[i] = *parts[0];
      stateShortNames.add(parts[1]->mid(0, kShortLength));
    } else {
      stateShortNames.add(stateNames[i]->mid(0, kShortLength));
    }
  }
  return nullptr;
}

bool CAudioParamConverterEnum::matchItem(const CAudioParamRangeInfo& info, const CString& text, int32_t base,
                                         int32_t& out) const {
  const CString s = text.trim().toLower();
  if (isBoolean) {
    if (s == "false" || s == "0") {
      out = 0;
      return true;
    }
    if (s == "true" || s == "1") {
      out = 1;
      return true;
    }
  }
  int32_t i = findLower(stateNames, s);
  if (i < 0)
    i = findLower(info.stateNames, s);
  if (i < 0) {
    const CString s7 = s.mid(0, kShortLength);
    i = findLower(stateShortNames, s7);
    if (i < 0)
      i = findLower(info.stateShortNames, s7);
  }
  if (i < 0)
    return false;
  out = base + i;
  return true;
}

double CAudioParamConverterEnum::parse(const CAudioParamRangeInfo& info, int32_t base, const CString& text, bool* ok) const {
  bool read = false;
  int32_t value = text.toInt(0, &read);
  if (!read) {
    value = base;
    read = matchItem(info, text, base, value);
  }
  setOk(ok, read);
  return double(value);
}

double CAudioParamConverterEnum::parseText(const CAudioParamRangeInfo& info, int32_t component, const CString& text,
                                           bool* ok) const {
  return clampValue(info, component, parse(info, round32(minOf(info, component)), text, ok));
}

double CAudioParamConverterEnum::parseNumber(const CAudioParamRangeInfo& info, int32_t component, const CString& text,
                                             bool* ok) const {
  (void)component;
  bool read = false;
  const double value = parse(info, 0, text, &read);
  setOk(ok, read);
  return read ? value : 0.0;
}

CString CAudioParamConverterEnum::formatValue(const CAudioParamRangeInfo& info, int32_t component,
                                              const CAudioParamData* data, int32_t style, double value) const {
  (void)data;
  if (stateNames.count() == 0 && info.stateNames.count() == 0)
    return CString::fromInt(round32(value));
  const int64_t index = int64_t(round32(value)) - int64_t(round32(minOf(info, component)));
  const bool own = index < stateNames.count();
  if (index < 0 || (!own && index >= info.stateNames.count()))
    return CString(style == kCompact ? "Rsv" : "Reserve");
  const CStringArray& longNames = own ? stateNames : info.stateNames;
  const CStringArray& shortNames = own ? stateShortNames : info.stateShortNames;
  const int32_t i = int32_t(index);
  if (style == kShort || style == kCompact) {
    const CString shortName = i < shortNames.count() ? *shortNames[i] : longNames[i]->mid(0, kShortLength);
    return style == kShort ? shortName : shortName.mid(0, 3);
  }
  return *longNames[i];
}

} // namespace orv
