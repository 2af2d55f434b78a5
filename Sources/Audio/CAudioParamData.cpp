#include "Audio/CAudioParamData.h"

#include <climits>
#include <utility>

#include "Audio/CAudioParamDataItemRaw.h"
#include "Audio/CAudioParamDataItemString.h"
#include "Audio/CAudioParamRecordIO.h"
#include "Core/CAttrValue.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"
#include "Core/CString.h"

namespace orv {

int32_t CAudioParamData::toItemId(double value) noexcept { return CAttrValue::roundToInt(value); }

namespace {

const CByteArray& emptyBytes() noexcept {
  static const CByteArray empty;
  return empty;
}

} // namespace

CAudioParamData::CAudioParamData(CAudioParamData&& other) noexcept
    : lastId(other.lastId), items(std::move(other.items)) {
  other.lastId = 0;
}

CAudioParamData& CAudioParamData::operator=(CAudioParamData&& other) noexcept {
  if (this != &other) {
    items = std::move(other.items);
    lastId = other.lastId;
    other.lastId = 0;
  }
  return *this;
}

void CAudioParamData::swap(CAudioParamData& other) noexcept {
  CItemMap held(std::move(items));
  items = std::move(other.items);
  other.items = std::move(held);
  std::swap(lastId, other.lastId);
}

int32_t CAudioParamData::nextId() noexcept {
  if (lastId < INT32_MAX)
    return ++lastId;
  // Every id up to the largest has been given out once: take the lowest free one.
  int32_t id = 1;
  for (const auto& node : items) {
    if (node.key > id)
      break;
    if (node.key == id)
      ++id;
  }
  return id;
}

void CAudioParamData::putItem(int32_t id, CAudioParamDataItem* item) {
  auto* node = items.findOrInsert(id);
  if (node->value && node->value != item)
    delete node->value;
  node->value = item;
}

CAudioParamDataItem* CAudioParamData::getItem(int32_t id) const noexcept {
  const auto* node = items.find(id);
  return node ? node->value : nullptr;
}

int32_t CAudioParamData::addItem(int32_t sourceId, const CAudioParamData& source) {
  const CAudioParamDataItem* item = source.getItem(sourceId);
  if (item == nullptr)
    return 0;
  const int32_t id = nextId();
  putItem(id, item->clone());
  return id;
}

int32_t CAudioParamData::addItemOrEmpty(int32_t sourceId, const CAudioParamData* source, int32_t dataType) {
  if (source != nullptr) {
    if (const CAudioParamDataItem* item = source->getItem(sourceId)) {
      const int32_t id = nextId();
      putItem(id, item->clone());
      return id;
    }
  }
  if (dataType == CAudioParamDataItemString::kType)
    return addString(emptyString);
  return addEmptyRaw();
}

void CAudioParamData::removeItem(int32_t id) noexcept {
  items.remove(id);
}

int32_t CAudioParamData::addString(const CString& text) {
  const int32_t id = nextId();
  putItem(id, new CAudioParamDataItemString(text));
  return id;
}

const CString& CAudioParamData::getString(int32_t id) const noexcept {
  const CAudioParamDataItem* item = getItem(id);
  if (item == nullptr || item->getType() != CAudioParamDataItemString::kType)
    return emptyString;
  return static_cast<const CAudioParamDataItemString*>(item)->text;
}

int32_t CAudioParamData::addRaw(CByteArray& bytes) {
  auto* item = new CAudioParamDataItemRaw();
  item->bytes = std::move(bytes);
  const int32_t id = nextId();
  putItem(id, item);
  return id;
}

int32_t CAudioParamData::addRawCopy(const CByteArray& bytes) {
  auto* item = new CAudioParamDataItemRaw();
  item->bytes = bytes;
  const int32_t id = nextId();
  putItem(id, item);
  return id;
}

int32_t CAudioParamData::addEmptyRaw() {
  const int32_t id = nextId();
  putItem(id, new CAudioParamDataItemRaw());
  return id;
}

const CByteArray& CAudioParamData::getRaw(int32_t id) const noexcept {
  const CAudioParamDataItem* item = getItem(id);
  if (item == nullptr || item->getType() != CAudioParamDataItemRaw::kType)
    return emptyBytes();
  return static_cast<const CAudioParamDataItemRaw*>(item)->bytes;
}

void CAudioParamData::assign(const CAudioParamData& other) {
  if (this == &other)
    return;
  clear();
  for (const auto& node : other.items)
    putItem(node.key, node.value->clone());
  lastId = other.lastId;
}

void CAudioParamData::clear() noexcept {
  items.clear();
  lastId = 0;
}

CError* CAudioParamData::save(COutputStream& out) const noexcept {
  if (CError* err = CAudioParamRecordIO::writeInt32(out, items.count()))
    return ORV_ERROR(err);
  for (const auto& node : items) {
    if (CError* err = CAudioParamRecordIO::writeInt32(out, node.key))
      return ORV_ERROR(err);
    if (CError* err = CAudioParamRecordIO::writeInt32(out, node.value->getType()))
      return ORV_ERROR(err);
    if (CError* err = node.value->save(out))
      return ORV_ERROR(err);
  }
  return nullptr;
}

CError* CAudioParamData::load(CInputStream& in) noexcept {
  clear();
  int32_t count = 0;
  if (CError* err = CAudioParamRecordIO::readInt32(in, count))
    return ORV_ERROR(err);
  if (count < 1)
    return nullptr;
  const int64_t left = CAudioParamRecordIO::bytesLeft(in);
  if (left >= 0 && int64_t(count) * kMinItemBytes > left)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CAudioParamData_load_CountError Item count %1 exceeds the %2 bytes left.",
                     CString::fromInt(count), CString::fromInt64(left));
  for (int32_t i = 0; i < count; ++i) {
    int32_t id = 0, type = 0;
    if (CError* err = CAudioParamRecordIO::readInt32(in, id))
      return ORV_ERROR(err);
    // Any id is kept as it is; ids handed out later start above the
    // largest one above 0.
    if (id > lastId)
      lastId = id;
    if (CError* err = CAudioParamRecordIO::readInt32(in, type))
      return ORV_ERROR(err);
    CAudioParamDataItem* item;
    if (type == CAudioParamDataItemRaw::kType)
      item = new CAudioParamDataItemRaw();
    else if (type == CAudioParamDataItemString::kType)
      item = new CAudioParamDataItemString();
    else
      return ORV_ERROR(nullptr, emptyString, "@orvstr_CAudioParamData_load_TypeError Unknown data type %1 encountered",
                       CString::fromInt(type));
    putItem(id, item);
    if (CError* err = item->load(in))
      return ORV_ERROR(err);
  }
  return nullptr;
}

} // namespace orv
