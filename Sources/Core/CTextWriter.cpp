#include "Core/CTextWriter.h"

#include "Core/CError.h"
#include "Core/CFileBase.h"

namespace orv {

CTextWriter::CTextWriter() noexcept : lineEnd("\n") {}

CTextWriter::~CTextWriter() {
  logAndRelease(flush());
}

CError* CTextWriter::open(const CString& fileName) noexcept {
  if (CError* err = flush())
    return ORV_ERROR(err);
  if (CError* err = file.open(fileName, false))
    return ORV_ERROR(err);
  if (CError* err = out.open(&file))
    return ORV_ERROR(err);
  return nullptr;
}

CError* CTextWriter::inherit(CFileBase& giver) noexcept {
  if (CError* err = flush())
    return ORV_ERROR(err);
  if (CError* err = file.inherit(giver))
    return ORV_ERROR(err);
  if (CError* err = out.open(&file))
    return ORV_ERROR(err);
  return nullptr;
}

CError* CTextWriter::writeText(const CString& text) noexcept {
  return text.isWide() ? out.writeWideUTF8(text.wideData(), false)
                       : out.writeNarrowUTF8(text.narrowData(), false);
}

CError* CTextWriter::writeString(const CString& text, bool addLineEnd) noexcept {
  // Text buffered after close would only reach a closed descriptor.
  if (!file.isOpen())
    return ORV_ERROR(
        nullptr, emptyString,
        "@orvstr_CTextWriter_writeString_NotOpen Unable to write text - file not open.");
  if (CError* err = writeText(text))
    return ORV_ERROR(err);
  if (addLineEnd)
    if (CError* err = writeText(lineEnd))
      return ORV_ERROR(err);
  return nullptr;
}

CError* CTextWriter::flush() noexcept {
  if (CError* err = out.flush())
    return ORV_ERROR(err);
  return nullptr;
}

CError* CTextWriter::close(bool truncate) noexcept {
  if (CError* err = flush())
    return ORV_ERROR(err);
  if (truncate)
    if (CError* err = file.truncate())
      return ORV_ERROR(err);
  if (CError* err = file.close())
    return ORV_ERROR(err);
  return nullptr;
}

} // namespace orv
