// The zlib and QRAZ block readers over arbitrary bytes, from a memory reader,
// a static memory reader (QRAZ data in place) and sources without position
// that hand out one byte or many per read.
// Input: byte 0 holds the options: bits 0-1 the reader, bit 2 QRAZ instead
// of zlib, bit 3 expect the block's own id (else a fixed one), bit 4 repair
// the head checksum after keeping the raw size to 24 bits (so that damaged
// sizes reach the decoders). The rest is the block.

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryReaderStatic.h"
#include "Core/CWriteSeqBuffer.h"
#include "Core/QrazCodec.h"
#include "FuzzSupport.h"

namespace {

using orv::fuzz::check;

// Without position; readAvail hands out at most `chunk` bytes.
class CTrickleReader : public orv::CInputStream {
public:
  CTrickleReader(const uint8_t* data, int32_t size, int32_t c) : inner(data, size), chunk(c) {}
  orv::CError* read(void* dest, int32_t count) noexcept override { return inner.read(dest, count); }
  orv::CError* readAvail(void* dest, int32_t* count) noexcept override {
    *count = std::min(*count, chunk);
    return inner.readAvail(dest, count);
  }
  orv::CMemoryReader inner;
  int32_t chunk;
};

uint32_t getU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

void putU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    p[i] = uint8_t(v >> (8 * i));
}

orv::CError* readBlock(orv::CInputStream& in, bool qraz, orv::CByteArray& out, uint32_t id) {
  return qraz ? in.readCompressedDataQRAZ(out, id) : in.readCompressedData(out, id);
}

// What was read is written again and reads back the same.
void roundTrip(const orv::CByteArray& content, bool qraz, uint32_t id) {
  orv::CWriteSeqBuffer buf;
  check((qraz ? buf.writeCompressedDataQRAZ(content, id) : buf.writeCompressedData(content, id)) == nullptr,
        "writing the block failed");
  orv::CByteArray block;
  buf.getData(block);
  orv::CMemoryReader r(block.data(), block.length());
  orv::CByteArray back;
  check(readBlock(r, qraz, back, id) == nullptr, "a written block did not read back");
  check(back == content, "content changed in a round trip");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 22))
    return 0;
  const uint8_t options = data[0];
  const bool qraz = (options & 4) != 0;
  std::vector<uint8_t> block(data + 1, data + size);
  const uint32_t headSize = qraz ? 16 : 12;
  if ((options & 16) && block.size() >= headSize) {
    putU32(block.data() + 4, getU32(block.data() + 4) & 0xFFFFFF);
    if (qraz)
      orv::qrazWriteHead(block.data(), getU32(block.data()), getU32(block.data() + 4), getU32(block.data() + 8));
    else
      putU32(block.data() + 8, uint32_t(adler32(adler32(0, Z_NULL, 0), block.data() + 4, 4)));
  }
  const int32_t blockSize = int32_t(block.size());
  uint32_t id = qraz ? 0 : 0x72747364; // "dstr"
  if ((options & 8) && block.size() >= 4)
    id = getU32(block.data());

  orv::CMemoryReader plain(block.data(), blockSize);
  orv::CMemoryReaderStatic fixed(block.data(), blockSize);
  CTrickleReader trickle(block.data(), blockSize, (options & 3) == 2 ? 1 : 5000);
  orv::CMemoryReader* positioned = (options & 3) == 0 ? &plain : (options & 3) == 1 ? &fixed : nullptr;
  orv::CInputStream& in = positioned ? static_cast<orv::CInputStream&>(*positioned) : trickle;

  orv::CByteArray out;
  out.assign("keep", 4);
  orv::CError* err = readBlock(in, qraz, out, id);
  if (positioned) {
    int64_t pos = -1;
    check(positioned->getPosition(&pos) == nullptr && pos >= 0 && pos <= blockSize, "position outside the block");
  }
  if (err) {
    check(err->lineCount() >= 2, "error without a location");
    orv::CError::release(err);
    check(out.length() == 4 && std::memcmp(out.data(), "keep", 4) == 0, "a failed read changed the array");
    return 0;
  }
  check(block.size() >= headSize, "a block shorter than its head was read");
  check(uint32_t(out.length()) == getU32(block.data() + 4), "content size differs from the head");
  if (qraz) {
    check(out.length() <= orv::CInputStream::kMaxQrazRawSize, "QRAZ block above the cap");
    check(getU32(block.data() + 8) <= block.size() - headSize, "QRAZ stream beyond the block");
  } else {
    check(int64_t(out.length()) <= int64_t(block.size()) * 1032, "zlib block beyond deflate's ratio");
  }
  roundTrip(out, qraz, id);
  return 0;
}
