#pragma once

#include <cstdint>

#include "Audio/CAudioParamFormat.h"
#include "Audio/CAudioParamRangeInfo.h"
#include "Audio/CAudioParamStorage.h"
#include "Core/CArray.h"
#include "Core/CCheckedObject.h"
#include "Core/COwnedPtr.h"
#include "Core/CString.h"
#include "Core/CStringArray.h"

namespace orv {

class CAudioParamConverter;
class CError;
class CInputStream;
class COutputStream;

// The resolved description of one parameter: value format, flags, names, a
// converter and a range per component, state names, switch values (the
// CAudioParamRangeInfo base) and the default values. Read-only once built,
// so any thread may read it.
class CAudioParamInfo : public CCheckedObject, public CAudioParamRangeInfo {
public:
  CAudioParamInfo() noexcept = default;
  ~CAudioParamInfo();
  CAudioParamInfo(const CAudioParamInfo&) = delete;
  CAudioParamInfo& operator=(const CAudioParamInfo&) = delete;

  CAudioParamFormat getFormat() const noexcept {
    return {elementSize, dataType, isSingleGroup, isSingleElement};
  }
  void setFormat(const CAudioParamFormat& format) noexcept {
    elementSize = format.elementSize;
    dataType = format.dataType;
    isSingleGroup = format.isSingleGroup;
    isSingleElement = format.isSingleElement;
  }

  static constexpr int32_t kRecordVersion = 1;
  // Range of string and raw components: every item id fits.
  static constexpr double kMaxItemId = 8388608.0;

  // Writes the information record.
  [[nodiscard]] CError* save(COutputStream& out) const noexcept;
  // Reads an information record, resolving its converter names. Everything
  // is read and checked first; a failure leaves this information unchanged.
  [[nodiscard]] CError* load(CInputStream& in);
  // Loads into info, creating it when null; on failure info is freed and
  // left null.
  [[nodiscard]] static CError* loadOwned(COwnedPtr<CAudioParamInfo>& info, CInputStream& in);
  // Appends the converter of every name, found from the shared root.
  [[nodiscard]] CError* parseConverterNames();
  // Fills minValues and maxValues from blank-separated texts, read by the
  // converter of each component.
  [[nodiscard]] CError* parseMinMaxValues(const CString& minText, const CString& maxText);
  // The text of element e of group 0, else of the defaults row; without an
  // information the 1-based element number.
  static CString getElementText(const CAudioParamInfo* info, const CAudioParamStorage& values, int32_t e);

  // Fills the long and short state names from "long|short;..." text; a
  // short name is cut to 7 characters and defaults to the long one. "@name"
  // (the local store) and "@/name" (the global store) take them from the
  // names of the presets of the first bank of the "alst" item of that name,
  // each without its part up to the first ":" and split at ";" into long
  // and short name. Errors carry context.
  [[nodiscard]] CError* parseStateNames(const CString& context, const CString& text);

  // The converter of component c, or null.
  CAudioParamConverter* getConverter(int32_t c) const noexcept {
    return c >= 0 && c < converters.count() ? converters[c] : nullptr;
  }

  int32_t elementSize = 1;
  int32_t dataType = CAudioParamFormat::kFloat;
  bool isSingleGroup = false;
  bool isSingleElement = false;
  bool isGlobal = false;
  bool isStorable = false;
  bool isPersistent = false;
  CString visualName;
  CString fullName;
  CString registryName;
  CStringArray converterNames;
  // One per component; the converters belong to the shared tree.
  CArray<CAudioParamConverter*, 8> converters;
  CAudioParamStorage defaultStorage;

private:
  void addStateName(const CString& longName, const CString& shortName);
  [[nodiscard]] CError* parseStoredStateNames(const CString& context, const CString& text);
};

} // namespace orv
