// The compressed block writers of COutputStream: zlib blocks and QRAZ blocks.

#include <zlib.h>

#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"
#include "Core/COutputZipStream.h"
#include "Core/CString.h"
#include "Core/QrazCodec.h"
#include "Core/QrazCompressor.h"

// Location lines name the stream class, whose members these are.
#define BLOCK_ERROR(err, ...) \
  ::orv::CError::add((err), "Sources/Core/COutputStream", __LINE__ __VA_OPT__(, ) __VA_ARGS__)

namespace orv {

namespace {

constexpr int kZipBlockLevel = 5;

void putU32(uint8_t* p, uint32_t v) noexcept {
  for (int i = 0; i < 4; ++i)
    p[i] = uint8_t(v >> (8 * i));
}

} // namespace

CError* COutputStream::writeCompressedData(const CByteArray& a, uint32_t id) noexcept {
  const int32_t n = a.length();
  uint8_t field[4];
  putU32(field, id);
  if (CError* err = write(field, 4))
    return BLOCK_ERROR(err);
  putU32(field, uint32_t(n));
  if (CError* err = write(field, 4))
    return BLOCK_ERROR(err);
  putU32(field, uint32_t(adler32(adler32(0, Z_NULL, 0), field, 4)));
  if (CError* err = write(field, 4))
    return BLOCK_ERROR(err);

  COutputZipStream zip;
  if (CError* err = zip.open(*this, kZipBlockLevel))
    return BLOCK_ERROR(err);
  if (CError* err = zip.write(a.data(), n))
    return BLOCK_ERROR(err);
  if (CError* err = zip.close())
    return BLOCK_ERROR(err);
  return nullptr;
}

CError* COutputStream::writeCompressedDataQRAZ(const CByteArray& a, uint32_t id) noexcept {
  const int32_t n = a.length();
  if (n > CInputStream::kMaxQrazRawSize)
    return BLOCK_ERROR(nullptr, emptyString,
                       "@orvstr_COutputStream_writeCompressedDataQRAZ_TooLarge Data of %1 bytes too large for a "
                       "compressed block.",
                       CString::fromInt(n));
  // Compressed before anything is written, so a compressor failure leaves
  // the target as it was.
  CByteArray packed;
  int c = 0;
  if (n > 0) {
    packed.setLength(int32_t(qrazCompressBound(n)));
    c = qrazCompress(a.data(), n, packed.data(), packed.length());
    if (c < 0)
      return BLOCK_ERROR(nullptr, emptyString,
                         "@orvstr_COutputStream_writeCompressedDataQRAZ_Compress QRAZ compression error %1.",
                         CString::fromInt(c));
  }

  uint8_t head[QrazBlockHead::kSize];
  qrazWriteHead(head, id, uint32_t(n), uint32_t(c));
  if (CError* err = write(head, 4))
    return BLOCK_ERROR(err);
  if (CError* err = write(head + 4, 8))
    return BLOCK_ERROR(err);
  if (CError* err = write(head + 12, 4))
    return BLOCK_ERROR(err);
  if (c > 0) {
    if (CError* err = write(packed.data(), c))
      return BLOCK_ERROR(err);
  }
  return nullptr;
}

} // namespace orv
