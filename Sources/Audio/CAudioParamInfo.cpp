#include "Audio/CAudioParamInfo.h"

#include <cmath>

#include "Audio/CAudioParamRecordIO.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Audio/CAudioPresetBankList.h"
#include "Audio/Converters/CAudioParamConverter.h"
#include "Core/CAppData.h"
#include "Core/CAppDataGlobal.h"
#include "Core/CAppDataLocal.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CMemoryReader.h"
#include "Core/CObject.h"
#include "Core/COutputStream.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CWriteSeqBuffer.h"

namespace orv {

CAudioParamInfo::~CAudioParamInfo() = default;

namespace {

// Bytes that one entry of each list needs at least.
constexpr int64_t kComponentBytes = 4 + 8 + 8;
constexpr int64_t kStateBytes = 4 + 4;
constexpr int64_t kSwitchBytes = 8 + 4;
constexpr int32_t kShortNameLength = 7;

CError* writeBool(COutputStream& out, bool value) noexcept {
  return CAudioParamRecordIO::writeInt32(out, value ? 1 : 0);
}

CError* writeDouble(COutputStream& out, double value) noexcept {
  return out.write(&value, 8);
}

CError* readBool(CInputStream& in, bool& value) noexcept {
  int32_t v = 0;
  if (CError* err = CAudioParamRecordIO::readInt32(in, v))
    return err;
  value = v != 0;
  return nullptr;
}

CError* readDouble(CInputStream& in, double& value) noexcept {
  double v = 0.0;
  if (CError* err = in.read(&v, 8))
    return err;
  value = v;
  return nullptr;
}

const CString& entry(const CStringArray& list, int32_t i) noexcept {
  return i < list.count() && list[i] != nullptr ? *list[i] : emptyString;
}

// A count that the bytes left cannot hold is refused before anything is read.
CError* checkCount(CInputStream& in, int32_t count, int64_t entryBytes, const char* what) {
  const int64_t left = CAudioParamRecordIO::bytesLeft(in);
  if (count > 0 && left >= 0 && int64_t(count) * entryBytes > left)
    return ORV_ERROR(nullptr, emptyString, "@orvstr_CAudioParamInfo_load_CountError Invalid %1 count %2 (%3 bytes left).",
                     CString(what), CString::fromInt(count), CString::fromInt64(left));
  return nullptr;
}

} // namespace

CError* CAudioParamInfo::save(COutputStream& out) const noexcept {
  CError* err = CAudioParamRecordIO::writeInt32(out, kRecordVersion);
  if (!err)
    err = writeBool(out, isGlobal);
  if (!err)
    err = writeBool(out, isStorable);
  if (!err)
    err = writeBool(out, isPersistent);
  if (!err)
    err = out.writeString(visualName);
  if (!err)
    err = out.writeString(fullName);
  if (!err)
    err = out.writeString(registryName);
  if (!err)
    err = CAudioParamRecordIO::writeInt32(out, elementSize);
  if (!err)
    err = CAudioParamRecordIO::writeInt32(out, dataType);
  if (!err)
    err = writeBool(out, isSingleGroup);
  if (!err)
    err = writeBool(out, isSingleElement);
  for (int32_t c = 0; !err && c < elementSize; ++c) {
    err = out.writeString(entry(converterNames, c));
    if (!err)
      err = writeDouble(out, c < minValues.count() ? minValues[c] : 0.0);
    if (!err)
      err = writeDouble(out, c < maxValues.count() ? maxValues[c] : 0.0);
  }
  if (!err)
    err = CAudioParamRecordIO::writeInt32(out, stateNames.count());
  for (int32_t i = 0; !err && i < stateNames.count(); ++i) {
    err = out.writeString(entry(stateNames, i));
    if (!err)
      err = out.writeString(entry(stateShortNames, i));
  }
  if (!err)
    err = CAudioParamRecordIO::writeInt32(out, switchValues.count());
  for (int32_t i = 0; !err && i < switchValues.count(); ++i) {
    err = writeDouble(out, switchValues[i]);
    if (!err)
      err = out.writeString(entry(switchNames, i));
  }
  if (!err)
    err = defaultStorage.save(out);
  return err ? ORV_ERROR(err) : nullptr;
}

CError* CAudioParamInfo::load(CInputStream& in) {
  int32_t version = 0;
  if (CError* err = CAudioParamRecordIO::readInt32(in, version))
    return ORV_ERROR(err);
  if (version != kRecordVersion)
    return ORV_ERROR(nullptr, emptyString, "@orvstr_CAudioParamInfo_load_VersionError Unsupported data set version %1.",
                     CString::fromInt(version));

  CAudioParamInfo t;
  CError* err = readBool(in, t.isGlobal);
  if (!err)
    err = readBool(in, t.isStorable);
  if (!err)
    err = readBool(in, t.isPersistent);
  if (!err)
    err = in.readString(t.visualName);
  if (!err)
    err = in.readString(t.fullName);
  if (!err)
    err = in.readString(t.registryName);
  if (!err)
    err = CAudioParamRecordIO::readInt32(in, t.elementSize);
  if (!err)
    err = CAudioParamRecordIO::readInt32(in, t.dataType);
  if (!err)
    err = readBool(in, t.isSingleGroup);
  if (!err)
    err = readBool(in, t.isSingleElement);
  if (!err)
    err = checkCount(in, t.elementSize, kComponentBytes, "component");
  for (int32_t c = 0; !err && c < t.elementSize; ++c) {
    CString name;
    double lo = 0.0, hi = 0.0;
    err = in.readString(name);
    if (!err)
      err = readDouble(in, lo);
    if (!err)
      err = readDouble(in, hi);
    if (!err) {
      t.converterNames.add(name);
      t.minValues.add(lo);
      t.maxValues.add(hi);
    }
  }
  if (err)
    return ORV_ERROR(err);
  if (CError* cvtErr = t.parseConverterNames())
    return ORV_ERROR(cvtErr);

  int32_t n = 0;
  err = CAudioParamRecordIO::readInt32(in, n);
  if (!err)
    err = checkCount(in, n, kStateBytes, "state");
  for (int32_t i = 0; !err && i < n; ++i) {
    CString name, shortName;
    err = in.readString(name);
    if (!err)
      err = in.readString(shortName);
    if (!err) {
      t.stateNames.add(name);
      t.stateShortNames.add(shortName);
    }
  }
  int32_t m = 0;
  if (!err)
    err = CAudioParamRecordIO::readInt32(in, m);
  if (!err)
    err = checkCount(in, m, kSwitchBytes, "switch");
  for (int32_t i = 0; !err && i < m; ++i) {
    double value = 0.0;
    CString name;
    err = readDouble(in, value);
    if (!err)
      err = in.readString(name);
    if (!err) {
      t.switchValues.add(value);
      t.switchNames.add(name);
    }
  }
  if (!err) {
    t.defaultStorage.setFormat(t.getFormat());
    err = t.defaultStorage.load(in);
  }
  if (err)
    return ORV_ERROR(err);

  // The defaults move over through their own record, which cannot fail.
  CWriteSeqBuffer buffer;
  if (CError* saveErr = t.defaultStorage.save(buffer))
    return ORV_ERROR(saveErr);
  CByteArray record;
  buffer.getData(record);
  CAudioParamStorage defaults;
  defaults.setFormat(t.getFormat());
  CMemoryReader reader(record.data(), record.length());
  if (CError* loadErr = defaults.load(reader))
    return ORV_ERROR(loadErr);

  setFormat(t.getFormat());
  isGlobal = t.isGlobal;
  isStorable = t.isStorable;
  isPersistent = t.isPersistent;
  visualName = t.visualName;
  fullName = t.fullName;
  registryName = t.registryName;
  converterNames = static_cast<CStringArray&&>(t.converterNames);
  converters = static_cast<CArray<CAudioParamConverter*, 8>&&>(t.converters);
  minValues = static_cast<CArray<double, 8>&&>(t.minValues);
  maxValues = static_cast<CArray<double, 8>&&>(t.maxValues);
  stateNames = static_cast<CStringArray&&>(t.stateNames);
  stateShortNames = static_cast<CStringArray&&>(t.stateShortNames);
  switchValues = static_cast<CArray<double, 8>&&>(t.switchValues);
  switchNames = static_cast<CStringArray&&>(t.switchNames);
  defaultStorage.setFormat(t.getFormat());
  CMemoryReader again(record.data(), record.length());
  if (CError* loadErr = defaultStorage.load(again))
    return ORV_ERROR(loadErr);
  defaultStorage.refreshDefaults();
  return nullptr;
}

CError* CAudioParamInfo::loadOwned(COwnedPtr<CAudioParamInfo>& info, CInputStream& in) {
  if (info == nullptr)
    info = makeOwned<CAudioParamInfo>();
  if (CError* err = info->load(in)) {
    info.reset();
    return ORV_ERROR(err);
  }
  return nullptr;
}

CError* CAudioParamInfo::parseConverterNames() {
  const CObject* root = CObject::getSharedRoot();
  for (int32_t i = 0; i < converterNames.count(); ++i) {
    const CString& name = entry(converterNames, i);
    CObject* object = name.isEmpty() || root == nullptr ? nullptr : root->findObject(name);
    auto* converter = dynamic_cast<CAudioParamConverter*>(object);
    if (converter == nullptr)
      return ORV_ERROR(nullptr, emptyString,
                       "@orvstr_CAudioParamInfo_parseConverterNames_ConverterNotFound Audio parameter converter '%1' not "
                       "found.",
                       name);
    converters.add(converter);
  }
  if (converters.count() < elementSize)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CAudioParamInfo_parseConverterNames_NotEnoughConverters Not enough converters defined %1 "
                     "(should be %2).",
                     CString::fromInt(converters.count()), CString::fromInt(elementSize));
  return nullptr;
}

