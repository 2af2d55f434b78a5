#include "Core/CObject.h"

#include "Core/CByteArray.h"
#include "Core/CDataSetCursor.h"
#include "Core/CDataSetStringTable.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CPosInputStream.h"
#include "Core/CResourceReader.h"
#include "Core/CStartTime.h"
#include "Core/CTemplateData.h"
#include "Platform/CClock.h"

namespace orv {

CError* CObject::loadXMLData(const CString& name, bool runLifecycle) {
  const uint64_t start = plat::CClock::nowNanos();
  CResourceReader reader;
  if (CError* error = reader.open(name))
    return ORV_ERROR(error, getFullName());
  if (CError* error = loadDataSet(reader, runLifecycle))
    return ORV_ERROR(error, getFullName());
  const uint64_t end = plat::CClock::nowNanos();
  CString line("loadXMLData \"");
  line += name;
  line += "\" init time: ";
  line += CAttrValue::formatReal(double(int64_t(end - start)) * 1e-9);
  line += " s @ ";
  line += CAttrValue::formatReal(CStartTime::secondsAt(end));
  line += " s";
  const CString& own = getFullName();
  if (!own.isEmpty()) {
    line += " // ";
    line += own;
  }
  log(line, true);
  return nullptr;
}

namespace {

// The bytes from the stream's position to its end.
[[nodiscard]] CError* remainingBytes(CPosInputStream& stream, int64_t& remaining) {
  int64_t position = 0;
  int64_t size = 0;
  if (CError* error = stream.getPosition(&position))
    return ORV_ERROR(error);
  if (CError* error = stream.getSize(&size))
    return ORV_ERROR(error);
  remaining = size - position;
  if (remaining < 0 || remaining > INT32_MAX) {
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CObject_loadDataSet_Size A data set of %1 bytes cannot be loaded.",
                     CString::fromInt64(remaining));
  }
  return nullptr;
}

} // namespace

CError* CObject::loadDataSet(CPosInputStream& stream, bool runLifecycle) {
  int64_t available = 0;
  if (CError* error = remainingBytes(stream, available))
    return ORV_ERROR(error, getFullName());
  CDataSetStringTable* table = nullptr;
  CByteArray buffer;
  CDataSetCursor cursor;
  bool borrowed = false;
  if (const uint8_t* memory = stream.getMemoryPtr()) {
    if (CError* error = CDataSetStringTable::createInPlace(memory, int32_t(available), table))
      return ORV_ERROR(error, getFullName());
    const int32_t nodes = 8 + table->blockSize();
    cursor = CDataSetCursor(memory + nodes, int32_t(available) - nodes);
    borrowed = true;
  } else {
    if (CError* error = readStringTable(table, stream))
      return ORV_ERROR(error, getFullName());
    int64_t rest = 0;
    CError* error = remainingBytes(stream, rest);
    if (error == nullptr) {
      buffer.setLength(int32_t(rest));
      if (rest > 0)
        error = stream.read(buffer.data(), int32_t(rest));
    }
    if (error != nullptr) {
      table->release();
      return ORV_ERROR(error, getFullName());
    }
    cursor = CDataSetCursor(buffer.data(), buffer.length());
  }
  // Nothing is created from a data set that does not hold together.
  CDataSetCursor check(cursor);
  CError* error = check.checkNode(table->count(), true, 0);
  if (error == nullptr)
    error = loadNode(this, cursor, table, {.borrowed = borrowed, .runLifecycle = runLifecycle, .skipRootTag = true});
  table->release();
  if (error != nullptr)
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CObject::readStringTable(CDataSetStringTable*& table, CPosInputStream& stream) {
  table = nullptr;
  uint8_t head[8];
  if (CError* error = stream.read(head, 8))
    return ORV_ERROR(error);
  const uint32_t count = uint32_t(head[0]) | uint32_t(head[1]) << 8 | uint32_t(head[2]) << 16 | uint32_t(head[3]) << 24;
  const uint32_t blockSize =
      uint32_t(head[4]) | uint32_t(head[5]) << 8 | uint32_t(head[6]) << 16 | uint32_t(head[7]) << 24;
  int64_t remaining = 0;
  if (CError* error = remainingBytes(stream, remaining))
    return ORV_ERROR(error);
  if (blockSize > remaining || count > blockSize / 4) {
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CObject_readStringTable_BadSize Data set string table of %1 strings and %2 bytes does "
                     "not fit the %3 bytes available.",
                     CString::fromInt64(count), CString::fromInt64(blockSize), CString::fromInt64(remaining));
  }
  CByteArray block;
  block.setLength(int32_t(blockSize));
  if (blockSize > 0) {
    if (CError* error = stream.read(block.data(), int32_t(blockSize)))
      return ORV_ERROR(error);
  }
  if (CError* error = CDataSetStringTable::createOwned(count, block, table))
    return ORV_ERROR(error);
  return nullptr;
}

