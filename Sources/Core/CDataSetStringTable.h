#pragma once

#include <cstdint>

#include "Core/CByteArray.h"
#include "Core/CStringArray.h"

namespace orv {

class CError;

// The string table of a compiled data set: u32 count N, u32 block size S,
// then the block (N u32 offsets relative to the block, then NUL-terminated
// UTF-8 texts). Shared by every template record made from one data set and
// counted: the creator holds the first reference, the last release frees it.
// Every offset must point at a NUL-terminated text inside the block, and
// the texts together may not take more bytes than the block holds, so
// decoding costs O(S) whatever the offsets.
class CDataSetStringTable {
public:
  // The table at the start of a data set of size bytes held in memory that
  // outlives the table (the block is borrowed).
  [[nodiscard]] static CError* createInPlace(const uint8_t* data, int32_t size, CDataSetStringTable*& out);
  // A table over a block read into block (taken over; block is left empty).
  [[nodiscard]] static CError* createOwned(uint32_t count, CByteArray& block, CDataSetStringTable*& out);

  CDataSetStringTable(const CDataSetStringTable&) = delete;
  CDataSetStringTable& operator=(const CDataSetStringTable&) = delete;

  void addRef() noexcept { ++mReferences; }
  // The last release frees the table.
  void release() noexcept;

  int32_t references() const noexcept { return mReferences; }
  int32_t count() const noexcept { return mCount; }
  bool isBorrowed() const noexcept { return mBorrowed; }
  // Bytes of the block (offsets and texts), the S of the data set.
  int32_t blockSize() const noexcept { return mBlockSize; }
  // index must be in 0..count()-1.
  const CString& string(int32_t index) const noexcept { return *mStrings[index]; }

private:
  CDataSetStringTable() noexcept;
  ~CDataSetStringTable() = default;
  [[nodiscard]] CError* decode();
  template <class T, class... Args>
  friend T* orvNew(Args&&... args);
  template <class T>
  friend void orvDelete(T* p) noexcept;

  int32_t mReferences;
  int32_t mCount;
  const uint8_t* mBlock;
  int32_t mBlockSize;
  bool mBorrowed;
  CByteArray mOwnedBlock;
  CStringArray mStrings;
};

} // namespace orv
