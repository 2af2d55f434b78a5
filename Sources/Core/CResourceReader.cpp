#include "Core/CResourceReader.h"

#include "Core/CError.h"
#include "Core/CFileReader.h"
#include "Core/CMemoryReaderStatic.h"
#include "Core/CResourceRegistry.h"

namespace orv {

CResourceReader::~CResourceReader() { delete inner; }

CError* CResourceReader::open(const CString& name) noexcept {
  delete inner;
  inner = nullptr;
  if (const CResourceRegistry::CEntry* entry = CResourceRegistry::find(name)) {
    inner = new CMemoryReaderStatic(entry->data, entry->size);
    return nullptr;
  }
  // Only an absolute path is a file: a relative one would follow the
  // working folder of whatever program loaded the library.
  if (name.length() == 0 || name[0] != '/')
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CResourceReader_open_NotEmbedded No resource named '%1' is embedded, "
                     "and only an absolute path is opened as a file.",
                     name);
  // The failed reader stays until the next open, so its name is kept.
  CFileReader* file = new CFileReader;
  inner = file;
  if (CError* err = file->open(name, false))
    return ORV_ERROR(err);
  return nullptr;
}

CError* CResourceReader::notOpen() const noexcept {
  return ORV_ERROR(nullptr, emptyString,
                   "@orvstr_CResourceReader_NotOpen No resource has been opened for reading.");
}

const uint8_t* CResourceReader::getMemoryPtr() noexcept {
  return inner ? inner->getMemoryPtr() : nullptr;
}

CError* CResourceReader::skip(int32_t count) noexcept {
  if (!inner)
    return notOpen();
  if (CError* err = inner->skip(count))
    return ORV_ERROR(err);
  return nullptr;
}

CError* CResourceReader::read(void* dest, int32_t count) noexcept {
  if (!inner)
    return notOpen();
  if (CError* err = inner->read(dest, count))
    return ORV_ERROR(err);
  return nullptr;
}

CError* CResourceReader::readAvail(void* dest, int32_t* count) noexcept {
  if (!inner)
    return notOpen();
  if (CError* err = inner->readAvail(dest, count))
    return ORV_ERROR(err);
  return nullptr;
}

CError* CResourceReader::getPosition(int64_t* position) noexcept {
  if (!inner)
    return notOpen();
  if (CError* err = inner->getPosition(position))
    return ORV_ERROR(err);
  return nullptr;
}

CError* CResourceReader::setPosition(int64_t position) noexcept {
  if (!inner)
    return notOpen();
  if (CError* err = inner->setPosition(position))
    return ORV_ERROR(err);
  return nullptr;
}

CError* CResourceReader::getSize(int64_t* size) noexcept {
  if (!inner)
    return notOpen();
  if (CError* err = inner->getSize(size))
    return ORV_ERROR(err);
  return nullptr;
}

} // namespace orv
