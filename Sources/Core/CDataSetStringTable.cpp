#include "Core/CDataSetStringTable.h"

#include <cstring>

#include "Core/CError.h"
#include "Core/COrvMemAllocator.h"

namespace orv {

namespace {

uint32_t readU32(const uint8_t* p) noexcept {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

[[nodiscard]] CError* sizeError(uint32_t count, uint32_t blockSize, int64_t available) {
  return ORV_ERROR(nullptr, emptyString,
                   "@orvstr_CDataSetStringTable_BadSize Data set string table of %1 strings and %2 bytes does not "
                   "fit the %3 bytes available.",
                   CString::fromInt64(count), CString::fromInt64(blockSize), CString::fromInt64(available));
}

} // namespace

CDataSetStringTable::CDataSetStringTable() noexcept
    : mReferences(1), mCount(0), mBlock(nullptr), mBlockSize(0), mBorrowed(false) {}

CError* CDataSetStringTable::createInPlace(const uint8_t* data, int32_t size, CDataSetStringTable*& out) {
  out = nullptr;
  if (data == nullptr || size < 8)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CDataSetStringTable_Truncated Data set of %1 bytes is too short for a string table.",
                     CString::fromInt(size < 0 ? 0 : size));
  const uint32_t count = readU32(data);
  const uint32_t blockSize = readU32(data + 4);
  if (blockSize > uint32_t(size - 8) || count > blockSize / 4)
    return ORV_ERROR(sizeError(count, blockSize, size - 8));
  CDataSetStringTable* table = orvNew<CDataSetStringTable>();
  table->mCount = int32_t(count);
  table->mBlock = data + 8;
  table->mBlockSize = int32_t(blockSize);
  table->mBorrowed = true;
  if (CError* error = table->decode()) {
    table->release();
    return ORV_ERROR(error);
  }
  out = table;
  return nullptr;
}

CError* CDataSetStringTable::createOwned(uint32_t count, CByteArray& block, CDataSetStringTable*& out) {
  out = nullptr;
  if (count > uint32_t(block.length()) / 4)
    return ORV_ERROR(sizeError(count, uint32_t(block.length()), block.length()));
  CDataSetStringTable* table = orvNew<CDataSetStringTable>();
  table->mOwnedBlock = static_cast<CByteArray&&>(block);
  table->mCount = int32_t(count);
  table->mBlock = table->mOwnedBlock.data();
  table->mBlockSize = table->mOwnedBlock.length();
  table->mBorrowed = false;
  if (CError* error = table->decode()) {
    table->release();
    return ORV_ERROR(error);
  }
  out = table;
  return nullptr;
}

void CDataSetStringTable::release() noexcept {
  if (--mReferences <= 0)
    orvDelete(this);
}

CError* CDataSetStringTable::decode() {
  const uint32_t textStart = uint32_t(mCount) * 4;
  const uint32_t end = uint32_t(mBlockSize);
  // Bytes of text not yet taken by a string: texts may not overlap.
  uint32_t budget = end - textStart;
  mStrings.setCount(mCount);
  for (int32_t i = 0; i < mCount; ++i) {
    const uint32_t offset = readU32(mBlock + 4 * i);
    const void* nul = nullptr;
    if (offset >= textStart && offset < end) {
      const uint32_t span = end - offset < budget ? end - offset : budget;
      nul = std::memchr(mBlock + offset, 0, span);
    }
    if (nul == nullptr) {
      mStrings.clear();
      return ORV_ERROR(nullptr, emptyString,
                       "@orvstr_CDataSetStringTable_BadText Text of data set string %1 (offset %2) is not a separate "
                       "NUL-terminated text of the string block.",
                       CString::fromInt(i), CString::fromInt64(offset));
    }
    const uint32_t length = uint32_t(static_cast<const uint8_t*>(nul) - (mBlock + offset));
    budget -= length + 1;
    mStrings[i]->setUTF8(reinterpret_cast<const char*>(mBlock + offset), int32_t(length));
  }
  return nullptr;
}

} // namespace orv
