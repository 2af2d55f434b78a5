#include "UI/Controls/CRuler.h"

#include <algorithm>
#include <cmath>

#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/CCaptionRun.h"
#include "UI/CDynamicPalette.h"
#include "UI/CMinMax.h"
#include "UI/CUIParam.h"
#include "UI/CUpdateTimer.h"
#include "UI/CValueList.h"
#include "UI/CViewAreaGraph.h"
#include "UI/CWindowSharedData.h"
#include "UI/Controls/CControlCreator.h"
#include "UI/Controls/CRulerArea.h"
#include "UI/Resources/CFontObject.h"

namespace orv {

namespace {

constexpr double kEps = 2.2204461e-16;

bool isBelow(double v, double lo) noexcept {
  return v < lo && std::fabs(v - lo) > kEps * (std::fabs(v) + std::fabs(lo));
}

bool isAbove(double v, double hi) noexcept {
  return v > hi && std::fabs(v - hi) > kEps * (std::fabs(v) + std::fabs(hi));
}

bool isEqual(double a, double b) noexcept {
  return std::fabs(a - b) <= kEps * (std::fabs(a) + std::fabs(b));
}

// A whole pixel reached through the 1/128 grid.
int32_t snap(double v) noexcept {
  const double grid = std::round(v * 128.0) / 128.0;
  const double r = std::round(grid);
  if (!(r > -2147483648.0))
    return INT32_MIN;
  if (!(r < 2147483647.0))
    return INT32_MAX;
  return int32_t(r);
}

int32_t roundPixels(double v) noexcept {
  return snap(v);
}

// Sets a pixel size or position only when it changes, so that the layout
// settles.
void setWidth(CViewArea& a, double w) {
  if (a.width.kind != CViewArea::CSize::EKind::Pixels || a.width.value != std::max(0.0, w))
    a.setWidthPixels(w);
}

void setHeight(CViewArea& a, double h) {
  if (a.height.kind != CViewArea::CSize::EKind::Pixels || a.height.value != std::max(0.0, h))
    a.setHeightPixels(h);
}

void setLeft(CViewArea& a, double v) {
  if (a.outerBorder.left != v)
    a.setOuterBorderLeft(v);
}

void setTop(CViewArea& a, double v) {
  if (a.outerBorder.top != v)
    a.setOuterBorderTop(v);
}

double readReal(CAttrValue& value) {
  double v = 0.0;
  if (!value.getReal(v) || !std::isfinite(v))
    v = 0.0;
  return v;
}

} // namespace

CRuler::~CRuler() = default;

CObject* CRuler::create() {
  return CControlCreator<CRuler>::create();
}

void CRuler::registerEvents(CClassInfo* info) {
  CView::registerEvents(info);
  ORV_BIND_ATTR(info, "font-name", CRuler, attrFontName);
  ORV_BIND_ATTR(info, "label-format", CRuler, attrLabelFormat);
  ORV_BIND_ATTR(info, "label-shift", CRuler, attrLabelShift);
  ORV_BIND_ATTR(info, "label-size", CRuler, attrLabelSize);
  ORV_BIND_ATTR(info, "min-max", CRuler, attrMinMax);
  ORV_BIND_ATTR(info, "ruler-stepping", CRuler, attrRulerStepping);
  ORV_BIND_EVENT(info, "hover-update-timer", CRuler, onHoverUpdateTimer);
  ORV_BIND_EVENT(info, "readout-editbox-shown", CRuler, onReadoutEditboxShown);
  ORV_BIND_EVENT(info, "readout-editbox-hidden", CRuler, onReadoutEditboxHidden);
  ORV_BIND_EVENT(info, "titles-update", CRuler, onTitlesUpdate);
  ORV_BIND_EVENT(info, "update-hint", CRuler, onUpdateHint);
  ORV_BIND_EVENT(info, "update-ruler", CRuler, onUpdateRuler);
}

bool CRuler::parseHairlineLengths(const CString& text, CArray<int32_t>& out) {
  out.clear();
  CStringArray pieces;
  text.split(pieces, ' ', true, true);
  if (pieces.count() != 4)
    return false;
  for (int32_t i = 0; i < pieces.count(); ++i) {
    bool ok = false;
    double v = pieces[i]->toDouble(&ok);
    if (!ok || !std::isfinite(v))
      v = 0.0;
    v = std::clamp(std::round(v), -1e6, 1e6);
    out.add(int32_t(v));
  }
  return true;
}

bool CRuler::parseStepping(const CString& text, CArray<CRulerStep>& table) {
  table.clear();
  CStringArray pieces;
  text.split(pieces, ' ', true, true);
  for (int32_t i = 0; i < pieces.count(); ++i) {
    CStringArray parts;
    pieces[i]->split(parts, '/', true, true);
    if (parts.count() == 2) {
      CStringArray three;
      three.add(*parts[0]);
      three.add(*parts[0]);
      three.add(*parts[1]);
      parts = three;
    }
    if (parts.count() != 3) {
      table.clear();
      return false;
    }
    CRulerStep entry;
    for (int32_t k = 0; k < 3; ++k) {
      const CString& part = *parts[k];
      bool ok = false;
      if (part.matchesWildcard(CString("*%"))) {
        double v = part.mid(0, part.length() - 1).toDouble(&ok);
        entry.isRelative[k] = true;
        entry.fraction[k] = ok && std::isfinite(v) ? v * 0.01 : 0.0;
      } else {
        double v = part.toDouble(&ok);
        entry.step[k] = ok && std::isfinite(v) ? v : 0.0;
      }
    }
    table.add(entry);
  }
  return true;
}

void CRuler::requestRelayout() {
  if (CViewAreaGraph* graph = getAreaGraph())
    graph->queueChanged(&area);
}

CError* CRuler::badStepping() const {
  return ORV_ERROR(nullptr, getFullName(), "@orvstr_CRuler_init_BadRulerStepping Invalid ruler-stepping format.");
}

CError* CRuler::init() {
  if (CError* err = CView::init())
    return ORV_ERROR(err, getFullName());
  scaleSlot = addUIParamSlot(CString(".ui-param-ruler-scale"), false);
  steppingSlot = addUIParamSlot(CString(".ui-param-ruler-stepping"), false);
  disableWhenAbsent = false;
  disableWhenInactive = false;

  const CString update("update-ruler");
  minMax.listenEvent(CString("min-max-update"), update);
  minMax.init(this, CString(), update, nullptr, CString("min-max"));
  readoutMax.init(this, CString(), update, nullptr, CString("readout-max"));
  readoutMaxTitle.listenEvent(CString("readout-editbox-shown"), CString("readout-editbox-shown"));
  readoutMaxTitle.listenEvent(CString("readout-editbox-hidden"), CString("readout-editbox-hidden"));
  readoutMaxTitle.init(this, CString(), update, nullptr, CString("readout-max-title"));
  readoutMin.init(this, CString(), update, nullptr, CString("readout-min"));
  readoutMinTitle.listenEvent(CString("readout-editbox-shown"), CString("readout-editbox-shown"));
  readoutMinTitle.listenEvent(CString("readout-editbox-hidden"), CString("readout-editbox-hidden"));
  readoutMinTitle.init(this, CString(), update, nullptr, CString("readout-min-title"));
  ruledView.listenEvent(CString("view-area-update"), update);
  ruledView.init(this, CString(), update, nullptr, CString("ruled-view"));
  const CString& ruledPath = getAttrString("ruled-view");
  if (!ruledPath.isEmpty() && findObject(ruledPath) == nullptr)
    listenObject(resolveFullName(ruledPath), CString("view-ready"), update);
  labelArea.init(this, CString(), CString(), nullptr, CString("label-area-path"));
  labelArea.isRequired = true;

  if (!parseHairlineLengths(getAttrString("hairline-lengths"), hairlineLengths))
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CRuler_init_InvalidHairlineLengths Invalid 'hairline-lengths' value.");

  isRangeExternal = false;
  isExportChannelsToHint = getAttrBool("is-export-channels-to-hint");
  isHairlineInward = getAttrBool("is-hairline-inward");
  isLabelReadout = getAttrBool("is-label-readout");
  isMaxed = getAttrBool("is-maxed");
  isEditboxShown = false;
  isHovered = false;
  isShowHairlines = getAttrBool("is-show-hairlines");
  isShowLabels = getAttrBool("is-show-labels");
  isUseInChannelLabels = getAttrBool("is-use-in-channel-labels");
  isVertical = true;

  labelShift = getAttrDouble("label-shift");
  labelReadoutTag = getAttrString("label-readout-tag");
  maxedHoverThreshold = getAttrDouble("maxed-readout-hover-threshold");
  maxedOffsetInside = getAttrDouble("maxed-readout-offset-inside");
  maxedOffsetMin = getAttrDouble("maxed-readout-offset-min");
  maxedOffsetMax = getAttrDouble("maxed-readout-offset-max");
  maxedWidthIncr = getAttrDouble("maxed-readout-width-incr");
  rulerSize = getAttrDouble("ruler-size");
  scale.isHideOverlappingLabels = getAttrBool("is-hide-overlapping-labels");
  scale.isLabelsLinear = getAttrBool("is-labels-linear");
  scale.isWaveform = getAttrBool("is-waveform");
  scale.labelSize = getAttrDouble("label-size");
  scale.lineCount = getAttrInt("line-count");
  scale.minLabelStep = 1.6 * scale.labelSize;
  const CString& align = getAttrString("label-text-align");
  labelTextAlign = align == "left" ? -1 : align == "right" ? 1 : 0;
  return nullptr;
}

CError* CRuler::initChilds() {
  if (CError* err = CView::initChilds())
    return ORV_ERROR(err, getFullName());
  if (!getAttrBool("is-ignore-titles-update"))
    scale.titles.listenEvent(CString("values-changed"), CString("titles-update"));
  scale.titles.init(this, CString(), CString(), nullptr, CString("titles"));
  if (isMaxed) {
    hoverTimer.listenEvent(CString("tick"), CString("hover-update-timer"));
    hoverTimer.init(this, CString(), CString(), nullptr, CString("hover-update-timer"));
    hoverTimer.isRequired = true;
  }
  if (isExportChannelsToHint) {
    hintTemplate = getAttrString("hint");
    audioRoutingLabels.listenEvent(CString("values-changed"), CString("update-hint"));
    audioRoutingLabels.init(this, CString(), CString(), nullptr, CString("audio-routing-labels"));
    audioRoutingLabels.isRequired = true;
    if (CError* err = onUpdateHint())
      return ORV_ERROR(err, getFullName());
  }
  if (CError* err = sendEvent(CString("ruler-ready"), false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

// --- attribute handlers

CError* CRuler::attrFontName(CAttrValue& value) {
  CString name;
  value.getText(name);
  if (name.isEmpty())
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CRuler_attrFontName_FontNameEmpty Attribute 'font-name' is empty");
  auto* found = dynamic_cast<CFontObject*>(findObject(name));
  if (found == nullptr)
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CRuler_attrFontName_NoFont Font '%1' not found.", name);
  if (found != font) {
    font = found;
    requestRelayout();
  }
  return nullptr;
}

CError* CRuler::attrLabelFormat(CAttrValue& value) {
  CString text;
  value.getText(text);
  if (!CRulerScale::isValidFormat(text))
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CRuler_attrLabelFormat_BadFormat Invalid 'label-format' value '%1'.",
                     text);
  if (text != scale.labelFormat) {
    scale.labelFormat = text;
    requestRelayout();
  }
  return nullptr;
}

CError* CRuler::attrLabelShift(CAttrValue& value) {
  const double v = readReal(value);
  if (!isEqual(v, labelShift)) {
    labelShift = v;
    requestRelayout();
  }
  return nullptr;
}

CError* CRuler::attrLabelSize(CAttrValue& value) {
  const double v = readReal(value);
  if (!isEqual(v, scale.labelSize)) {
    scale.labelSize = v;
    requestRelayout();
  }
  return nullptr;
}

CError* CRuler::attrMinMax(CAttrValue& value) {
  (void)value;
  requestRelayout();
  return nullptr;
}

CError* CRuler::attrRulerStepping(CAttrValue& value) {
  CString text;
  value.getText(text);
  if (!parseStepping(text, scale.stepping))
    return badStepping();
  requestRelayout();
  return nullptr;
}

// --- events

CError* CRuler::onUpdateRuler() {
  requestRelayout();
  return nullptr;
}

CError* CRuler::onTitlesUpdate() {
  requestRelayout();
  return nullptr;
}

CError* CRuler::onReadoutEditboxShown() {
  isEditboxShown = true;
  requestRelayout();
  return nullptr;
}

CError* CRuler::onReadoutEditboxHidden() {
  isEditboxShown = false;
  requestRelayout();
  return nullptr;
}

CError* CRuler::onMouseEnter() {
  if (isMaxed)
    return nullptr;
  isHovered = true;
  requestRelayout();
  return nullptr;
}

CError* CRuler::onMouseExit() {
  if (isMaxed)
    return nullptr;
  isHovered = false;
  requestRelayout();
  return nullptr;
}

CError* CRuler::onUpdateHint() {
  CString list;
  if (CValueList* routing = audioRoutingLabels.get()) {
    for (int32_t i = 0; i < routing->titles.count(); ++i) {
      if (i > 0)
        list += ", ";
      list += *routing->titles[i];
    }
  }
  if (list.isEmpty())
    list = "N/A";
  CString hint = hintTemplate;
  const CString marker("%s");
  for (int32_t at = hint.find(marker, 0); at >= 0; at = hint.find(marker, at + list.length()))
    hint.replaceRange(at, 2, list);
  if (CError* err = setAttrString(CString("hint"), hint, true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CRuler::onHoverUpdateTimer() {
  auto* shared = dynamic_cast<CWindowSharedData*>(findObject(CString("ui.window-shared-data")));
  if (shared != nullptr && (shared->getHIDInfo().leftButton || shared->getHIDInfo().rightButton))
    return nullptr;
  const double d = maxedHoverThreshold * getDisplayScale();
  double px = 0.0;
  double py = 0.0;
  bool near = false;
  if (getMousePos(px, py, false, false)) {
    const CViewRect own = area.getRect();
    px += own.x;
    py += own.y;
    for (CView* readout : {readoutMin.get(), readoutMax.get()}) {
      if (readout == nullptr)
        continue;
      const CViewRect& c = readout->getArea().getClip();
      if (c.x - d <= px && px < c.x + c.width + d && c.y - d <= py && py < c.y + c.height + d) {
        near = true;
        break;
      }
    }
  }
  if (near != isHovered) {
    isHovered = near;
    requestRelayout();
  }
  return nullptr;
}

CError* CRuler::uiParamSlotChanged(const CSlotChange& change) {
  if (change.slot == scaleSlot) {
    requestRelayout();
    return nullptr;
  }
  if (change.slot != steppingSlot)
    return nullptr;
  CString text;
  if (CUIParam* param = getSlotParam(steppingSlot))
    param->formatValue(0, text);
  CArray<CRulerStep> table;
  if (parseStepping(text, table) && !table.isEmpty()) {
    scale.stepping = table;
    requestRelayout();
    return nullptr;
  }
  if (!parseStepping(getAttrString("ruler-stepping"), scale.stepping))
    return badStepping();
  requestRelayout();
  return nullptr;
}

// --- layout

CError* CRuler::handleViewAreaUpdate(const CViewRect& full, const CViewRect& visible) {
  if (CError* err = CView::handleViewAreaUpdate(full, visible))
    return ORV_ERROR(err, getFullName());
  if (CError* err = buildLabels())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CRuler::buildLabels() {
  CView* ruled = ruledView.get();
  if (ruled == nullptr)
    return nullptr;
  if (CMinMax* range = minMax.get()) {
    scale.isLog = range->isLog;
    scale.min = range->minValue;
    scale.max = range->maxValue;
    scale.power = range->scalePower;
  }
  const double s = getDisplayScale();
  scale.windowScale = s;
  CViewRect total = ruled->getArea().getRect();
  CViewRect clip = ruled->getArea().getClip();
  const CViewArea::EPlacement placement = placementOf();
  isVertical = placement == CViewArea::EPlacement::Left || placement == CViewArea::EPlacement::Right;
  const double thickness = isMaxed ? 0.0 : s * rulerSize;
  if (isVertical)
    setWidth(area, thickness);
  else
    setHeight(area, thickness);
  if (!isRangeExternal) {
    if (isVertical) {
      scale.maxPos = 0.0;
      scale.endPos = total.height - 1.0;
    } else {
      scale.maxPos = total.width - 1.0;
      scale.endPos = 0.0;
    }
  }
  // Positions along the axis from the total rectangle, edges across it from
  // the visible one.
  CViewRect edges = total;
  if (isVertical) {
    scale.visibleFrom = clip.y - total.y;
    scale.visibleTo = clip.y - total.y + clip.height;
    edges.x = clip.x;
    edges.width = clip.width;
  } else {
    scale.visibleFrom = clip.x - total.x;
    scale.visibleTo = clip.x - total.x + clip.width;
    edges.y = clip.y;
    edges.height = clip.height;
  }
  if (scale.lineCountParam == nullptr) {
    const CString& path = getAttrString("line-count-ui-param");
    if (!path.isEmpty())
      scale.lineCountParam = dynamic_cast<CUIParam*>(findObject(path));
  }
  if (scale.scaleParam == nullptr)
    scale.scaleParam = getSlotParam(scaleSlot);
  scale.buildLabels(isVertical);
  layoutHairlines(edges, clip);
  if (CError* err = layoutLabels(edges, clip, total, s))
    return ORV_ERROR(err, getFullName());
  if (CError* err = sendEvent(CString("hairlines-update"), false))
    return ORV_ERROR(err, getFullName());
  invalidate();
  return nullptr;
}

void CRuler::layoutHairlines(const CViewRect& t, const CViewRect& c) {
  for (auto& kind : hairlines)
    kind.clear();
  const CViewArea::EPlacement placement = placementOf();
  double base = t.y;
  if (placement == CViewArea::EPlacement::Right)
    base = t.x + t.width;
  else if (placement == CViewArea::EPlacement::Left)
    base = t.x;
  else if (placement == CViewArea::EPlacement::Bottom)
    base = t.y + t.height;
  for (int32_t kind = 0; kind < CRulerScale::kMarkKinds; ++kind) {
    for (const CRulerMark& mark : scale.marks[kind]) {
      const double d = mark.position + (isVertical ? t.y : t.x);
      const double lo = isVertical ? c.y : c.x;
      const double hi = lo + (isVertical ? c.height : c.width);
      if (isBelow(d, lo) || isAbove(d, hi))
        continue;
      if (isVertical)
        hairlines[kind].add(CPoint{snap(base), snap(d)});
      else
        hairlines[kind].add(CPoint{snap(d), snap(base)});
    }
  }
}

bool CRuler::useLongForms(double boxWidth, double s) const {
  if (!isUseInChannelLabels || font == nullptr)
    return false;
  for (const CRulerLabel& label : scale.labels) {
    CString text = label.text;
    const int32_t semi = text.find(CString(";"), 0);
    if (semi >= 0)
      text = text.mid(0, semi);
    if (text.length() < 2)
      continue;
    if (isVertical)
      return false;
    CCaptionRun run;
    run.font = font;
    run.text = text;
    run.scale = s;
    double w = 0.0;
    double h = 0.0;
    run.measure(w, h, false);
    if (w > boxWidth)
      return false;
  }
  return true;
}

CError* CRuler::makeReadouts(int32_t count) {
  for (int32_t i = readoutLabels.count(); i < count; ++i) {
    CAttrMap attrs;
    attrs.entry(CString("element")).setInt(i);
    attrs.entry(CString("opacity")).setInt(0);
    attrs.entry(CString("title")).setText(CString());
    attrs.entry(CString("tab-group")).setText(getAttrString("tab-group"));
    attrs.entry(CString("virtual-keyboard-tag")).setText(getAttrString("virtual-keyboard-tag"));
    if (isVertical)
      attrs.entry(CString("text-alignment-v")).setText(CString("center"));
    CObject* made = nullptr;
    CError* err = createChild(made, labelReadoutTag, CString("label"), true, nullptr, &attrs);
    auto* view = dynamic_cast<CView*>(made);
    if (err == nullptr && view == nullptr)
      err = ORV_ERROR(nullptr, getFullName(), "@orvstr_CRuler_buildLabels_NoReadout '%1' is not a view.",
                      labelReadoutTag);
    if (err != nullptr) {
      // Not kept: the next pass would make another beside it.
      if (made != nullptr)
        made->destroy();
      return ORV_ERROR(err, getFullName());
    }
    readoutLabels.add(view);
    readoutTitles.add(CString());
  }
  return nullptr;
}

void CRuler::hideLabel(int32_t index, CRulerArea* labels) {
  if (isLabelReadout) {
    if (index < readoutLabels.count())
      readoutLabels[index]->setOpacity(0.0);
  } else if (labels != nullptr && index < labels->labelRuns.count()) {
    labels->labelRuns[index]->text = CString();
  }
}

CError* CRuler::layoutLabels(const CViewRect& t, const CViewRect& c, const CViewRect& whole, double s) {
  if (!isShowLabels)
    scale.labels.clear();
  const int32_t n = scale.labels.count();
  const double boxW = isVertical ? s * rulerSize : s * scale.labelSize;
  const double boxH = isVertical ? s * scale.labelSize : s * rulerSize;
  const bool longForms = useLongForms(boxW, s);

  CRulerArea* labels = nullptr;
  if (isLabelReadout) {
    for (int32_t i = n; i < readoutLabels.count(); ++i)
      readoutLabels[i]->setOpacity(0.0);
    if (CError* err = makeReadouts(n))
      return ORV_ERROR(err, getFullName());
  } else {
    labels = labelArea.get();
    if (labels != nullptr) {
      while (labels->labelRuns.count() > n)
        labels->labelRuns.removeAt(0);
      while (labels->labelRuns.count() < n) {
        CCaptionRun* run = labels->labelRuns.addNew();
        run->owner = labels;
        run->font = font;
        run->textColor = 0;
        run->shadowColor = -1;
        run->alignH = labelTextAlign;
        run->alignV = isVertical ? 0 : -1;
        run->rightSideGap = 2.0;
        run->scale = s;
      }
    }
  }

  const CViewRect own = area.getRect();
  CView* minView = readoutMin.get();
  CView* maxView = readoutMax.get();
  bool showMin = false;
  bool showMax = false;
  CViewRect united{0, 0, 0, 0};
  bool unitedEmpty = true;
  const double k = s * labelShift;
  const double r = s * (labelShift + rulerSize);
  const CViewArea::EPlacement placement = placementOf();

  for (int32_t j = 0; j < n; ++j) {
    const CRulerLabel& label = scale.labels[j];
    const double p = label.position;
    CString text = label.text;
    const int32_t semi = text.find(CString(";"), 0);
    if (semi >= 0)
      text = longForms ? text.mid(0, semi) : text.mid(semi + 1);

    double q = p;
    double best = 999999.0;
    for (const auto& kind : scale.marks)
      for (const CRulerMark& mark : kind)
        if (std::fabs(mark.position - p) < best) {
          best = std::fabs(mark.position - p);
          q = mark.position;
        }
    const double a = q + (isVertical ? t.y : t.x);
    const double lo = isVertical ? c.y : c.x;
    const double hi = lo + (isVertical ? c.height : c.width);
    if (isBelow(a, lo) || isAbove(a, hi)) {
      hideLabel(j, labels);
      continue;
    }
    const double along = a - std::floor(0.5 * scale.labelSize * s);
    double across = 0.0;
    switch (placement) {
      case CViewArea::EPlacement::Right: across = isMaxed ? t.x + t.width - r : t.x + t.width + k; break;
      case CViewArea::EPlacement::Left: across = isMaxed ? t.x + k : t.x - r; break;
      case CViewArea::EPlacement::Bottom: across = isMaxed ? t.y + t.height - r : t.y + t.height + k; break;
      default: across = isMaxed ? t.y + k : t.y - r; break;
    }
    const double left = isVertical ? across : along;
    const double top = isVertical ? along : across;

    bool hidden = false;
    if (isMaxed) {
      if (isVertical)
        hidden = top - whole.y < -0.3 * boxH || top + boxH - (whole.y + whole.height) > 0.3 * boxH;
      else
        hidden = left - whole.x < -0.3 * boxW || left + boxW - (whole.x + whole.width) > 0.3 * boxW;
    }

    if (isLabelReadout) {
      CView* readout = readoutLabels[j];
      if (!(*readoutTitles[j] == text)) {
        *readoutTitles[j] = text;
        if (CError* err = readout->setAttrString(CString("title"), text, true))
          return ORV_ERROR(err, getFullName());
      }
      CViewArea& ra = readout->getArea();
      setWidth(ra, boxW);
      setHeight(ra, boxH);
      setLeft(ra, left);
      setTop(ra, top);
      readout->setOpacity(hidden ? 0.0 : 1.0);
    } else if (labels != nullptr) {
      CCaptionRun* run = labels->labelRuns[j];
      run->text = hidden ? CString() : text;
      run->scale = s;
      run->font = font;
      run->measure();
      run->x = roundPixels(left);
      run->y = roundPixels(top);
      run->width = roundPixels(boxW);
      run->height = roundPixels(boxH);
      const CViewRect box{run->x, run->y, run->width, run->height};
      if (unitedEmpty) {
        united = box;
        unitedEmpty = box.width < 1e-5 || box.height < 1e-5;
      } else if (!(box.width < 1e-5 || box.height < 1e-5)) {
        const double x0 = std::min(united.x, box.x);
        const double y0 = std::min(united.y, box.y);
        const double x1 = std::max(united.x + united.width, box.x + box.width);
        const double y1 = std::max(united.y + united.height, box.y + box.height);
        united = CViewRect{x0, y0, x1 - x0, y1 - y0};
      }
    }

    if (minView != nullptr && maxView != nullptr) {
      const bool isMax = p == scale.maxPos;
      const bool isMin = !isMax && p == scale.endPos;
      if (isMax || isMin) {
        double l = left - own.x;
        double tt = top - own.y;
        const double offset = isMax ? maxedOffsetMax : maxedOffsetMin;
        if (isMaxed && isVertical) {
          l -= s * maxedOffsetInside;
          tt += s * offset;
        } else if (isMaxed) {
          tt -= s * maxedOffsetInside;
          l += s * offset;
        }
        CViewArea& ra = (isMax ? maxView : minView)->getArea();
        setWidth(ra, isMaxed ? boxW + s * maxedWidthIncr : boxW);
        setLeft(ra, l);
        setTop(ra, tt);
        if (isHovered || isEditboxShown)
          (isMax ? showMax : showMin) = true;
      }
    }
  }
  if (minView != nullptr)
    minView->setOpacity(showMin ? 1.0 : 0.0);
  if (maxView != nullptr)
    maxView->setOpacity(showMax ? 1.0 : 0.0);

  if (labels != nullptr) {
    CViewArea& la = labels->getArea();
    if (unitedEmpty)
      united = CViewRect{0, 0, 0, 0};
    setWidth(la, united.width);
    setHeight(la, united.height);
    setLeft(la, united.x);
    setTop(la, united.y);
    labels->invalidate();
  }
  return nullptr;
}

// --- painting

bool CRuler::prepareDraw() {
  if (!isShowHairlines)
    return false;
  CDynamicPalette* palette = findPalette();
  hairlineColor = palette != nullptr ? palette->findColor(getAttrString("color"), 0) : nullptr;
  return true;
}

void CRuler::paint(const CPaintContext& context) {
  if (!isShowHairlines || hairlineColor == nullptr || hairlineLengths.count() < CRulerScale::kMarkKinds)
    return;
  const double s = getDisplayScale();
  const int32_t e = roundPixels(s * 3.0);
  const int32_t longest = roundPixels(s * double(hairlineLengths[3]));
  const CViewArea::EPlacement placement = placementOf();
  for (int32_t kind = 0; kind < CRulerScale::kMarkKinds; ++kind) {
    const int32_t lk = roundPixels(s * double(hairlineLengths[kind]));
    const int32_t shift = isHairlineInward ? 0 : longest - lk;
    for (const CPoint& pt : hairlines[kind]) {
      int32_t x1 = pt.x, y1 = pt.y, x2 = pt.x, y2 = pt.y;
      switch (placement) {
        case CViewArea::EPlacement::Top:
          y1 = pt.y - e - shift;
          y2 = pt.y - e - lk + 1 - shift;
          break;
        case CViewArea::EPlacement::Bottom:
          y1 = pt.y + e + shift;
          y2 = pt.y + e + lk - 1 + shift;
          break;
        case CViewArea::EPlacement::Left:
          x1 = pt.x - e - 1 - shift;
          x2 = pt.x - e - lk - shift;
          break;
        case CViewArea::EPlacement::Right:
          x1 = pt.x + e + shift;
          x2 = pt.x + e + lk - 1 + shift;
          break;
        default: break;
      }
      drawTickLine(context, x1, y1, x2, y2, hairlineColor, 255, 1.0);
    }
  }
}

} // namespace orv
