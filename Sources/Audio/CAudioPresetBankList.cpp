#include "Audio/CAudioPresetBankList.h"

#include <utility>

#include "Audio/CAudioPresetBlock.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"

namespace orv {

namespace {

// The smallest bank record: an empty name and a count.
constexpr int64_t kMinBankBytes = 8;

} // namespace

CError* CAudioPresetBankList::save(COutputStream& out) const noexcept {
  const int32_t count = banks.count();
  if (CError* err = out.write(&count, 4))
    return ORV_ERROR(err);
  for (const CAudioPresetBank* bank : banks) {
    if (bank == nullptr) {
      const CAudioPresetBank empty;
      if (CError* err = empty.save(out))
        return ORV_ERROR(err);
    } else if (CError* err = bank->save(out)) {
      return ORV_ERROR(err);
    }
  }
  return nullptr;
}

CError* CAudioPresetBankList::load(CInputStream& in) noexcept {
  int32_t count = 0;
  if (CError* err = in.read(&count, 4))
    return ORV_ERROR(err);
  CPtrArray<CAudioPresetBank> read;
  if (count > 0) {
    const int64_t left = CInputStream::bytesLeft(in);
    if (left >= 0 && int64_t(count) * kMinBankBytes > left)
      return ORV_ERROR(nullptr, emptyString,
                       "@orvstr_CAudioPresetBankList_load_BankCountError Bank count %1 cannot come from the %2 bytes "
                       "left.",
                       CString::fromInt(count), CString::fromInt64(left));
    // Banks are added as they are read.
    for (int32_t i = 0; i < count; ++i)
      if (CError* err = read.addNew()->load(in))
        return ORV_ERROR(err);
  }
  banks = std::move(read);
  return nullptr;
}

CError* CAudioPresetBankList::readFirstBank(CInputStream& in, CAudioPresetBank& bank, bool& found) noexcept {
  found = false;
  int32_t count = 0;
  if (CError* err = in.read(&count, 4))
    return err;
  if (count < 1)
    return nullptr;
  if (CError* err = bank.load(in))
    return err;
  found = true;
  return nullptr;
}

CError* CAudioPresetBankList::saveBlock(COutputStream& out) const noexcept {
  CError* err = CAudioPresetBlock::save(*this, kBlockId, out);
  return err != nullptr ? ORV_ERROR(err) : nullptr;
}

CError* CAudioPresetBankList::loadBlock(CInputStream& in) noexcept {
  CError* err = CAudioPresetBlock::load(*this, kBlockId, in);
  return err != nullptr ? ORV_ERROR(err) : nullptr;
}

CError* CAudioPresetBankList::loadFile(const CString& fileName) noexcept {
  CError* err = CAudioPresetBlock::loadFrom(*this, kBlockId, fileName);
  return err != nullptr ? ORV_ERROR(err) : nullptr;
}

CError* CAudioPresetBankList::saveFile(const CString& path) const noexcept {
  CError* err = CAudioPresetBlock::saveTo(*this, kBlockId, path);
  return err != nullptr ? ORV_ERROR(err) : nullptr;
}

} // namespace orv