CError* CAudioParamInfo::parseMinMaxValues(const CString& minText, const CString& maxText) {
  minValues.clear();
  maxValues.clear();
  if (dataType != CAudioParamFormat::kFloat) {
    for (int32_t c = 0; c < elementSize; ++c) {
      minValues.add(0.0);
      maxValues.add(kMaxItemId);
    }
    return nullptr;
  }
  CStringArray mins, maxs;
  minText.split(mins, ' ', true, true);
  if (mins.count() < elementSize)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CAudioParamInfo_parseMinMaxValues_NotEnoughMin Not enough minimum values defined %1 "
                     "(should be %2).",
                     CString::fromInt(mins.count()), CString::fromInt(elementSize));
  if (converters.count() < elementSize)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CAudioParamInfo_parseConverterNames_NotEnoughConverters Not enough converters defined %1 "
                     "(should be %2).",
                     CString::fromInt(converters.count()), CString::fromInt(elementSize));
  for (int32_t c = 0; c < elementSize; ++c)
    minValues.add(converters[c]->parseNumber(*this, c, *mins[c], nullptr));
  maxText.split(maxs, ' ', true, true);
  if (maxs.count() < elementSize)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CAudioParamInfo_parseMinMaxValues_NotEnoughMax Not enough maximum values defined %1 "
                     "(should be %2).",
                     CString::fromInt(maxs.count()), CString::fromInt(elementSize));
  for (int32_t c = 0; c < elementSize; ++c) {
    maxValues.add(converters[c]->parseNumber(*this, c, *maxs[c], nullptr));
    if (maxValues[c] - minValues[c] == 0.0)
      return ORV_ERROR(nullptr, emptyString,
                       "@orvstr_CAudioParamInfo_parseMinMaxValues_Zero Zero default min-max values difference detected "
                       "in element %1.",
                       CString::fromInt(c));
  }
  return nullptr;
}

