#include "Audio/CAudioPreset.h"

#include <utility>

#include "Audio/CAudioParamFormat.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/CAudioPresetBlock.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CMemoryReader.h"
#include "Core/COutputStream.h"

namespace orv {

namespace {

// The smallest entry: an empty key and an empty blob.
constexpr int64_t kMinEntryBytes = 8;

} // namespace

CError* CAudioPreset::save(COutputStream& out) const noexcept {
  if (CError* err = out.writeString(name))
    return ORV_ERROR(err);
  const int32_t count = entries.count();
  if (CError* err = out.write(&count, 4))
    return ORV_ERROR(err);
  for (const CEntryMap::CNode& entry : entries) {
    if (CError* err = out.writeString(entry.key))
      return ORV_ERROR(err);
    if (CError* err = out.writeBlob(entry.value))
      return ORV_ERROR(err);
  }
  return nullptr;
}

CError* CAudioPreset::read(CInputStream& in) noexcept {
  if (CError* err = in.readString(name))
    return ORV_ERROR(err);
  int32_t count = 0;
  if (CError* err = in.read(&count, 4))
    return ORV_ERROR(err);
  if (count < 1)
    return nullptr;
  // Entries are added as they are read, so a count beyond the data of a
  // stream of unknown length costs no more than the data that is there.
  const int64_t left = CInputStream::bytesLeft(in);
  if (left >= 0 && int64_t(count) * kMinEntryBytes > left)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CAudioPreset_load_EntryCountError Entry count %1 cannot come from the %2 bytes left.",
                     CString::fromInt(count), CString::fromInt64(left));
  CString key;
  for (int32_t i = 0; i < count; ++i) {
    if (CError* err = in.readString(key))
      return ORV_ERROR(err);
    CByteArray blob;
    if (CError* err = in.readBlob(blob))
      return ORV_ERROR(err);
    entries.findOrInsert(key)->value = std::move(blob);
  }
  return nullptr;
}

CError* CAudioPreset::load(CInputStream& in) noexcept {
  CAudioPreset read;
  // read's location line is this level's only one.
  if (CError* err = read.read(in))
    return err;
  name = read.name;
  entries = std::move(read.entries);
  return nullptr;
}

CError* CAudioPreset::saveBlock(COutputStream& out) const noexcept {
  CError* err = CAudioPresetBlock::save(*this, kBlockId, out);
  return err != nullptr ? ORV_ERROR(err) : nullptr;
}

CError* CAudioPreset::loadBlock(CInputStream& in) noexcept {
  CError* err = CAudioPresetBlock::load(*this, kBlockId, in);
  return err != nullptr ? ORV_ERROR(err) : nullptr;
}

CError* CAudioPreset::loadFile(const CString& fileName) noexcept {
  CError* err = CAudioPresetBlock::loadFrom(*this, kBlockId, fileName);
  return err != nullptr ? ORV_ERROR(err) : nullptr;
}

CError* CAudioPreset::saveFile(const CString& path) const noexcept {
  CError* err = CAudioPresetBlock::saveTo(*this, kBlockId, path);
  return err != nullptr ? ORV_ERROR(err) : nullptr;
}

void CAudioPreset::setEntry(const CString& key, const CByteArray& blob) {
  entries.findOrInsert(key)->value = blob;
}

const CByteArray* CAudioPreset::findEntry(const CString& key) const noexcept {
  const CEntryMap::CNode* node = entries.find(key);
  return node ? &node->value : nullptr;
}

CString CAudioPreset::getPrefix() const noexcept {
  const int32_t colon = name.find(CString(":"));
  return colon < 0 ? CString() : name.mid(0, colon);
}

CString CAudioPreset::getShortName() const noexcept {
  const int32_t colon = name.find(CString(":"));
  return colon < 0 ? name : name.mid(colon + 1);
}

bool CAudioPreset::isCompatibleWith(const CString& registryId) const noexcept {
  return getPrefix() == registryId;
}

bool CAudioPreset::checkRoutingParams(bool allowMidSide, bool allowSidechain) const noexcept {
  const CByteArray* msPairs = findEntry(CString("ms-pairs"));
  const CByteArray* sidechain = findEntry(CString("sidechain"));
  const CByteArray* sidechainMute = findEntry(CString("sidechain-mute"));
  const bool midSideUsed = msPairs && testStoredValues(*msPairs, 0);
  const bool sidechainUsed =
      (sidechain && testStoredValues(*sidechain, 1)) || (sidechainMute && testStoredValues(*sidechainMute, 2));
  return (!midSideUsed || allowMidSide) && (!sidechainUsed || allowSidechain);
}

bool CAudioPreset::testStoredValues(const CByteArray& blob, int32_t mode) noexcept {
  CMemoryReader reader(blob.data(), blob.length());
  CString definition;
  CAudioParamStorage storage;
  storage.setFormat({1, CAudioParamFormat::kFloat, false, false});
  // The answer is no; the caller needs no reason.
  if (CError* err = reader.readString(definition)) {
    CError::release(err);
    return false;
  }
  if (CError* err = storage.load(reader)) {
    CError::release(err);
    return false;
  }
  if (storage.getGroupCount() == 0)
    return false;
  const double* values = storage.getGroup(0);
  const int32_t n = storage.getElementCount(0);
  for (int32_t i = 0; i < n; ++i) {
    const int32_t v = CAudioParamStorage::toItemId(values[i]);
    switch (mode) {
      case 0:
      case 2:
        if (v != 0)
          return true;
        break;
      case 1:
        if (v != i)
          return true;
        break;
      default:
        return false;
    }
  }
  return false;
}

} // namespace orv
