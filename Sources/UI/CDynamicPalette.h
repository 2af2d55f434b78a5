#pragma once

#include <cstdint>

#include "Core/CByteArray.h"
#include "Core/CObject.h"
#include "Other/CColor.h"
#include "UI/CDynamicColor.h"
#include "UI/CUIParamPalette.h"
#include "UI/CUIParamUpdateHandler.h"

namespace orv {

class CClassInfo;
class CError;
class CPaletteRecord;
class IPaletteParam;

// "ui:dynamic-palette" (object "ui.palette"): the interface's named colours
// (its "ui:dynamic-color" children), the palette record they are saved in,
// the colour list the colour editor shows ("color-list") and a change stamp
// that grows whenever any colour is rebuilt, so colour tables know when to
// look again.
//
// The last record applied is kept in the local store's "ui-palette-cache"
// (read at init, saved after each change), so a new editor opens in the
// user's colours at once.
//
// Its child interface parameter "ui-param-palette" (on the palette record's
// bridge) becomes its palette parameter when it registers.
class CDynamicPalette : public CObject, public CDynamicColor::IOwner, public CUIParamUpdateHandler {
public:
  static constexpr const char* kCacheName = "ui-palette-cache";
  static constexpr const char* kParamName = "ui-param-palette";

  [[nodiscard]] CError* init() override;
  // Applies the cached record, then fills the colour list.
  [[nodiscard]] CError* initChilds() override;

  // The named colour's ramp; an unknown name is logged ("Color not found")
  // and gives the placeholder, never null. The palette's colours have one
  // step, so every gradient position gives the same ramp.
  CColor* findColor(const CString& name, double gradPos = 0);
  // The named colour, or null; logs nothing.
  CDynamicColor* lookup(const CString& name) const;
  // Opacity 1 and no table: paints opaque white, the "no colour" tint.
  CColor* getPlaceholder() noexcept { return &placeholder; }
  // The tint of images that are already coloured (B, G, R, A).
  CColor* getUntinted() noexcept { return &untinted; }
  int64_t getChangeStamp() const noexcept { return changeStamp; }

  // Every colour in child order.
  void encode(CByteArray& out) const;
  // Sets the four attributes of each named colour the record holds (unknown
  // names ignored, colours it lacks kept), rebuilding each ramp once, and
  // advances the stamp once. An empty item changes nothing. A bad record
  // is an error and changes nothing.
  [[nodiscard]] CError* apply(const CByteArray& bytes);

  // The interface parameter; not owned.
  void setPaletteParam(IPaletteParam* param) noexcept { paletteParam = param; }
  // The parameter changed: applies its record, saves the cache and sends
  // "palette-updated-from-param". A change made by writeToParam is ignored.
  [[nodiscard]] CError* onPaletteParamChanged();
  // Writes the current colours into the parameter as one edit, then saves
  // the cache.
  [[nodiscard]] CError* writeToParam();

  // "color-list": one entry per listed colour, a heading's title for a
  // "core:object" child with a "title".
  [[nodiscard]] CError* fillColorList();

  // The child "ui-param-palette" binds; its value changes apply.
  void uiParamRegistered(CUIParam* param) override;
  // The bound parameter going away leaves the palette without one.
  void uiParamUnregistered(CUIParam* param) noexcept override;
  [[nodiscard]] CError* uiParamValuesChanged(CUIParam* param, int32_t elementOffset, int32_t elementCount) override;

  void onColorChanged(CDynamicColor& color) noexcept override;
  bool isDeferringColors() const noexcept override { return isDeferring; }

  static CObject* create();
  static void registerEvents(CClassInfo* info);

private:
  [[nodiscard]] CError* applyRecord(const CPaletteRecord& record);
  // Saves bytes as the cache unless they are what it holds.
  [[nodiscard]] CError* saveCache(const CByteArray& bytes);

  CColor placeholder;
  CColor untinted;
  int64_t changeStamp = 0;
  bool isDeferring = false;
  bool isWritingParam = false;
  IPaletteParam* paletteParam = nullptr;
  CUIParamPalette paramBinding;
  CByteArray cacheAtInit;
  CByteArray lastCached;
};

} // namespace orv
