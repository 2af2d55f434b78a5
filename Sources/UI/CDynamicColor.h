#pragma once

#include <cstdint>

#include "Core/CObject.h"
#include "Other/CColor.h"

namespace orv {

class CAttrValue;
class CClassInfo;
class CError;

// "ui:dynamic-color": one named colour of the palette ("ui.palette.NAME").
// Its ramp is setShaded(tone, contrast, opacity, brightness), rebuilt once
// whenever "tone", "brightness", "contrast" or "opacity" changes after
// initialisation, or once at the end when the owner defers the rebuilds
// (a palette record applied). "editable-features" says what the colour
// editor may change: b(rightness), c(ontrast), e(nable), o(pacity), t(one).
class CDynamicColor : public CObject {
public:
  // The palette side: told after every rebuild, asked whether to defer.
  class IOwner {
  public:
    virtual void onColorChanged(CDynamicColor& color) noexcept = 0;
    virtual bool isDeferringColors() const noexcept = 0;

  protected:
    ~IOwner() = default;
  };

  enum EFeature : uint8_t { kFeatureB = 1, kFeatureC = 2, kFeatureE = 4, kFeatureO = 8, kFeatureT = 16 };
  static constexpr uint8_t kListedFeatures = kFeatureB | kFeatureC | kFeatureO | kFeatureT;

  [[nodiscard]] CError* postInit() override;

  // Letters b, c, e, o, t; "+" and "-" switch between setting and clearing,
  // setting at the start; other characters are ignored.
  static uint8_t parseFeatures(const CString& text) noexcept;
  bool hasFeature(EFeature f) const noexcept { return (features & f) != 0; }
  // Shown in the colour list: any of b, c, o, t.
  bool isListed() const noexcept { return (features & kListedFeatures) != 0; }
  const CString& getTitle() const noexcept { return getAttrString("title"); }

  // Rebuilds the ramp now (unless the owner defers: then marks it dirty).
  void recompute() noexcept;
  // A deferred rebuild, if one is pending; true when it ran.
  bool recomputeIfDirty() noexcept;

  [[nodiscard]] virtual CError* onAttrTone(CAttrValue& value);
  [[nodiscard]] virtual CError* onAttrBrightness(CAttrValue& value);
  [[nodiscard]] virtual CError* onAttrContrast(CAttrValue& value);
  [[nodiscard]] virtual CError* onAttrOpacity(CAttrValue& value);
  [[nodiscard]] virtual CError* onAttrEditableFeatures(CAttrValue& value);
  [[nodiscard]] virtual CError* onAttrEditableBrightnessMin(CAttrValue& value);
  [[nodiscard]] virtual CError* onAttrEditableBrightnessMax(CAttrValue& value);

  static CObject* create();
  static void registerEvents(CClassInfo* info);

  CColor ramp;
  int32_t tone = 0; // 0xRRGGBB
  double brightness = 0.0;
  double contrast = 0.5;
  double opacity = 1.0;
  uint8_t features = 0;
  double editableBrightnessMin = -100.0;
  double editableBrightnessMax = 100.0;
  // brightness > 0, recomputed with the ramp.
  bool enabled = false;

private:
  // A finite number into field, then the rebuild; else an error and the
  // field keeps its value.
  [[nodiscard]] CError* setNumber(double& field, CAttrValue& value, const char* name, bool rebuild);
  void rebuild() noexcept;
  IOwner* owner() const noexcept;

  bool isInitialised = false;
  bool isDirty = false;
};

} // namespace orv
