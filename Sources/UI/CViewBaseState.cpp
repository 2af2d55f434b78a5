#include "UI/CViewBaseState.h"

#include <algorithm>
#include <cmath>

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Platform/CThreadRole.h"
#include "UI/CViewCommand.h"
#include "UI/CViewState.h"

namespace orv {

namespace {

// A number that is not a flag; texts such as "1.0" count.
bool realForm(const CAttrValue& value, double& out) {
  if (value.kind() == CAttrValue::kBool || value.isEmpty())
    return false;
  CAttrValue copy(value);
  return copy.getReal(out) && std::isfinite(out);
}

} // namespace

CViewState* CViewBaseState::findViewState(const CString& name) const noexcept {
  return dynamic_cast<CViewState*>(findChild(name));
}

CError* CViewBaseState::setState(const CString& names, bool immediately) {
  return switchStates(names, true, immediately);
}

CError* CViewBaseState::unsetState(const CString& names, bool immediately) {
  return switchStates(names, false, immediately);
}

CError* CViewBaseState::switchStates(const CString& names, bool on, bool immediately) {
  ORV_ASSERT_MAIN_THREAD();
  CStringArray list;
  names.split(list, ' ', true, true);
  for (int32_t i = 0; i < list.count(); ++i)
    if (CError* err = switchState(*list[i], on, immediately))
      return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CViewBaseState::switchState(const CString& name, bool on, bool immediately) {
  const int32_t index = onStates.indexOf(name);
  if ((index >= 0) == on)
    return nullptr;
  CViewState* state = findViewState(name);
  if (on && state != nullptr) {
    for (auto& entry : state->getAttributes()) {
      if (CViewState::isOwnAttribute(entry.key) || baseValues.findValue(entry.key) != nullptr)
        continue;
      // A value on its way back to the base has the base as its target.
      CAttrValue unused;
      const int32_t running = findAnimation(entry.key);
      const CAttrValue* current = getAttributes().findValue(entry.key);
      if (running >= 0 && !stateValue(entry.key, unused))
        baseValues.entry(entry.key) = animations[running].target;
      else
        baseValues.entry(entry.key) = current != nullptr ? *current : CAttrValue();
    }
  }
  if (on) {
    onStates.add(name);
    currentState = name;
  } else {
    onStates.removeAt(index);
    currentState = onStates.isEmpty() ? CString() : *onStates[onStates.count() - 1];
  }
  if (state == nullptr)
    return nullptr;
  const double duration = immediately ? 0.0 : state->getDuration();
  if (!immediately && state->getMorphDuration() > 0.0) {
    morphStart = getCurrentTime();
    morphDuration = state->getMorphDuration();
  }
  for (auto& entry : state->getAttributes()) {
    if (CViewState::isOwnAttribute(entry.key))
      continue;
    if (CError* err = applyAttribute(entry.key, duration, immediately))
      return ORV_ERROR(err, getFullName());
  }
  invalidate();
  return nullptr;
}

bool CViewBaseState::stateValue(const CString& attr, CAttrValue& out) const {
  bool found = false;
  for (int32_t i = 0; i < getChildCount(); ++i) {
    auto* state = dynamic_cast<CViewState*>(getChild(i));
    if (state == nullptr || !isStateOn(state->getShortName()))
      continue;
    if (const CAttrValue* value = state->getAttributes().findValue(attr)) {
      out = *value;
      found = true;
    }
  }
  return found;
}

int32_t CViewBaseState::findAnimation(const CString& attr) const noexcept {
  for (int32_t i = 0; i < animations.count(); ++i)
    if (animations[i].attr == attr)
      return i;
  return -1;
}

CError* CViewBaseState::applyAttribute(const CString& attr, double duration, bool immediately) {
  CAttrValue target;
  if (!stateValue(attr, target)) {
    if (const CAttrValue* base = baseValues.findValue(attr))
      target = *base;
    baseValues.remove(attr);
  }
  if (const int32_t running = findAnimation(attr); running >= 0)
    animations.removeAt(running);
  double from = 0.0, to = 0.0;
  const CAttrValue* current = getAttributes().findValue(attr);
  if (!immediately && duration > 0.0 && target.kind() != CAttrValue::kInt && realForm(target, to) &&
      current != nullptr && realForm(*current, from)) {
    CAnimation& a = animations.add(CAnimation{});
    a.attr = attr;
    a.from = from;
    a.to = to;
    a.start = getCurrentTime();
    a.duration = duration;
    a.target = target;
    return nullptr;
  }
  if (CError* err = setAttrValue(attr, target, true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CViewBaseState::updateStateAnimations(bool& running) {
  const double now = getCurrentTime();
  for (int32_t i = 0; i < animations.count();) {
    const CAnimation& a = animations[i];
    // The end time counts as reached within a nanosecond (clock sums round).
    const double t = std::clamp((now - a.start) / a.duration, 0.0, 1.0);
    if (now >= a.start + a.duration - 1e-9) {
      const CString attr(a.attr);
      const CAttrValue target(a.target);
      animations.removeAt(i);
      if (CError* err = setAttrValue(attr, target, true))
        return ORV_ERROR(err, getFullName());
      continue;
    }
    if (CError* err = setAttrDouble(a.attr, a.from + (a.to - a.from) * t, true))
      return ORV_ERROR(err, getFullName());
    ++i;
  }
  running = isAnimating();
  if (running)
    invalidate();
  return nullptr;
}

bool CViewBaseState::isMorphing() const {
  return morphDuration > 0.0 && getCurrentTime() < morphStart + morphDuration;
}

double CViewBaseState::getMorphFraction() const {
  if (!(morphDuration > 0.0))
    return 1.0;
  return std::clamp((getCurrentTime() - morphStart) / morphDuration, 0.0, 1.0);
}

CError* CViewBaseState::runCommand(const CString& event, CAttrMap* data) {
  for (int32_t i = 0; i < getChildCount(); ++i) {
    auto* command = dynamic_cast<CViewCommand*>(getChild(i));
    if (command == nullptr || command->getOnEvent() != event)
      continue;
    if (CError* err = command->run(*this, data))
      return ORV_ERROR(err, getFullName());
  }
  return nullptr;
}

void CViewBaseState::registerEvents(CClassInfo* info) {
  CViewBaseCtlEvents::registerEvents(info);
}

} // namespace orv