CError* CObject::loadNode(CObject* object, CDataSetCursor& cursor, CDataSetStringTable* table,
                          const CLoadOptions& options) {
  return loadNodeAt(object, cursor, table, options, 0);
}

CError* CObject::loadNodeAt(CObject* object, CDataSetCursor& cursor, CDataSetStringTable* table,
                            const CLoadOptions& options, int32_t depth) {
  if (depth > CDataSetCursor::kMaxDepth)
    return ORV_ERROR(cursor.tooDeep(), object->getFullName());
  const int32_t stringCount = table->count();
  uint16_t first = 0;
  uint16_t second = 0;
  // Two string indices, checked.
  auto readPair = [&]() -> CError* {
    if (!cursor.readU16(first) || !cursor.readU16(second))
      return cursor.truncated();
    if (first >= stringCount)
      return cursor.badString(first, stringCount);
    if (second >= stringCount)
      return cursor.badString(second, stringCount);
    return nullptr;
  };

  if (options.skipRootTag) {
    uint32_t rootTag = 0;
    if (!cursor.readU32(rootTag))
      return ORV_ERROR(cursor.truncated(), object->getFullName());
    if (rootTag >= uint32_t(stringCount))
      return ORV_ERROR(cursor.badString(rootTag, stringCount), object->getFullName());
  }
  uint8_t kind = 0;
  if (!cursor.readU8(kind))
    return ORV_ERROR(cursor.truncated(), object->getFullName());

  if (kind != 0) {
    uint16_t type = 0;
    uint32_t length = 0;
    if (!cursor.readU16(type) || !cursor.readU32(length) || length > uint32_t(cursor.remaining()))
      return ORV_ERROR(cursor.truncated(), object->getFullName());
    if (type >= stringCount)
      return ORV_ERROR(cursor.badString(type, stringCount), object->getFullName());
    CTemplateData* record =
        orvNew<CTemplateData>(table, table->string(type), cursor.position(), int32_t(length), options.borrowed);
    orvDelete(object->mTemplateData);
    object->mTemplateData = record;
    cursor.skip(length);
    if (CError* error = object->postInit())
      return ORV_ERROR(error, object->getFullName());
    if (CError* error = object->initChilds())
      return ORV_ERROR(error, object->getFullName());
    object->mState = 4;
    return nullptr;
  }

  uint16_t count = 0;
  if (!cursor.readU16(count))
    return ORV_ERROR(cursor.truncated(), object->getFullName());
  if (options.skipAttributes) {
    if (!cursor.skip(4u * count))
      return ORV_ERROR(cursor.truncated(), object->getFullName());
  } else {
    for (uint16_t i = 0; i < count; ++i) {
      if (CError* error = readPair())
        return ORV_ERROR(error, object->getFullName());
      // The class default applies to "" and "false".
      const CString& value = table->string(second);
      if (value.isEmpty() || value == "false")
        continue;
      if (CError* error = object->setAttrStringFromDataSet(table->string(first), value, false))
        return ORV_ERROR(error, object->getFullName());
    }
  }
  if (options.runLifecycle) {
    if (CError* error = object->init())
      return ORV_ERROR(error, object->getFullName());
    if (CError* error = object->postInit())
      return ORV_ERROR(error, object->getFullName());
  }
  if (!options.skipChildren) {
    if (!cursor.readU16(count))
      return ORV_ERROR(cursor.truncated(), object->getFullName());
    for (uint16_t i = 0; i < count; ++i) {
      if (CError* error = readPair())
        return ORV_ERROR(error, object->getFullName());
      CObject* child = nullptr;
      if (CError* error = object->addChild(child, table->string(first), table->string(second), false))
        return ORV_ERROR(error, object->getFullName());
      const CLoadOptions childOptions{.borrowed = options.borrowed, .runLifecycle = true};
      if (CError* error = loadNodeAt(child, cursor, table, childOptions, depth + 1)) {
        error = ORV_ERROR(error, object->getFullName());
        child->destroy();
        return error;
      }
      if (child->mTemplateData != nullptr)
        object->addRuntimeTemplate(child, child->mTemplateData->type());
    }
  }
  if (options.runLifecycle) {
    if (CError* error = object->initChilds())
      return ORV_ERROR(error, object->getFullName());
    object->mState = 4;
  }
  return nullptr;
}

CError* CObject::instantiateTemplate(bool attributes) {
  const CTemplateData* data = mTemplateObject ? mTemplateObject->mTemplateData : nullptr;
  if (data == nullptr)
    return nullptr;
  CDataSetCursor cursor(data->data(), data->length());
  // A data node as the root would load into this object again.
  if (data->length() >= 5 && data->data()[4] != 0) {
    CDataSetCursor at(cursor);
    at.skip(4);
    return ORV_ERROR(at.badTemplate(), getFullName());
  }
  const CLoadOptions options{.borrowed = data->isBorrowed(),
                             .skipRootTag = true,
                             .skipAttributes = !attributes,
                             .skipChildren = attributes};
  if (CError* error = loadNode(this, cursor, data->table(), options))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

} // namespace orv
