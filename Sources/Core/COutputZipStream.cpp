#include "Core/COutputZipStream.h"

#include "Core/CError.h"

namespace orv {

COutputZipStream::COutputZipStream() noexcept {
  buffer.setLength(kBufferBytes);
}

COutputZipStream::~COutputZipStream() {
  logAndRelease(close());
}

CError* COutputZipStream::open(COutputStream& t, int level) noexcept {
  if (CError* err = close())
    return ORV_ERROR(err);
  resetStream();
  const int result = deflateInit_(&zstream, level, ZLIB_VERSION, int(sizeof(z_stream)));
  if (result != Z_OK)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_COutputZipStream_open_deflateInit zlib deflateInit error %1 (%2).",
                     CString::fromInt(result), zlibMessage());
  target = &t;
  zstream.next_in = nullptr;
  zstream.avail_in = 0;
  zstream.next_out = buffer.data();
  zstream.avail_out = uInt(kBufferBytes);
  return nullptr;
}

void COutputZipStream::abandon() noexcept {
  target = nullptr;
  deflateEnd(&zstream);
}

CError* COutputZipStream::write(const void* src, int32_t count) noexcept {
  if (target == nullptr)
    return ORV_ERROR(nullptr, emptyString, "@orvstr_COutputZipStream_write_NoStream Output stream not specified.");
  if (count <= 0)
    return nullptr;
  zstream.next_in = static_cast<Bytef*>(const_cast<void*>(src));
  zstream.avail_in = uInt(count);
  while (zstream.avail_in > 0) {
    const int result = deflate(&zstream, Z_NO_FLUSH);
    if (result != Z_OK) {
      CError* err = ORV_ERROR(nullptr, emptyString,
                              "@orvstr_COutputZipStream_write_deflate zlib deflate error %1 (%2).",
                              CString::fromInt(result), zlibMessage());
      abandon();
      return err;
    }
    if (zstream.avail_out == 0) {
      if (CError* err = target->write(buffer.data(), kBufferBytes)) {
        abandon();
        return ORV_ERROR(err);
      }
      zstream.next_out = buffer.data();
      zstream.avail_out = uInt(kBufferBytes);
    }
  }
  zstream.next_in = nullptr;
  return nullptr;
}

CError* COutputZipStream::close() noexcept {
  if (target == nullptr)
    return nullptr;
  COutputStream* t = target;
  target = nullptr;
  zstream.next_in = nullptr;
  zstream.avail_in = 0;
  CError* err = nullptr;
  for (;;) {
    const int result = deflate(&zstream, Z_FINISH);
    if (result == Z_OK) {
      if (zstream.avail_out == 0) {
        if (CError* e = t->write(buffer.data(), kBufferBytes)) {
          err = ORV_ERROR(e);
          break;
        }
        zstream.next_out = buffer.data();
        zstream.avail_out = uInt(kBufferBytes);
      }
      continue;
    }
    if (result == Z_STREAM_END) {
      const int32_t filled = kBufferBytes - int32_t(zstream.avail_out);
      if (filled > 0) {
        if (CError* e = t->write(buffer.data(), filled))
          err = ORV_ERROR(e);
      }
      if (err == nullptr) {
        const int end = deflateEnd(&zstream);
        if (end != Z_OK)
          return ORV_ERROR(nullptr, emptyString,
                           "@orvstr_COutputZipStream_close_deflateEnd zlib deflateEnd error %1 (%2).",
                           CString::fromInt(end), zlibMessage());
        return nullptr;
      }
      break;
    }
    err = ORV_ERROR(nullptr, emptyString, "@orvstr_COutputZipStream_close_deflate zlib deflate error %1 (%2).",
                    CString::fromInt(result), zlibMessage());
    break;
  }
  // zlib's state goes back to the pool whatever failed.
  deflateEnd(&zstream);
  return err;
}

} // namespace orv
