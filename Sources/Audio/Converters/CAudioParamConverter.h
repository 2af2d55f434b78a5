#pragma once

#include <cstdint>

#include "Core/CObject.h"
#include "Core/CString.h"

namespace orv {

class CAudioParamData;
class CAudioParamRangeInfo;
class CError;

// Converts one component of a parameter's values between internal value,
// normalised value (0 to 1), display value and text. Everything that belongs
// to a parameter comes from the information passed in, so one converter
// serves every parameter that names it. Immutable after initialisation.
class CAudioParamConverter : public CObject {
public:
  // Format styles of formatValue; any other value acts as kStandard.
  enum Style : int32_t { kStandard = 0, kCompact = 1, kShort = 2, kPrecise = 3 };

  CAudioParamConverter() noexcept = default;
  ~CAudioParamConverter() override;

  // Reads "label" and "is-discrete".
  [[nodiscard]] CError* initChilds() override;

  // Text to internal value, clamped; ok (may be null) tells whether it was read.
  virtual double parseText(const CAudioParamRangeInfo& info, int32_t component, const CString& text,
                           bool* ok) const = 0;
  // The same without clamping and with a fixed failure value.
  virtual double parseNumber(const CAudioParamRangeInfo& info, int32_t component, const CString& text,
                             bool* ok) const = 0;
  virtual CString formatValue(const CAudioParamRangeInfo& info, int32_t component, const CAudioParamData* data,
                              int32_t style, double value) const = 0;
  // Normalised to internal value; not clamped.
  virtual double toValue(const CAudioParamRangeInfo& info, int32_t component, double normalized) const;
  // Internal to normalised value; not clamped.
  virtual double toNormalized(const CAudioParamRangeInfo& info, int32_t component, double value) const;
  virtual double toDisplay(const CAudioParamRangeInfo& info, int32_t component, double normalized) const;
  // Display value to normalised; the internal value is clamped first.
  virtual double fromDisplay(const CAudioParamRangeInfo& info, int32_t component, double display) const;

  const CString& getLabel() const noexcept { return label; }
  bool getIsDiscrete() const noexcept { return isDiscrete; }

  // Shared rules of every converter.
  // Half away from zero, saturating, NaN giving 0.
  static int64_t round64(double v) noexcept;
  static int32_t round32(double v) noexcept;
  // The component's ends (0 and 1 when the information has none).
  static double minOf(const CAudioParamRangeInfo& info, int32_t component) noexcept;
  static double maxOf(const CAudioParamRangeInfo& info, int32_t component) noexcept;
  // Into [min, max] (or [max, min]); NaN gives min.
  static double clampValue(const CAudioParamRangeInfo& info, int32_t component, double v) noexcept;
  // Decimal text of R(v).
  static CString intText(double v) noexcept;
  // Text of R(v * 10^decimals) / 10^decimals with exactly that many decimals (0 to 15).
  static CString fixedText(double v, int32_t decimals) noexcept;
  // The whole text as a number, locale-free; false when unreadable.
  static bool readNumber(const CString& text, double& out) noexcept;
  // From lo at t = 0 to hi at t = 1, evenly in ratio; ends of different
  // sign or a zero end have no ratio and give a straight line.
  static double logSegment(double lo, double hi, double t) noexcept;
  // The inverse of logSegment; a value beyond zero from lo gives 0.
  static double logPosition(double lo, double hi, double v) noexcept;
  static void setOk(bool* ok, bool value) noexcept {
    if (ok != nullptr)
      *ok = value;
  }

protected:
  // Reads the whole text into out; false when unreadable.
  using Reader = bool (*)(const CString& text, double& out);
  // Flags of parseScaled.
  enum ParseFlags : uint32_t {
    kClamped = 1,    // clamped, the minimum when unreadable; else unclamped, 0
    kSwitchNames = 2 // a switch name first, its value clamped
  };
  // reader's value times scale, as parseText or parseNumber wants it.
  static double parseScaled(const CAudioParamRangeInfo& info, int32_t component, const CString& text, bool* ok,
                            Reader reader, double scale, uint32_t flags);

  CString label;
  bool isDiscrete = false;
};

} // namespace orv