void CAudioParamInfo::addStateName(const CString& longName, const CString& shortName) {
  stateNames.add(longName);
  stateShortNames.add(shortName.mid(0, kShortNameLength));
}

CError* CAudioParamInfo::parseStateNames(const CString& context, const CString& text) {
  stateNames.clear();
  stateShortNames.clear();
  if (text.isEmpty())
    return nullptr;
  if (text.charAt(0) == '@')
    return parseStoredStateNames(context, text);
  CStringArray pieces;
  text.split(pieces, ';', true, true);
  for (int32_t i = 0; i < pieces.count(); ++i) {
    CStringArray parts;
    pieces[i]->split(parts, '|', true, true);
    if (parts.count() == 0) {
      addStateName(*pieces[i], CString());
      continue;
    }
    const CString name = parts[0]->trim();
    addStateName(name, parts.count() == 1 ? name : parts[1]->trim());
  }
  return nullptr;
}

CError* CAudioParamInfo::parseStoredStateNames(const CString& context, const CString& text) {
  // "@/name": the global store; "@name": the product's own.
  const bool isGlobal = text.length() > 1 && text.charAt(1) == '/';
  CAppData& store = isGlobal ? static_cast<CAppData&>(CAppDataGlobal::instance())
                             : static_cast<CAppData&>(CAppDataLocal::instance());
  CByteArray bytes;
  if (CError* err = store.load(text.mid(isGlobal ? 2 : 1), bytes, CAppData::kListBlockId, false))
    return ORV_ERROR(err, context);
  if (bytes.length() == 0)
    return ORV_ERROR(nullptr, context,
                     "@orvstr_CAudioParamInfo_parseStateNames_NoData No state names data available in '%1'.", text);
  // A bank list record; the names come from its first bank only.
  CMemoryReader in(bytes.data(), bytes.length());
  CAudioPresetBank bank;
  bool found = false;
  if (CError* err = CAudioPresetBankList::readFirstBank(in, bank, found))
    return ORV_ERROR(err, context);
  if (!found)
    return nullptr;
  for (const CAudioPreset* preset : bank.presets) {
    // The name without its registry prefix: "KTIO:Stereo" gives "Stereo".
    CString prefix, own;
    preset->name.splitAt(prefix, own);
    CStringArray pieces;
    own.split(pieces, ';', true, true);
    if (pieces.count() == 0) {
      addStateName(CString(), CString());
      continue;
    }
    const CString name = pieces[0]->trim();
    addStateName(name, pieces.count() == 1 ? name : pieces[1]->trim());
  }
  return nullptr;
}

CString CAudioParamInfo::getElementText(const CAudioParamInfo* info, const CAudioParamStorage& values, int32_t e) {
  const CString number = CString::fromInt64(int64_t(e) + 1);
  if (info == nullptr)
    return number;
  const double* value = nullptr;
  if (values.hasFormat && values.getGroupCount() > 0 && e >= 0 && values.getElementCount(0) > e)
    value = values.getGroup(0) + int64_t(e) * values.elementSize;
  else
    value = values.getDefaultElement(e < 0 ? 0 : e);
  const CAudioParamConverter* converter = info->getConverter(0);
  if (value == nullptr || converter == nullptr)
    return number;
  return converter->formatValue(*info, 0, &values.items, CAudioParamConverter::kStandard, *value);
}

} // namespace orv
