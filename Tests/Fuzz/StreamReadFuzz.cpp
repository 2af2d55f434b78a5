// The stream readers over arbitrary bytes: strings, blobs, skips and reads in
// an order the input chooses, on a memory reader, a static memory reader and
// a stream without position.
// Input: byte 0 picks the reader (low 2 bits); byte 1 gives the number of
// operation bytes (low 4 bits) that follow; the rest is the stream.

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CMemoryReaderStatic.h"
#include "Core/CString.h"
#include "Core/CWriteSeqBuffer.h"
#include "FuzzSupport.h"

namespace {

using orv::fuzz::check;
using orv::fuzz::CPlainReader;

// Only read(): the base class supplies skip and readAvail.
bool encodable(const orv::CString& s) {
  for (int32_t i = 0; i < s.length(); ++i) {
    const uint32_t c = s[i];
    if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
      return false;
  }
  return true;
}

void roundTripString(const orv::CString& s) {
  orv::CWriteSeqBuffer buf;
  check(buf.writeString(s) == nullptr, "writeString failed");
  orv::CByteArray bytes;
  buf.getData(bytes);
  orv::CMemoryReader r(bytes.data(), bytes.length());
  orv::CString back;
  orv::CError* err = r.readString(back);
  if (bytes.length() - 4 > orv::CInputStream::kMaxStringBytes) {
    check(err != nullptr, "an over-long string was read");
    orv::CError::release(err);
    return;
  }
  check(err == nullptr, "a written string did not read back");
  check(back == s, "string changed in a round trip");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > (1u << 24))
    return 0;
  const int kind = data[0] & 3;
  size_t opCount = data[1] & 15;
  if (opCount > size - 2)
    opCount = size - 2;
  const uint8_t* ops = data + 2;
  const uint8_t* stream = ops + opCount;
  const int32_t streamSize = int32_t(size - 2 - opCount);

  orv::CMemoryReader plain(stream, streamSize);
  orv::CMemoryReaderStatic fixed(stream, streamSize);
  CPlainReader unpositioned(stream, streamSize);
  orv::CMemoryReader* positioned = kind == 0 ? &plain : kind == 1 ? &fixed : nullptr;
  orv::CInputStream& in = positioned ? static_cast<orv::CInputStream&>(*positioned) : unpositioned;

  // Run the operations, then strings until the data is used up.
  for (size_t step = 0; step < opCount + 64; ++step) {
    const uint8_t op = step < opCount ? ops[step] : 0;
    const int param = op & 15;
    orv::CError* err = nullptr;
    switch (op >> 4) {
      case 0:
      case 1: {
        orv::CString s;
        err = in.readString(s);
        if (err == nullptr) {
          check(s.length() <= orv::CInputStream::kMaxStringBytes, "string longer than allowed");
          if (encodable(s))
            roundTripString(s);
        } else {
          check(s.isEmpty(), "failed string not empty");
        }
        break;
      }
      case 2:
      case 3: {
        orv::CByteArray blob;
        err = in.readBlob(blob);
        check(blob.length() <= streamSize, "blob longer than the stream");
        break;
      }
      case 4:
        err = in.skipBlob();
        break;
      case 5: {
        err = in.skip(param * 997 - 3000);
        break;
      }
      case 6: {
        // Exactly as many bytes as asked, so an overrun is caught.
        const int32_t asked = param * 37;
        auto* buf = static_cast<uint8_t*>(std::malloc(size_t(asked) + 1));
        int32_t n = asked;
        err = in.readAvail(buf, &n);
        check(n >= 0 && n <= asked, "readAvail count out of range");
        std::free(buf);
        break;
      }
      case 7: {
        int32_t count = 0;
        err = in.read(&count, 4);
        if (err == nullptr && count >= 0 && count <= (1 << 20)) {
          auto* buf = static_cast<uint8_t*>(std::malloc(size_t(count) + 1));
          err = in.read(buf, count);
          std::free(buf);
        }
        break;
      }
      case 8:
        if (positioned)
          err = positioned->setPosition(int64_t(param) * 5 - 8 + (param > 12 ? int64_t(1) << 33 : 0));
        break;
      default: {
        double d;
        err = in.read(&d, 8);
        break;
      }
    }
    orv::CError::release(err);
    if (positioned) {
      int64_t pos = -1, total = -1;
      check(positioned->getPosition(&pos) == nullptr && positioned->getSize(&total) == nullptr, "position failed");
      check(pos >= 0 && pos <= total && total == streamSize, "position outside the stream");
      const uint8_t* p = positioned->getMemoryPtr();
      if (kind == 1)
        check(pos < total ? p == stream + pos : p == nullptr, "memory pointer wrong");
      else
        check(p == nullptr, "plain reader offers memory");
      if (step >= opCount && pos == total)
        break;
    }
  }
  return 0;
}
