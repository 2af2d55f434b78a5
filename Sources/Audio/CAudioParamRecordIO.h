#pragma once

#include <algorithm>
#include <cstdint>

namespace orv {

class CError;
class CInputStream;
class COutputStream;

// Reading and writing the fixed-size fields of the parameter records, and
// the room checks of their readers. Errors come back without a location
// line of their own; the record's reader or writer adds it.
class CAudioParamRecordIO {
public:
  // Values read per step when the size of the data is not known.
  static constexpr int64_t kChunkValues = 4096;

  // Bytes left in a stream with position and size, else -1.
  static int64_t bytesLeft(CInputStream& in) noexcept;

  [[nodiscard]] static CError* readInt32(CInputStream& in, int32_t& value) noexcept;
  [[nodiscard]] static CError* writeInt32(COutputStream& out, int32_t value) noexcept;

  // n doubles, or n int32 ids widened to doubles.
  [[nodiscard]] static CError* readValues(CInputStream& in, double* dest, int64_t n, bool ids) noexcept;
  // n doubles, or n ids (doubles rounded to int32). A null src writes zeros.
  [[nodiscard]] static CError* writeValues(COutputStream& out, const double* src, int64_t n, bool ids) noexcept;

  // Reads total values into storage that reserve(count) makes room for and
  // returns (keeping what it held). With sized set the caller has checked the
  // data against the bytes left and the room is made at once; otherwise it
  // grows with the data actually read, so a damaged count costs no more
  // memory than the data that is there.
  template <class Reserve>
  [[nodiscard]] static CError* readGrowing(CInputStream& in, int64_t total, bool ids, bool sized, Reserve&& reserve) noexcept {
    int64_t done = 0;
    while (done < total) {
      const int64_t step = sized ? total - done : std::min(total - done, std::max(kChunkValues, done));
      double* base = reserve(done + step);
      if (CError* err = readValues(in, base + done, step, ids))
        return err;
      done += step;
    }
    return nullptr;
  }
};

} // namespace orv
