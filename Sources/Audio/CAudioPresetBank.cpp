#include "Audio/CAudioPresetBank.h"

#include <algorithm>
#include <utility>

#include "Audio/CAudioPresetBlock.h"
#include "Core/CArray.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"

namespace orv {

namespace {

// The smallest preset record: an empty name and a count.
constexpr int64_t kMinPresetBytes = 8;

struct CSortItem {
  CString key;
  const CAudioPreset* preset;
};

} // namespace

CError* CAudioPresetBank::save(COutputStream& out) const noexcept {
  if (CError* err = out.writeString(name))
    return ORV_ERROR(err);
  const int32_t count = presets.count();
  if (CError* err = out.write(&count, 4))
    return ORV_ERROR(err);
  for (const CAudioPreset* preset : presets) {
    if (preset == nullptr) {
      const CAudioPreset empty;
      if (CError* err = empty.save(out))
        return ORV_ERROR(err);
    } else if (CError* err = preset->save(out)) {
      return ORV_ERROR(err);
    }
  }
  return nullptr;
}

CError* CAudioPresetBank::load(CInputStream& in) noexcept {
  CString readName;
  if (CError* err = in.readString(readName))
    return ORV_ERROR(err);
  int32_t count = 0;
  if (CError* err = in.read(&count, 4))
    return ORV_ERROR(err);
  CAudioPresetArray read;
  if (count > 0) {
    // With the length known the array is sized at once; otherwise presets
    // are added as they are read, so a damaged count costs no more than the
    // data that is there.
    const int64_t left = CInputStream::bytesLeft(in);
    if (left >= 0 && int64_t(count) * kMinPresetBytes > left)
      return ORV_ERROR(nullptr, emptyString,
                       "@orvstr_CAudioPresetBank_load_PresetCountError Preset count %1 cannot come from the %2 bytes "
                       "left.",
                       CString::fromInt(count), CString::fromInt64(left));
    if (left >= 0)
      read.resize(count);
    for (int32_t i = 0; i < count; ++i) {
      CAudioPreset* preset = left >= 0 ? read[i] : read.addNew();
      if (CError* err = preset->load(in))
        return ORV_ERROR(err);
    }
  }
  name = readName;
  presets = std::move(read);
  return nullptr;
}

CError* CAudioPresetBank::saveBlock(COutputStream& out) const noexcept {
  CError* err = CAudioPresetBlock::save(*this, kBlockId, out);
  return err != nullptr ? ORV_ERROR(err) : nullptr;
}

CError* CAudioPresetBank::loadBlock(CInputStream& in) noexcept {
  CError* err = CAudioPresetBlock::load(*this, kBlockId, in);
  return err != nullptr ? ORV_ERROR(err) : nullptr;
}

CError* CAudioPresetBank::loadFile(const CString& fileName) noexcept {
  CError* err = CAudioPresetBlock::loadFrom(*this, kBlockId, fileName);
  return err != nullptr ? ORV_ERROR(err) : nullptr;
}

CError* CAudioPresetBank::saveFile(const CString& path) const noexcept {
  CError* err = CAudioPresetBlock::saveTo(*this, kBlockId, path);
  return err != nullptr ? ORV_ERROR(err) : nullptr;
}

void CAudioPresetBank::sort(CAudioPresetBank& destination) const {
  CArray<CSortItem, 8> items;
  items.setCapacity(presets.count());
  for (const CAudioPreset* preset : presets)
    if (preset != nullptr)
      items.add({preset->name.toLower(), preset});
  std::stable_sort(items.begin(), items.end(), [](const CSortItem& a, const CSortItem& b) {
    return CString::compare(a.key, b.key) < 0;
  });
  // Built aside first: the destination may be this bank.
  CAudioPresetArray sorted;
  for (const CSortItem& item : items)
    sorted.appendCopy(*item.preset);
  destination.name = name;
  destination.presets = std::move(sorted);
}

bool CAudioPresetBank::isCompatibleWith(const CString& registryId) const noexcept {
  for (const CAudioPreset* preset : presets)
    if (preset != nullptr && !preset->isCompatibleWith(registryId))
      return false;
  return true;
}

} // namespace orv
