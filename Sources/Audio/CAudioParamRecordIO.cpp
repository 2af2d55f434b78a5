#include "Audio/CAudioParamRecordIO.h"

#include <cstring>

#include "Core/CAttrValue.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"

namespace orv {

namespace {

constexpr int64_t kBufferValues = 256;
// Bytes per basic read or write.
constexpr int64_t kMaxStepBytes = int64_t(1) << 24;

} // namespace

int64_t CAudioParamRecordIO::bytesLeft(CInputStream& in) noexcept {
  return CInputStream::bytesLeft(in);
}

CError* CAudioParamRecordIO::readInt32(CInputStream& in, int32_t& value) noexcept {
  int32_t v = 0;
  if (CError* err = in.read(&v, 4))
    return err;
  value = v;
  return nullptr;
}

CError* CAudioParamRecordIO::writeInt32(COutputStream& out, int32_t value) noexcept {
  return out.write(&value, 4);
}

CError* CAudioParamRecordIO::readValues(CInputStream& in, double* dest, int64_t n, bool ids) noexcept {
  if (!ids) {
    for (int64_t done = 0; done < n;) {
      const int64_t step = std::min(n - done, kMaxStepBytes / 8);
      if (CError* err = in.read(dest + done, int32_t(step * 8)))
        return err;
      done += step;
    }
    return nullptr;
  }
  int32_t buffer[kBufferValues];
  for (int64_t done = 0; done < n;) {
    const int64_t step = std::min(n - done, kBufferValues);
    if (CError* err = in.read(buffer, int32_t(step * 4)))
      return err;
    for (int64_t i = 0; i < step; ++i)
      dest[done + i] = double(buffer[i]);
    done += step;
  }
  return nullptr;
}

CError* CAudioParamRecordIO::writeValues(COutputStream& out, const double* src, int64_t n, bool ids) noexcept {
  if (!ids && src != nullptr) {
    for (int64_t done = 0; done < n;) {
      const int64_t step = std::min(n - done, kMaxStepBytes / 8);
      if (CError* err = out.write(src + done, int32_t(step * 8)))
        return err;
      done += step;
    }
    return nullptr;
  }
  union {
    int32_t ids[kBufferValues];
    double values[kBufferValues];
  } buffer;
  for (int64_t done = 0; done < n;) {
    const int64_t step = std::min(n - done, kBufferValues);
    if (ids) {
      for (int64_t i = 0; i < step; ++i)
        buffer.ids[i] = src ? CAttrValue::roundToInt(src[done + i]) : 0;
    } else {
      std::memset(buffer.values, 0, size_t(step) * 8);
    }
    if (CError* err = out.write(&buffer, int32_t(step * (ids ? 4 : 8))))
      return err;
    done += step;
  }
  return nullptr;
}

} // namespace orv
