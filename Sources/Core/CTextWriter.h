#pragma once

#include "Core/CFileWriter.h"
#include "Core/COutputBufStream.h"
#include "Core/CString.h"

namespace orv {

class CError;
class CFileBase;

// Writes text lines as UTF-8 to a file through a 32 KiB buffer: a file it
// creates or empties, or a file open for update (and perhaps locked) that it
// takes over and rewrites from the start. Lives on the caller's stack for one
// write; close() reports the last errors, the destructor only logs them.
class CTextWriter {
public:
  CTextWriter() noexcept;
  // Writes what is buffered and closes the file (without truncating).
  ~CTextWriter();
  CTextWriter(const CTextWriter&) = delete;
  CTextWriter& operator=(const CTextWriter&) = delete;

  // Creates the file, or empties it when it exists.
  [[nodiscard]] CError* open(const CString& fileName) noexcept;
  // Takes over the descriptor, name and lock of a file open for update and
  // writes from its start; giver is left closed.
  [[nodiscard]] CError* inherit(CFileBase& giver) noexcept;
  // The text up to its first zero character, then a line end when asked.
  [[nodiscard]] CError* writeString(const CString& text, bool addLineEnd) noexcept;
  [[nodiscard]] CError* flush() noexcept;
  // Writes what is buffered, cuts the file after it when truncate is set,
  // and closes the file, which releases a lock it holds.
  [[nodiscard]] CError* close(bool truncate) noexcept;

  const CFileWriter& fileWriter() const noexcept { return file; }

private:
  [[nodiscard]] CError* writeText(const CString& text) noexcept;

  CString lineEnd;
  CFileWriter file;
  COutputBufStream out;
};

} // namespace orv
