#pragma once

#include <cstdint>

#include "Core/CByteArray.h"
#include "Core/CString.h"

namespace orv {

class CDataSetStringTable;

// The template data of an object loaded from a data node: a u32 root tag and
// an element node over the data set's string table. The bytes point into the
// data set's own memory when that outlives the record (borrowed), otherwise
// they are copied. Holds a reference to the string table.
class CTemplateData {
public:
  CTemplateData(CDataSetStringTable* table, const CString& type, const uint8_t* data, int32_t length,
                bool borrowed);
  ~CTemplateData();
  CTemplateData(const CTemplateData&) = delete;
  CTemplateData& operator=(const CTemplateData&) = delete;

  const uint8_t* data() const noexcept { return mData; }
  int32_t length() const noexcept { return mLength; }
  bool isBorrowed() const noexcept { return mBorrowed; }
  // The tag objects made from the template are created for.
  const CString& type() const noexcept { return mType; }
  CDataSetStringTable* table() const noexcept { return mTable; }

private:
  CByteArray mOwnedBytes;
  bool mBorrowed;
  const uint8_t* mData;
  int32_t mLength;
  CString mType;
  CDataSetStringTable* mTable;
};

} // namespace orv
