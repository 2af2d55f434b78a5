#pragma once

#include <cstdint>

#include "Core/CObject.h"

namespace orv {

class CAttrValue;
class CClassInfo;
class CError;
class CFont;

// "font": a bitmap font in up to five styles, each loaded from the resource
// its attribute names ("bold", "bold-italic", "italic", "regular",
// "superscript"). A style the data set does not give is null. Text is
// measured and advanced with the regular style.
class CFontObject : public CObject {
public:
  enum EStyle : int32_t { kBold, kBoldItalic, kItalic, kRegular, kSuperscript, kStyleCount };
  static const char* const kStyleNames[kStyleCount];

  CFontObject() noexcept = default;
  ~CFontObject() override;

  CFont* getStyle(int32_t s) const noexcept { return s >= 0 && s < kStyleCount ? style[s] : nullptr; }
  // The font that measures text: the regular style.
  CFont* measuringFont() const noexcept { return style[kRegular]; }

  [[nodiscard]] virtual CError* onAttrBold(CAttrValue& value);
  [[nodiscard]] virtual CError* onAttrBoldItalic(CAttrValue& value);
  [[nodiscard]] virtual CError* onAttrItalic(CAttrValue& value);
  [[nodiscard]] virtual CError* onAttrRegular(CAttrValue& value);
  [[nodiscard]] virtual CError* onAttrSuperscript(CAttrValue& value);

  static CObject* create();
  static void registerEvents(CClassInfo* info);

  CFont* style[kStyleCount] = {};

private:
  // Loads the named resource into the style; on error the style keeps its font.
  [[nodiscard]] CError* loadStyle(int32_t s, CAttrValue& value);
};

} // namespace orv
