#include "Core/CInputZipStream.h"

#include "Core/CError.h"

namespace orv {

CInputZipStream::CInputZipStream() noexcept {
  buffer.setLength(kBufferBytes);
}

CInputZipStream::~CInputZipStream() {
  logAndRelease(close());
}

CError* CInputZipStream::open(CInputStream& s) noexcept {
  if (CError* err = close())
    return ORV_ERROR(err);
  resetStream();
  ended = false;
  source = &s;
  if (CError* err = fill()) {
    source = nullptr;
    return ORV_ERROR(err);
  }
  const int result = inflateInit_(&zstream, ZLIB_VERSION, int(sizeof(z_stream)));
  if (result != Z_OK) {
    source = nullptr;
    return ORV_ERROR(nullptr, emptyString, "@orvstr_CInputZipStream_open_inflateInit zlib inflateInit error %1 (%2).",
                     CString::fromInt(result), zlibMessage());
  }
  return nullptr;
}

CError* CInputZipStream::fill() noexcept {
  int32_t n = kBufferBytes;
  CError* err = source->readAvail(buffer.data(), &n);
  if (n < 0 || n > kBufferBytes)
    n = 0;
  zstream.next_in = buffer.data();
  zstream.avail_in = uInt(n);
  if (err)
    return ORV_ERROR(err);
  return nullptr;
}

CError* CInputZipStream::inflateError(int result) noexcept {
  return ORV_ERROR(nullptr, emptyString, "@orvstr_CInputZipStream_read_inflate zlib inflate error %1 (%2).",
                   CString::fromInt(result), zlibMessage());
}

CError* CInputZipStream::read(void* dest, int32_t count) noexcept {
  if (source == nullptr)
    return ORV_ERROR(nullptr, emptyString, "@orvstr_CInputZipStream_read_NoStream Input stream not specified.");
  if (count <= 0)
    return nullptr;
  zstream.next_out = static_cast<Bytef*>(dest);
  zstream.avail_out = uInt(count);
  while (zstream.avail_out > 0) {
    if (!ended && zstream.avail_in == 0) {
      if (CError* err = fill())
        return ORV_ERROR(err);
    }
    if (ended || zstream.avail_in == 0)
      return ORV_ERROR(nullptr, emptyString, "@orvstr_CInputZipStream_read_EOF Premature end of file.");
    const int result = inflate(&zstream, Z_SYNC_FLUSH);
    if (result == Z_STREAM_END)
      ended = true;
    else if (result != Z_OK)
      return inflateError(result);
  }
  return nullptr;
}

CError* CInputZipStream::readEnd() noexcept {
  if (source == nullptr)
    return ORV_ERROR(nullptr, emptyString, "@orvstr_CInputZipStream_read_NoStream Input stream not specified.");
  // One byte of room: any byte inflated here is more than the reader expected.
  uint8_t extra = 0;
  while (!ended) {
    if (zstream.avail_in == 0) {
      if (CError* err = fill())
        return ORV_ERROR(err);
      if (zstream.avail_in == 0)
        return ORV_ERROR(nullptr, emptyString, "@orvstr_CInputZipStream_read_EOF Premature end of file.");
    }
    zstream.next_out = &extra;
    zstream.avail_out = 1;
    const int result = inflate(&zstream, Z_SYNC_FLUSH);
    if (result != Z_OK && result != Z_STREAM_END)
      return inflateError(result);
    if (zstream.avail_out == 0)
      return ORV_ERROR(nullptr, emptyString,
                       "@orvstr_CInputZipStream_readEnd_MoreData zlib stream holds more data than expected.");
    ended = result == Z_STREAM_END;
  }
  return nullptr;
}

CError* CInputZipStream::close() noexcept {
  if (source == nullptr)
    return nullptr;
  source = nullptr;
  const int result = inflateEnd(&zstream);
  if (result != Z_OK)
    return ORV_ERROR(nullptr, emptyString, "@orvstr_CInputZipStream_close_inflateEnd zlib inflateEnd error %1 (%2).",
                     CString::fromInt(result), zlibMessage());
  return nullptr;
}

} // namespace orv
