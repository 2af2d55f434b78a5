#include "Audio/CAudioCCTable.h"

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Core/CAppData.h"
#include "Core/CAppDataLocal.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CMemoryReader.h"
#include "Core/COutputStream.h"
#include "Core/CWriteSeqBuffer.h"

namespace orv {

namespace {

// Holds the table's mutex for a scope.
class CTableLock {
public:
  explicit CTableLock(plat::CRecursiveMutex& m) noexcept : mutex(m) { mutex.lock(); }
  ~CTableLock() { mutex.unlock(); }
  CTableLock(const CTableLock&) = delete;
  CTableLock& operator=(const CTableLock&) = delete;

private:
  plat::CRecursiveMutex& mutex;
};

} // namespace

CAudioCCTable::CAudioCCTable() noexcept : store(nullptr), dataName("ccmap") {
  setOwner(this);
  clearSlots();
}

CAudioCCTable::~CAudioCCTable() {
  setNotifier(nullptr);
}

void CAudioCCTable::clearSlots() noexcept {
  for (CAudioParam*& slot : slots)
    slot = nullptr;
}

CError* CAudioCCTable::initChilds() {
  if (CError* error = CObject::initChilds())
    return ORV_ERROR(error, getFullName());
  if (store == nullptr)
    store = &CAppDataLocal::instance();
  setNotifier(store, &dataName);
  if (CError* error = loadTable())
    logAndRelease(error);
  return nullptr;
}

void CAudioCCTable::deinit() {
  setNotifier(nullptr);
  CObject::deinit();
}

void CAudioCCTable::update(const CUpdateRecord* record) {
  (void)record;
}

CAudioParamCollector* CAudioCCTable::findCollector() const noexcept {
  const CObject* parent = getParent();
  if (parent == nullptr)
    return nullptr;
  for (int32_t i = 0; i < parent->getChildCount(); ++i) {
    if (auto* collector = dynamic_cast<CAudioParamCollector*>(parent->getChild(i)))
      return collector;
  }
  return nullptr;
}

CError* CAudioCCTable::loadTable() {
  CTableLock lock(mutex);
  clearSlots();
  if (store == nullptr)
    return nullptr;
  CByteArray bytes;
  // A damaged file leaves no bytes: the table stays empty.
  if (CError* error = store->load(dataName, bytes, CAppData::kDataBlockId, false))
    logAndRelease(ORV_ERROR(error, getFullName()));
  if (bytes.isEmpty())
    return nullptr;
  CMemoryReader reader(bytes.data(), bytes.length());
  if (CError* error = readTable(reader, findCollector()))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CAudioCCTable::readTable(CInputStream& in, CAudioParamCollector* collector) {
  CTableLock lock(mutex);
  clearSlots();
  int32_t count = 0;
  if (CError* error = in.read(&count, 4))
    return ORV_ERROR(error, getFullName());
  // Every entry is read before it is used, so a huge count only reads on
  // until the bytes end.
  for (int32_t i = 0; i < count; ++i) {
    int32_t number = 0;
    CString name;
    if (CError* error = in.read(&number, 4))
      return ORV_ERROR(error, getFullName());
    if (CError* error = in.readString(name))
      return ORV_ERROR(error, getFullName());
    if (number < 0 || number >= kSlotCount) {
      CError* skipped = ORV_ERROR(nullptr, getFullName(),
                                  "@orvstr_CAudioCCTable_loadTable_InvalidNumber Controller number %1 for '%2' is "
                                  "outside 0 to 127; the entry is skipped.",
                                  CString::fromInt(number), name);
      logAndRelease(skipped);
      continue;
    }
    slots[number] = collector != nullptr ? collector->findParam(name) : nullptr;
  }
  return nullptr;
}

CError* CAudioCCTable::writeTable(COutputStream& out) {
  CTableLock lock(mutex);
  int32_t count = 0;
  for (CAudioParam* slot : slots)
    count += slot != nullptr ? 1 : 0;
  if (CError* error = out.write(&count, 4))
    return ORV_ERROR(error, getFullName());
  for (int32_t n = 0; n < kSlotCount; ++n) {
    if (slots[n] == nullptr)
      continue;
    if (CError* error = out.write(&n, 4))
      return ORV_ERROR(error, getFullName());
    if (CError* error = out.writeString(slots[n]->getName()))
      return ORV_ERROR(error, getFullName());
  }
  return nullptr;
}

CError* CAudioCCTable::saveTable() {
  if (store == nullptr)
    store = &CAppDataLocal::instance();
  CWriteSeqBuffer buffer;
  if (CError* error = writeTable(buffer))
    return ORV_ERROR(error, getFullName());
  CByteArray bytes;
  buffer.getData(bytes);
  if (CError* error = store->save(dataName, bytes, this, CAppData::kDataBlockId))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CAudioParam* CAudioCCTable::getSlot(int32_t n) {
  if (n < 0 || n >= kSlotCount)
    return nullptr;
  CTableLock lock(mutex);
  return slots[n];
}

} // namespace orv
