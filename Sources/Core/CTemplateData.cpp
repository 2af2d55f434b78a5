#include "Core/CTemplateData.h"

#include "Core/CDataSetStringTable.h"

namespace orv {

CTemplateData::CTemplateData(CDataSetStringTable* table, const CString& type, const uint8_t* data, int32_t length,
                             bool borrowed)
    : mBorrowed(borrowed), mData(data), mLength(length), mType(type), mTable(table) {
  if (!borrowed) {
    mOwnedBytes.assign(data, length);
    mData = mOwnedBytes.data();
  }
  mTable->addRef();
}

CTemplateData::~CTemplateData() {
  mTable->release();
}

} // namespace orv
