#include "UI/CPaletteRecord.h"

#include <cmath>
#include <cstring>

#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CWriteSeqBuffer.h"

namespace orv {

namespace {

// Little-endian reads over a byte range that never pass its end.
class CBoundedReader {
public:
  CBoundedReader(const uint8_t* data, int32_t size) noexcept : p(data), left(size) {}

  int32_t bytesLeft() const noexcept { return left; }
  bool u32(uint32_t& out) noexcept {
    if (left < 4)
      return false;
    out = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    p += 4;
    left -= 4;
    return true;
  }
  bool i32(int32_t& out) noexcept {
    uint32_t u = 0;
    if (!u32(u))
      return false;
    out = int32_t(u);
    return true;
  }
  bool f64(double& out) noexcept {
    if (left < 8)
      return false;
    uint64_t u = 0;
    for (int i = 7; i >= 0; --i)
      u = u << 8 | p[i];
    std::memcpy(&out, &u, 8);
    p += 8;
    left -= 8;
    return true;
  }
  // An int32 length and that many bytes of UTF-8; the length is checked
  // against the bytes left first.
  bool string(CString& out) noexcept {
    int32_t n = 0;
    if (!i32(n) || n < 0 || n > left)
      return false;
    out.setUTF8(reinterpret_cast<const char*>(p), n);
    p += n;
    left -= n;
    return true;
  }

private:
  const uint8_t* p;
  int32_t left;
};

[[nodiscard]] CError* badRecord(const char* what) {
  return ORV_ERROR(nullptr, emptyString, "@orvstr_CPaletteRecord_decode_Bad Invalid palette record: %1.",
                   CString(what));
}

} // namespace

const CPaletteRecord::CEntry* CPaletteRecord::find(const CString& name) const noexcept {
  for (const CEntry* e : entries)
    if (e->name == name)
      return e;
  return nullptr;
}

void CPaletteRecord::encode(CByteArray& out) const {
  CWriteSeqBuffer w;
  const uint32_t magic = kMagic;
  const int32_t count = entries.count();
  CError* err = w.write(&magic, 4);
  if (!err)
    err = w.write(&count, 4);
  for (int32_t i = 0; !err && i < count; ++i) {
    const CEntry& e = *entries[i];
    err = w.writeString(e.name);
    if (!err)
      err = w.write(&e.tone, 4);
    if (!err)
      err = w.write(&e.brightness, 8);
    if (!err)
      err = w.write(&e.contrast, 8);
    if (!err)
      err = w.write(&e.opacity, 8);
  }
  // The buffer only fails when the pool does, which aborts first.
  logAndRelease(err);
  w.getData(out);
}

CError* CPaletteRecord::decode(const CByteArray& bytes) {
  CBoundedReader r(bytes.data(), bytes.length());
  uint32_t magic = 0;
  int32_t count = 0;
  if (!r.u32(magic))
    return badRecord("short record");
  if (magic != kMagic)
    return badRecord("bad magic");
  if (!r.i32(count) || count < 0 || count > r.bytesLeft() / kMinEntryBytes)
    return badRecord("bad colour count");
  CPtrArray<CEntry> read;
  read.setCapacity(count);
  for (int32_t i = 0; i < count; ++i) {
    CEntry* e = read.addNew();
    if (!r.string(e->name) || !r.i32(e->tone) || !r.f64(e->brightness) || !r.f64(e->contrast) ||
        !r.f64(e->opacity))
      return badRecord("short record");
    if (!std::isfinite(e->brightness) || !std::isfinite(e->contrast) || !std::isfinite(e->opacity))
      return badRecord("number not finite");
    if (std::fabs(e->brightness) > kMaxShade || std::fabs(e->contrast) > kMaxShade)
      return badRecord("brightness or contrast out of range");
    if (e->tone < -1 || e->tone > 0xFFFFFF)
      return badRecord("tone out of range");
  }
  entries = static_cast<CPtrArray<CEntry>&&>(read);
  return nullptr;
}

} // namespace orv
