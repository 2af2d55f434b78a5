#pragma once

#include <cstddef>
#include <cstdint>

#include "Core/CCheckedObject.h"
#include "Core/COrvMemAllocator.h"

namespace orv {

class CError;
class CInputStream;
class COutputStream;

// One visualisation record (a meter reading, a text item, a spectrum, a
// vector-scope image) made on the audio side for an editor. Its stream form
// is the base fields (channel, group, element, time, slot: 24 bytes) and
// then the kind's own; wherever records travel each is wrapped in an
// envelope: int32 kind, int32 size, the stream form.
//
// Readers are bounded: CAudioVizDataFactory reads an envelope whole first
// (its size checked against the bytes left and a cap) and the record from
// those bytes only; every array length is checked against them.
//
// Records and their arrays live in the pool. A shared record is counted:
// refCount holders, each added under the lock of the slot that holds it.
class CAudioVizData : public CCheckedObject {
public:
  enum Kind : int32_t { kMeter = 0, kInfo = 1, kPlain = 2, kSpectrum = 3, kVScope = 4 };
  static constexpr int32_t kBaseBytes = 24;
  static constexpr int32_t kEnvelopeBytes = 8;
  // Largest record an envelope may hold.
  static constexpr int32_t kMaxRecordBytes = 1 << 24;

  CAudioVizData() noexcept : CAudioVizData(kPlain) {}
  virtual ~CAudioVizData() = default;
  CAudioVizData(const CAudioVizData&) = delete;
  CAudioVizData& operator=(const CAudioVizData&) = delete;

  static void* operator new(std::size_t n) { return COrvMemAllocator::allocate(n); }
  static void operator delete(void* p) noexcept {
    if (p)
      COrvMemAllocator::free(p);
  }

  // The record's stream form, without kind and size.
  [[nodiscard]] virtual CError* write(COutputStream& out) const noexcept;
  // Replaces the contents from the stream form. The stream is the
  // envelope's bytes: lengths are checked against what is left in it.
  [[nodiscard]] virtual CError* read(CInputStream& in) noexcept;
  // The bytes of the stream form.
  virtual int32_t streamSize() const noexcept { return kBaseBytes; }

  // kind, size and the stream form. CAudioVizDataFactory reads envelopes.
  [[nodiscard]] CError* writeEnvelope(COutputStream& out) const noexcept;

  // One more holder.
  void addRef() noexcept { ++refCount; }
  // One holder less; the last one deletes the record.
  static void release(CAudioVizData* record) noexcept;

  int32_t kind;
  int32_t channel = 0;
  int32_t group = 0;
  int32_t element = 0;
  double time = 0.0;
  int32_t slot = -1;
  int32_t refCount = 1;
  CAudioVizData* next = nullptr;

  // The base fields of other.
  void copyBase(const CAudioVizData& other) noexcept;

protected:
  explicit CAudioVizData(int32_t k) noexcept : kind(k) {}
  // An array length read from in: at least 0 and, as itemBytes-byte items,
  // within the bytes left.
  [[nodiscard]] static CError* readLength(CInputStream& in, int32_t itemBytes, int32_t& n) noexcept;
};

} // namespace orv
