#pragma once

#include <cstdint>

#include "Core/CCheckedObject.h"
#include "Core/CFileBase.h"
#include "Core/CPosInputStream.h"

namespace orv {

class CError;
class CString;

// An unbuffered input stream over a file. Reads go on over short counts and
// interrupted calls, so they end short only at the end of the file.
class CFileReader : public CCheckedObject, public CPosInputStream, public CFileBase {
public:
  CFileReader() noexcept = default;
  ~CFileReader() override = default;

  // Closes what is open, then opens the file for reading; forUpdate opens it
  // for reading and writing and creates it when missing (mode 0644). "*" is
  // the standard input ("stdin") while standard stream names are enabled.
  // A failed open leaves the file closed but keeps the name.
  [[nodiscard]] CError* open(const CString& fileName, bool forUpdate) noexcept;

  // Moves by count bytes (backwards when negative); past the end is no error.
  [[nodiscard]] CError* skip(int32_t count) noexcept override;
  // Exactly count bytes; fewer at the end of the file is an error (the bytes
  // that arrived are in dest).
  [[nodiscard]] CError* read(void* dest, int32_t count) noexcept override;
  // Up to *count bytes; *count becomes the number read, 0 at the end.
  [[nodiscard]] CError* readAvail(void* dest, int32_t* count) noexcept override;

private:
  // Reads until count bytes or the end; -1 (errno set) on a read error.
  int64_t readFully(void* dest, int32_t count) noexcept;
};

} // namespace orv
