// The compressed block readers of CInputStream: zlib blocks and QRAZ blocks.

#include <zlib.h>

#include <utility>

#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CInputZipStream.h"
#include "Core/CString.h"
#include "Core/CWriteSeqBuffer.h"
#include "Core/QrazCodec.h"

// Location lines name the stream class, whose members these are.
#define BLOCK_ERROR(err, ...) \
  ::orv::CError::add((err), "Sources/Core/CInputStream", __LINE__ __VA_OPT__(, ) __VA_ARGS__)

namespace orv {

namespace {

// deflate produces at most 1032 bytes per stream byte (a 258-byte match in
// two 1-bit codes).
constexpr int64_t kMaxInflateRatio = 1032;
// A zlib block is allocated up front up to this size, or up to this ratio to
// the bytes left in its stream; a larger one grows with the bytes actually
// inflated, so that a damaged size costs no more than the data behind it.
constexpr int32_t kZipDirectLimit = 1 << 20;
constexpr int64_t kZipDirectRatio = 64;
constexpr int32_t kZipChunk = 32768;
// Below this size the raw size of a QRAZ block is not compared with what its
// stream could produce: such an allocation costs nothing, and the decoder
// reports the precise fault.
constexpr uint32_t kQrazRatioCheckFrom = 65536;
// Compressed sizes accepted from a stream of unknown length: above what the
// compressor writes for the largest raw size.
constexpr uint32_t kQrazCompressedLimit =
    uint32_t(CInputStream::kMaxQrazRawSize) + uint32_t(CInputStream::kMaxQrazRawSize) / 4;

uint32_t getU32(const uint8_t* p) noexcept {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

CString fromU32AsInt(uint32_t v) noexcept {
  return CString::fromInt(int32_t(v));
}

// The most bytes a QRAZ stream of the given version and length can decode
// to, as the decoders read it (INT64_MAX when nothing below 2^31 follows).
int64_t qrazMaxOutput(int version, uint32_t c) noexcept {
  const int64_t n = int64_t(c);
  if (version == 2) {
    // A literal byte gives one; a short match up to 20 bytes from 2; a long
    // match up to 6 + 15 + 510 bytes from 4 (token, offset, two length bytes).
    return 133 * n;
  }
  // A match needs 8 bytes produced before it (header, literal token, 8
  // literals) and its token before the 9-byte tail: streams under 20 bytes
  // hold literals only. From 20 bytes on, one 5-byte LEB128 length reaches
  // 2^35.
  return n < 20 ? n : INT64_MAX;
}

[[nodiscard]] CError* inflateAll(CInputZipStream& zip, CByteArray& data, int32_t n, bool direct) noexcept {
  if (direct) {
    data.setLength(n);
    return zip.read(data.data(), n);
  }
  CWriteSeqBuffer collected;
  CByteArray chunk;
  chunk.setLength(kZipChunk);
  for (int32_t rest = n; rest > 0;) {
    const int32_t piece = rest < kZipChunk ? rest : kZipChunk;
    if (CError* err = zip.read(chunk.data(), piece))
      return err;
    if (CError* err = collected.write(chunk.data(), piece))
      return err;
    rest -= piece;
  }
  collected.getData(data);
  return nullptr;
}

} // namespace

CError* CInputStream::readCompressedData(CByteArray& out, uint32_t expectedId) noexcept {
  uint32_t id = 0;
  if (CError* err = read(&id, 4))
    return BLOCK_ERROR(err);
  if (id != expectedId)
    return BLOCK_ERROR(nullptr, emptyString,
                       "@orvstr_CInputStream_readCompressedData_InvalidData Invalid ID encountered when reading "
                       "compressed data (expected %1, read %2).",
                       fromU32AsInt(expectedId), fromU32AsInt(id));
  uint8_t head[8];
  if (CError* err = read(head, 8))
    return BLOCK_ERROR(err);
  const uint32_t n = getU32(head);
  const uint32_t stored = getU32(head + 4);
  const uint32_t computed = uint32_t(adler32(adler32(0, Z_NULL, 0), head, 4));
  if (stored != computed)
    return BLOCK_ERROR(nullptr, emptyString,
                       "@orvstr_CInputStream_readCompressedData_HeadCRC Invalid CRC encountered when reading "
                       "compressed data (expected %1, read %2).",
                       fromU32AsInt(stored), fromU32AsInt(computed));
  if (n > 0x7FFFFFFFu)
    return BLOCK_ERROR(nullptr, emptyString,
                       "@orvstr_CInputStream_readCompressedData_TooLarge Uncompressed size %1 too large when "
                       "reading compressed data.",
                       CString::fromInt64(n));
  const int64_t left = bytesLeft(*this);
  if (left >= 0 && int64_t(n) > left * kMaxInflateRatio)
    return BLOCK_ERROR(nullptr, emptyString,
                       "@orvstr_CInputStream_readCompressedData_SizeMismatch Uncompressed size %1 cannot come from "
                       "the %2 bytes left in the stream.",
                       CString::fromInt64(n), CString::fromInt64(left));

  // Inflated into a fresh array: out changes only on success (and may even be
  // the memory this stream reads from).
  CByteArray data;
  CInputZipStream zip;
  if (CError* err = zip.open(*this))
    return BLOCK_ERROR(err);
  const bool direct = int32_t(n) <= kZipDirectLimit || (left >= 0 && int64_t(n) <= left * kZipDirectRatio);
  if (CError* err = inflateAll(zip, data, int32_t(n), direct))
    return BLOCK_ERROR(err);
  if (CError* err = zip.readEnd())
    return BLOCK_ERROR(err);
  if (CError* err = zip.close())
    return BLOCK_ERROR(err);
  out = std::move(data);
  return nullptr;
}

CError* CInputStream::readCompressedDataQRAZ(CByteArray& out, uint32_t expectedId) noexcept {
  uint32_t id = 0;
  if (CError* err = read(&id, 4))
    return BLOCK_ERROR(err);
  if (id != expectedId)
    return BLOCK_ERROR(nullptr, emptyString,
                       "@orvstr_CInputStream_readCompressedDataQRAZ_InvalidData Invalid ID encountered when reading "
                       "compressed data (expected %1, read %2).",
                       fromU32AsInt(expectedId), fromU32AsInt(id));
  uint8_t head[12];
  if (CError* err = read(head, 12))
    return BLOCK_ERROR(err);
  const uint32_t n = getU32(head);
  const uint32_t c = getU32(head + 4);
  const uint32_t stored = getU32(head + 8);
  const uint32_t computed = qrazHeadChecksum(n, c);
  if (stored != computed)
    return BLOCK_ERROR(nullptr, emptyString,
                       "@orvstr_CInputStream_readCompressedDataQRAZ_HeadCRC Invalid CRC encountered when reading "
                       "compressed data (expected %1, read %2).",
                       fromU32AsInt(stored), fromU32AsInt(computed));
  if (n > uint32_t(kMaxQrazRawSize))
    return BLOCK_ERROR(nullptr, emptyString,
                       "@orvstr_CInputStream_readCompressedDataQRAZ_TooLarge Uncompressed size %1 too large when "
                       "reading compressed data.",
                       CString::fromInt64(n));
  auto invalidData = [&](int result) noexcept {
    return BLOCK_ERROR(nullptr, emptyString,
                       "@orvstr_CInputStream_readCompressedDataQRAZ_InvalidData2 Invalid uncompressed data (expected "
                       "%1 bytes, read %2).",
                       CString::fromInt64(n), CString::fromInt(result));
  };
  if (c > 0x7FFFFFFFu)
    return invalidData(kQrazRefused);

  // The stream bytes: in place when the stream offers them (the skip checks
  // that all c are there), else copied.
  const uint8_t* stream = c > 0 ? getMemoryPtr() : nullptr;
  CByteArray copy;
  if (stream != nullptr) {
    if (CError* err = skip(int32_t(c)))
      return BLOCK_ERROR(err);
  } else if (c > 0) {
    const int64_t left = bytesLeft(*this);
    if (left >= 0 && int64_t(c) > left)
      return BLOCK_ERROR(nullptr, emptyString,
                         "@orvstr_CInputStream_readCompressedDataQRAZ_TooLong Compressed size %1 exceeds the %2 "
                         "bytes left in the stream.",
                         CString::fromInt64(c), CString::fromInt64(left));
    if (left < 0 && c > kQrazCompressedLimit)
      return BLOCK_ERROR(nullptr, emptyString,
                         "@orvstr_CInputStream_readCompressedDataQRAZ_CompressedTooLarge Compressed size %1 too "
                         "large when reading compressed data.",
                         CString::fromInt64(c));
    copy.setLength(int32_t(c));
    if (CError* err = read(copy.data(), int32_t(c)))
      return BLOCK_ERROR(err);
    stream = copy.data();
  }

  if (c > 0 && n >= kQrazRatioCheckFrom) {
    const int version = stream[0] >> 4;
    if ((version == 2 || version == 3) && int64_t(n) > qrazMaxOutput(version, c))
      return BLOCK_ERROR(nullptr, emptyString,
                         "@orvstr_CInputStream_readCompressedDataQRAZ_SizeMismatch Uncompressed size %1 cannot come "
                         "from %2 bytes of compressed data.",
                         CString::fromInt64(n), CString::fromInt64(c));
  }

  CByteArray data;
  data.setLength(int32_t(n));
  const int result = qrazDecompressBlockData(stream, c, data.data(), n, nullptr);
  if (result < 0 || uint32_t(result) != n)
    return invalidData(result);
  out = std::move(data);
  return nullptr;
}

} // namespace orv
