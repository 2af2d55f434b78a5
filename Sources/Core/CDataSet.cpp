#include "Core/CDataSet.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <unistd.h>

#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CFileWriter.h"
#include "Core/CMemoryReader.h"
#include "Core/COutputBufStream.h"
#include "Core/CResourceReader.h"
#include "Core/CString.h"
#include "Core/CUTF8String.h"
#include "Core/CWriteSeqBuffer.h"

namespace orv {

namespace {

std::atomic<uint32_t> gTemporaryCounter{0};

// Writes the content through a 32 KiB buffer and flushes the buffer. The
// buffer is gone before this returns, so every byte has reached the writer.
// The caller adds the location.
[[nodiscard]] CError* writeBuffered(const CDataSet& data, CFileWriter& writer) noexcept {
  COutputBufStream buffered;
  if (CError* err = buffered.open(&writer))
    return err;
  if (CError* err = data.write(buffered))
    return err; // the destructor still writes what is buffered
  return buffered.flush();
}

// Keeps the first error, releases a later one: a close or flush failing
// after a failed write says nothing new.
void keepFirst(CError*& err, CError* next) noexcept {
  if (!next)
    return;
  if (err)
    CError::release(next);
  else
    err = next;
}

} // namespace

CError* CDataSet::loadResource(const CString& name) noexcept {
  CResourceReader reader;
  if (CError* err = reader.open(name))
    return ORV_ERROR(err);
  if (CError* err = read(reader))
    return ORV_ERROR(err);
  return nullptr;
}

CError* CDataSet::loadMemory(const CByteArray& bytes) noexcept {
  CMemoryReader reader(bytes.data(), bytes.length());
  if (CError* err = read(reader))
    return ORV_ERROR(err);
  return nullptr;
}

CError* CDataSet::saveFile(const CString& givenPath) const noexcept {
  // The name the file classes open.
  CString path = givenPath;
  for (int32_t i = 0; i < path.length(); ++i)
    if (path.charAt(i) == '\\')
      path.setCharAt(i, '/');

  if (CFileBase::standardStreamNames() && (path == "*" || path == "*e")) {
    CFileWriter writer;
    if (CError* err = writer.open(path, false))
      return ORV_ERROR(err);
    if (CError* err = writeBuffered(*this, writer))
      return ORV_ERROR(err);
    return nullptr;
  }

  // A name of this process beside the file, so the rename stays in its folder.
  const CString temporary = path + ".tmp-" + CString::fromInt(int32_t(getpid())) + "-" +
                            CString::fromInt(int32_t(gTemporaryCounter.fetch_add(1) & 0x7FFFFFFF));
  CFileWriter writer;
  if (CError* err = writer.open(temporary, false))
    return ORV_ERROR(err);

  CError* err = writeBuffered(*this, writer);
  if (!err)
    err = writer.flush();
  keepFirst(err, writer.close());
  const CUTF8String from(temporary);
  if (err) {
    unlink(from.data());
    return ORV_ERROR(err);
  }
  const CUTF8String to(path);
  if (std::rename(from.data(), to.data()) != 0) {
    const CString code = CFileBase::errnoText();
    unlink(from.data());
    return ORV_ERROR(
        nullptr, emptyString,
        "@orvstr_CDataSet_saveFile_RenameError Unable to replace file '%1' (error %2).", path,
        code);
  }
  return nullptr;
}

CError* CDataSet::saveMemory(CByteArray& out) const noexcept {
  CWriteSeqBuffer buffer;
  if (CError* err = write(buffer))
    return ORV_ERROR(err);
  buffer.getData(out);
  return nullptr;
}

} // namespace orv
