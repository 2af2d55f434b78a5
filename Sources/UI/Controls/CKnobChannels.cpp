// The knob's edits of more than its current group: every active channel
// (Alt with the all-channels switch on), linked knobs (Ctrl, the right
// button) and "adjust-value", all compared and moved in displayed units.

#include <cmath>

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CStringArray.h"
#include "UI/CGlobalSettings.h"
#include "UI/CParamBridge.h"
#include "UI/CParamGroupSelector.h"
#include "UI/CUIParam.h"
#include "UI/CUIParamController.h"
#include "UI/Controls/CKnob.h"
#include "UI/Controls/CMultiChangeDisplay.h"

namespace orv {

namespace {

CElementRecord slot0(double v) {
  CElementRecord r;
  r[0] = v;
  return r;
}

} // namespace

void CKnob::collectChannelValues(CKnobChannelValues& out, bool onlyCurrentGroup) {
  out.clear();
  if (uiParam == nullptr || element < 0 || uiParam->getGroupSelector() == nullptr)
    return;
  if (!uiParam->updateActive())
    return;
  IParamGroupSource* source = uiParam->getGroupSelector();
  if (!onlyCurrentGroup) {
    CParamBridge* allChannels = nullptr;
    if (!getAttrString("show-all-channels-bridge").isEmpty())
      logAndRelease(findObjectByAttr(allChannels, CString("show-all-channels-bridge"), false));
    auto* selector = dynamic_cast<CParamGroupSelector*>(source);
    CElementRecord on;
    if (allChannels != nullptr)
      allChannels->getElementValue(0, 0, on);
    if (allChannels != nullptr && selector != nullptr && on[0] >= 0.5) {
      CArray<int32_t> active;
      selector->getActiveGroups(active);
      for (int32_t g : active) {
        const double d = uiParam->normToDisplay(0, uiParam->getNormValue(element, g)[0]);
        if (out.groupSet.indexOf(g) < 0)
          out.groupSet.add(g);
        out.groups.add(g);
        out.values.add(d);
      }
      return;
    }
  }
  out.groups.add(source->getActiveGroup());
  out.values.add(uiParam->normToDisplay(0, uiParam->getNormValue(element, -1)[0]));
}

void CKnob::applyChannelValues(const CKnobChannelValues& set, bool withEdit) {
  if (uiParam == nullptr || element < 0 || !uiParam->updateActive())
    return;
  if (withEdit) {
    CArray<int32_t> groups;
    for (int32_t g : set.groupSet)
      groups.add(g);
    uiParam->beginEdit(0, -1, groups.isEmpty() ? nullptr : &groups, false);
  }
  for (int32_t i = 0; i < set.groups.count(); ++i)
    uiParam->setNormValue(element, set.groups[i], slot0(uiParam->displayToNorm(0, set.values[i])));
  if (withEdit)
    uiParam->endEdit(false);
}

double CKnob::getDragDelta() {
  if (uiParam == nullptr || uiParam->getGroupSelector() == nullptr || !uiParam->updateActive())
    return 0.0;
  CKnobChannelValues current;
  collectChannelValues(current, false);
  const int32_t g = uiParam->getGroupSelector()->getActiveGroup();
  const int32_t j = dragStartValues.groups.indexOf(g), k = current.groups.indexOf(g);
  return j >= 0 && k >= 0 ? current.values[k] - dragStartValues.values[j] : 0.0;
}

void CKnob::offsetAllChannels(double delta) {
  if (uiParam == nullptr || element < 0 || !uiParam->updateActive())
    return;
  // The drag's edit holds the entry; the display end clamps each channel.
  for (int32_t i = 0; i < dragStartValues.groups.count(); ++i)
    uiParam->setNormValue(element, dragStartValues.groups[i],
                          slot0(uiParam->displayToNorm(0, dragStartValues.values[i] + delta)));
}

void CKnob::updateLinkedKnob() {
  if (!linkedKnobs.isEmpty())
    return;
  CStringArray names;
  getAttrString("linked-knob").split(names, ' ', true, true);
  CObject* parent = getParent();
  for (const CString* name : names) {
    CString path(*name);
    path.append(".knob-base");
    const CString full = parent != nullptr ? parent->resolveFullName(path) : resolveFullName(path);
    // A knob never follows itself.
    if (full.isEmpty() || full == getFullName())
      continue;
    CTarget<CKnob*>* target = linkedKnobs.addNew();
    target->init(this, full, CString(), nullptr, CString());
    target->isRequired = true;
  }
}

void CKnob::setLinkedDrag(bool on, bool isDoubleClick, bool isAlt, double x, double y) {
  if (on && !isLinkedDragActive) {
    isLinkedDragActive = true;
    collectChannelValues(dragStartValues, !isAlt);
    for (CTarget<CKnob*>* t : linkedKnobs)
      if (CKnob* k = t->get())
        k->beginDrag(dragMode == 1, isDoubleClick, isAlt, this, false, x, y, false);
  } else if (!on && isLinkedDragActive) {
    for (CTarget<CKnob*>* t : linkedKnobs)
      if (CKnob* k = t->get())
        k->endDrag();
    isLinkedDragActive = false;
  }
}

CError* CKnob::showMultiChangeDisplay(bool shown) {
  CMultiChangeDisplay* display = multiChangeDisplay.get();
  if (display == nullptr)
    return nullptr;
  if (shown) {
    const CGlobalSettings* s = settings();
    if (CError* err = display->setAttrInt(CString("offset-y"), s != nullptr && s->showKnobLabels ? -62 : -50, true))
      return ORV_ERROR(err, getFullName());
  }
  if (CError* err = display->setShown(shown))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CKnob::rebuildMultiChangeDisplay() {
  CMultiChangeDisplay* display = multiChangeDisplay.get();
  if (display == nullptr)
    return nullptr;
  if (CError* err = display->rebuild())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CKnob::onAdjustValue(CAttrMap& data) {
  if (!isEnabled() || uiParam == nullptr || !uiParam->updateActive())
    return nullptr;
  CString text;
  CAttrValue* field = data.findValue("delta");
  if (field == nullptr || !field->getText(text))
    return nullptr;
  bool ok = false;
  const double delta = text.toDouble(&ok);
  if (!ok || !std::isfinite(delta) || delta == 0.0)
    return nullptr;
  CKnobChannelValues set;
  collectChannelValues(set, false);
  for (double& v : set.values)
    v -= delta;
  ownEdit([&] { applyChannelValues(set, true); });
  return nullptr;
}

} // namespace orv
