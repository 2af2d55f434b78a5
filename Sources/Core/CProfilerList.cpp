#include "Core/CProfilerList.h"

#include <cstdlib>

#include "Core/CError.h"
#include "Core/CFileReader.h"
#include "Core/CTextReader.h"
#include "Core/CTextWriter.h"

namespace orv {

CProfilerList::CProfilerList() noexcept {
  if (const char* value = std::getenv(kPathVariable))
    listPath.setUTF8(value);
}

CProfilerList::CProfilerList(const CString& path) noexcept : listPath(path) {}

CProfilerList::~CProfilerList() {
  delete file;
}

CError* CProfilerList::checkPath() const noexcept {
  if (listPath.isEmpty())
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CProfilerList_NoPath No profiler list file is set (%1).",
                     kPathVariable);
  return nullptr;
}

CError* CProfilerList::closeFile() noexcept {
  if (CError* err = file->close())
    return ORV_ERROR(err);
  delete file;
  file = nullptr;
  return nullptr;
}

void CProfilerList::enter(const CString& name, int32_t id) noexcept {
  auto* node = idsByName.findOrInsert(name);
  node->value = id;
  namesById[id] = &node->key;
  if (id > maxId)
    maxId = id;
}

CError* CProfilerList::open(int32_t timeoutMs) noexcept {
  idsByName.clear();
  namesById.clear();
  maxId = -1;
  if (CError* err = checkPath())
    return err;

  auto* fresh = new CFileReader;
  delete file;
  file = fresh;
  if (CError* err = file->open(listPath, true))
    return ORV_ERROR(err);
  bool locked = false;
  if (CError* err = file->lock(&locked, timeoutMs, 10))
    return ORV_ERROR(err);
  if (!locked) {
    if (CError* err = closeFile())
      return ORV_ERROR(err);
    return ORV_ERROR(nullptr, emptyString, "@orvstr_CProfilerList_open File was not locked.");
  }

  {
    CTextReader reader;
    if (CError* err = reader.open(*file, false, CTextReader::kUTF8))
      return ORV_ERROR(err);
    reader.skipNextLineFeed = false;
    reader.skipLineFeeds = false;

    // Lines of fields separated by ";": the number, the name, ignored rest.
    CString field;
    CString pendingName;
    int32_t pendingId = 0;
    int32_t fieldCount = 0;
    for (;;) {
      const uint32_t c = reader.readRawChar();
      if (c != ';' && c != '\n' && c != 0) {
        const int32_t n = field.length();
        field.setLength(n + 1, true);
        field.setCharAt(n, c);
        continue;
      }
      if (!field.isEmpty() || c == ';') {
        if (fieldCount == 0)
          pendingId = field.toInt(0);
        else if (fieldCount == 1)
          pendingName = field;
        ++fieldCount;
        field = emptyString;
      }
      if (c == ';')
        continue;
      if (fieldCount > 0) {
        enter(pendingName, pendingId);
        pendingName = emptyString;
      }
      fieldCount = 0;
      if (c == 0)
        break;
    }
  }

  if (timeoutMs < 0)
    if (CError* err = closeFile())
      return ORV_ERROR(err);
  return nullptr;
}

CError* CProfilerList::save() noexcept {
  if (CError* err = checkPath())
    return err;
  CTextWriter writer;
  if (file) {
    if (CError* err = writer.inherit(*file))
      return ORV_ERROR(err);
  } else if (CError* err = writer.open(listPath)) {
    return ORV_ERROR(err);
  }
  for (auto& entry : namesById) {
    CString text = CString::fromInt(entry.key);
    text.append(";");
    text.append(*entry.value);
    if (CError* err = writer.writeString(text, true))
      return ORV_ERROR(err);
  }
  if (CError* err = writer.close(true))
    return ORV_ERROR(err);
  return nullptr;
}

int32_t CProfilerList::freeId() const noexcept {
  int32_t candidate = 0;
  for (const auto& entry : namesById) {
    if (entry.key < candidate)
      continue;
    if (entry.key != candidate)
      break;
    ++candidate;
  }
  return candidate;
}

int32_t CProfilerList::getId(const CString& name) noexcept {
  if (const auto* node = idsByName.find(name))
    return node->value;
  // Past the largest number the free ones below it are used.
  const int32_t id = maxId < INT32_MAX ? maxId + 1 : freeId();
  enter(name, id);
  return id;
}

} // namespace orv
