#pragma once

#include <cstdint>

#include "Core/CPtrArray.h"
#include "Core/CString.h"

namespace orv {

class CByteArray;
class CError;

// The palette's byte record (parameter "palette", the palette cache, colour
// presets and ".ccf" files): uint32 "plt1", int32 count, then per colour a
// string name, int32 tone (0xRRGGBB, -1 keeps the colour's tone) and the f64
// brightness, contrast and opacity (all finite; brightness and contrast
// within -kMaxShade..kMaxShade). An empty item means "no palette".
//
// The reader is bounded: the count and every string are checked against the
// bytes left before anything is allocated, and a bad record leaves the
// entries as they were.
class CPaletteRecord {
public:
  static constexpr uint32_t kMagic = 0x31746C70; // "plt1"
  // The smallest stored colour: an empty name, the tone and three doubles.
  static constexpr int32_t kMinEntryBytes = 4 + 4 + 3 * 8;
  // Brightness and contrast lie within -kMaxShade..kMaxShade, as far as the
  // colour editor reaches; a record with one beyond is refused.
  static constexpr double kMaxShade = 100.0;

  struct CEntry {
    CString name;
    int32_t tone = -1;
    double brightness = 0.0;
    double contrast = 0.5;
    double opacity = 1.0;
  };

  CEntry* add(const CString& name) {
    CEntry* e = entries.addNew();
    e->name = name;
    return e;
  }
  const CEntry* find(const CString& name) const noexcept;

  void encode(CByteArray& out) const;
  // Replaces the entries by the record's; on error they stay unchanged.
  [[nodiscard]] CError* decode(const CByteArray& bytes);

  CPtrArray<CEntry> entries;
};

} // namespace orv
