#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CStringArray.h"
#include "Core/CTarget.h"
#include "UI/CUIParamUpdateHandler.h"
#include "UI/CView.h"
#include "UI/Controls/CRulerScale.h"

namespace orv {

class CAttrValue;
class CClassInfo;
class CColor;
class CError;
class CFontObject;
class CMinMax;
class CRulerArea;
class CUpdateTimer;
class CValueList;

// "ui:ruler": labels one edge of another view (the "ruled-view") with a
// value scale: hairlines along that edge, one length per mark kind
// ("hairline-lengths"), and labels beside them, either caption runs drawn
// by a ruler area ("label-area-path") or read-out views made from
// "label-readout-tag". The range comes from a min-max object, or titles
// from a value list; the layout pass runs in handleViewAreaUpdate, and
// every handler that changes an input only queues the ruler's area. A
// maxed ruler takes no room: its labels lie inside the ruled view and its
// min/max read-outs appear when the pointer comes near them. Main thread
// only; paint reads only the hairline points.
class CRuler : public CView, public CUIParamUpdateHandler {
public:
  struct CPoint {
    int32_t x = 0;
    int32_t y = 0;
  };

  CRuler() noexcept = default;
  ~CRuler() override;

  [[nodiscard]] CError* init() override;
  [[nodiscard]] CError* initChilds() override;
  [[nodiscard]] CError* onMouseEnter() override;
  [[nodiscard]] CError* onMouseExit() override;
  [[nodiscard]] CError* handleViewAreaUpdate(const CViewRect& full, const CViewRect& visible) override;
  void paint(const CPaintContext& context) override;
  bool prepareDraw() override;

  [[nodiscard]] virtual CError* attrFontName(CAttrValue& value);
  [[nodiscard]] virtual CError* attrLabelFormat(CAttrValue& value);
  [[nodiscard]] virtual CError* attrLabelShift(CAttrValue& value);
  [[nodiscard]] virtual CError* attrLabelSize(CAttrValue& value);
  [[nodiscard]] virtual CError* attrMinMax(CAttrValue& value);
  [[nodiscard]] virtual CError* attrRulerStepping(CAttrValue& value);
  [[nodiscard]] virtual CError* onHoverUpdateTimer();
  [[nodiscard]] virtual CError* onReadoutEditboxShown();
  [[nodiscard]] virtual CError* onReadoutEditboxHidden();
  [[nodiscard]] virtual CError* onTitlesUpdate();
  [[nodiscard]] virtual CError* onUpdateHint();
  [[nodiscard]] virtual CError* onUpdateRuler();
  [[nodiscard]] CError* uiParamSlotChanged(const CSlotChange& change) override;

  // Blank-separated entries of a/b/c steps (a/b stands for a/a/b; "N%" a
  // fraction of the range). False, with the table empty, for anything else;
  // no entries is an empty table.
  static bool parseStepping(const CString& text, CArray<CRulerStep>& table);
  // Exactly four blank-separated numbers, rounded; false otherwise.
  static bool parseHairlineLengths(const CString& text, CArray<int32_t>& out);

  // The layout pass.
  [[nodiscard]] CError* buildLabels();
  // Sets the area's changed flag and queues it for the next layout update.
  void requestRelayout();

  CTarget<CValueList*> audioRoutingLabels;
  CColor* hairlineColor = nullptr;
  CArray<CPoint> hairlines[CRulerScale::kMarkKinds];
  CArray<int32_t> hairlineLengths;
  CString hintTemplate;
  CTarget<CUpdateTimer*> hoverTimer;
  bool isRangeExternal = false;
  bool isExportChannelsToHint = false;
  bool isHairlineInward = false;
  bool isLabelReadout = false;
  bool isMaxed = false;
  bool isShowHairlines = false;
  bool isEditboxShown = false;
  bool isHovered = false;
  bool isShowLabels = false;
  bool isUseInChannelLabels = false;
  bool isVertical = true;
  CTarget<CRulerArea*> labelArea;
  CFontObject* font = nullptr;
  CString labelReadoutTag;
  double labelShift = 0.0;
  int32_t labelTextAlign = 0;
  CStringArray readoutTitles;
  double maxedHoverThreshold = 0.0;
  double maxedOffsetInside = 0.0;
  double maxedOffsetMax = 0.0;
  double maxedOffsetMin = 0.0;
  double maxedWidthIncr = 0.0;
  CTarget<CMinMax*> minMax;
  CTarget<CView*> readoutMax;
  CTarget<CView*> readoutMaxTitle;
  CTarget<CView*> readoutMin;
  CTarget<CView*> readoutMinTitle;
  CArray<CView*> readoutLabels;
  CTarget<CView*> ruledView;
  CRulerScale scale;
  double rulerSize = 0.0;
  int32_t scaleSlot = -1;
  int32_t steppingSlot = -1;

  static CObject* create();
  static void registerEvents(CClassInfo* info);

private:
  [[nodiscard]] CError* badStepping() const;
  void layoutHairlines(const CViewRect& total, const CViewRect& clip);
  // The long forms of long;short texts, while every one fits the box.
  bool useLongForms(double boxWidth, double s) const;
  // t: the ruled view's rectangle with the visible edges across the axis;
  // whole: its total rectangle.
  [[nodiscard]] CError* layoutLabels(const CViewRect& t, const CViewRect& clip, const CViewRect& whole, double s);
  [[nodiscard]] CError* makeReadouts(int32_t count);
  void hideLabel(int32_t index, CRulerArea* area);
  CViewArea::EPlacement placementOf() const noexcept { return area.placement; }
};

} // namespace orv
