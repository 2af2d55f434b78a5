// CDynamicPalette::apply over arbitrary bytes, on a palette of the product's
// colours: a refused record is an error and changes no colour and not the
// stamp; an accepted one leaves a palette whose record reads back.

#include <cstdint>

#include "Core/CByteArray.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "FuzzSupport.h"
#include "UI/CDynamicColor.h"
#include "UI/CDynamicPalette.h"
#include "UI/CPaletteRecord.h"

namespace {

const char* const kColors[] = {
    "Background", "Frame", "FrameEdge", "Caption", "Text", "Action", "Selection", "HintPanel",
    "SpotlightColor", "Shadow", "Knob", "KnobHoverGlow", "KnobLabels", "ButtonAB", "HIDIcon",
    "ListItemMarker", "CSSliderBar", "CSSliderBarPit", "ScrollerBar", "ScrollerBarEdge", "ScrollerBar_Hilite",
    "ScrollerBarEdge_Hilite", "LevelMeter", "LevelMeterPeak", "LevelMeterPeakRed", "LevelMeterThreshold",
    "RulerLabel", "RulerLabelText", "Disabled", "DisabledText"};

orv::CDynamicPalette* makePalette() {
  orv::CClassInfo* info = orv::CObject::newClassInfo();
  orv::CDynamicPalette::registerEvents(info);
  orv::fuzz::check(orv::CObject::registerCreator(orv::CString("ui:dynamic-palette"), &orv::CDynamicPalette::create,
                                                  info) == nullptr,
                   "palette tag");
  info = orv::CObject::newClassInfo();
  orv::CDynamicColor::registerEvents(info);
  orv::fuzz::check(orv::CObject::registerCreator(orv::CString("ui:dynamic-color"), &orv::CDynamicColor::create,
                                                  info) == nullptr,
                   "colour tag");
  orv::CObject* root = orv::CObject::create();
  root->initRoot(nullptr);
  orv::CObject* palette = nullptr;
  orv::fuzz::check(root->addChild(palette, orv::CString("ui:dynamic-palette"), orv::CString("palette"), false) ==
                       nullptr,
                   "palette");
  for (const char* name : kColors) {
    orv::CObject* color = nullptr;
    orv::fuzz::check(palette->addChild(color, orv::CString("ui:dynamic-color"), orv::CString(name), false) ==
                             nullptr &&
                         color->setAttrString(orv::CString("tone"), orv::CString("808080"), false) == nullptr &&
                         color->init() == nullptr && color->postInit() == nullptr,
                     "colour");
  }
  // The cache is not read: the palette's own init is not run.
  return static_cast<orv::CDynamicPalette*>(palette);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20))
    return 0;
  static orv::CDynamicPalette* const palette = makePalette();
  orv::CByteArray bytes, before, after;
  bytes.assign(data, int32_t(size));
  palette->encode(before);
  const int64_t stamp = palette->getChangeStamp();
  if (orv::CError* err = palette->apply(bytes)) {
    orv::fuzz::check(err->lineCount() > 0, "an error without a message");
    orv::CError::release(err); // refused input is the expected outcome
    palette->encode(after);
    orv::fuzz::check(after == before, "a refused record changed a colour");
    orv::fuzz::check(palette->getChangeStamp() == stamp, "a refused record moved the stamp");
    return 0;
  }
  palette->encode(after);
  orv::CPaletteRecord back;
  orv::CError* err = back.decode(after);
  orv::fuzz::check(err == nullptr, "the palette's own record does not read back");
  orv::CError::release(err);
  orv::fuzz::check(back.entries.count() == int32_t(sizeof kColors / sizeof kColors[0]), "colours lost");
  return 0;
}
