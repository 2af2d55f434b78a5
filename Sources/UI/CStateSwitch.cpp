#include "UI/CStateSwitch.h"

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CStringArray.h"
#include "Platform/CThreadRole.h"
#include "UI/CParamBridge.h"
#include "UI/CUIParam.h"

namespace orv {

namespace {

constexpr char kStateDataTag[] = "ui:state-data";

bool isBlank(uint32_t c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The pieces between separators, empty ones dropped.
void splitSkippingEmpty(const CString& text, uint32_t separator, CStringArray& out) {
  text.split(out, separator, true, true);
}

// The pieces between blanks (space, tab, line feed, carriage return), empty
// ones dropped.
void splitAtBlanks(const CString& text, CStringArray& out) {
  out.clear();
  int32_t start = -1;
  for (int32_t i = 0; i <= text.length(); ++i) {
    const bool end = i == text.length() || isBlank(text[i]);
    if (!end && start < 0)
      start = i;
    if (end && start >= 0) {
      out.add(text.mid(start, i - start));
      start = -1;
    }
  }
}

bool isReservedName(const CString& name) noexcept {
  for (const char* reserved : {"full-name", "if", "state-attrs", "state-tag", "state-target"})
    if (name == reserved)
      return true;
  return false;
}

} // namespace

CStateSwitch::~CStateSwitch() = default;

CObject* CStateSwitch::create() { return new CStateSwitch(); }

void CStateSwitch::registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

CError* CStateSwitch::initChilds() {
  ORV_ASSERT_MAIN_THREAD();
  if (CError* err = CObject::initChilds())
    return ORV_ERROR(err, getFullName());
  CStringArray paths;
  splitAtBlanks(getAttrString("target"), paths);
  for (int32_t i = 0; i < paths.count(); ++i) {
    CTarget<CObject*>* target = targets.addNew();
    target->init(this, *paths[i], emptyString, nullptr, emptyString);
    target->isRequired = true;
  }
  defaultBridge = getAttrString("bridge");
  if (defaultBridge.isEmpty() && getAttrBool("is-simple-value"))
    defaultBridge = kSimpleValue;
  if (CError* err = registerState(this))
    return ORV_ERROR(err, getFullName());
  if (CError* err = updateStates(true))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

// --- registration

CError* CStateSwitch::registerState(CObject* node) {
  if (node->getTag() == kStateDataTag) {
    const CString condition = node->getAttrString("if");
    const CString tag = node->getAttrString("state-tag");
    const CString stateTarget = node->getAttrString("state-target");
    CStringArray names;
    node->getAttrString("state-attrs").split(names, ' ', false, true);
    if (names.count() == 0 && tag.isEmpty())
      return ORV_ERROR(nullptr, getFullName(),
                       "@orvstr_CStateSwitch_registerState_NoStateAttrs Both state-attrs and state-tag are empty in %1",
                       node->getFullName());
    CAttrMap values;
    for (int32_t i = 0; i < names.count(); ++i) {
      const CString& name = *names[i];
      if (isReservedName(name))
        return ORV_ERROR(nullptr, getFullName(),
                         "@orvstr_CStateSwitch_registerState_ReservedStateName Reserved attribute name specified in "
                         "state-attrs in %1",
                         node->getFullName());
      // An empty name (two blanks in a row) names no attribute.
      if (name.isEmpty())
        continue;
      // Absent or empty (the loader drops "false"): an empty text.
      const CString& text = node->getAttrString(name);
      if (text.isEmpty())
        values.entry(name).setText(text);
      else
        values.setFromString(name, text);
    }
    CStateData* state = &defaultState;
    if (!condition.isEmpty()) {
      state = states.addNew();
      if (CError* err = buildExpression(condition, *state))
        return ORV_ERROR(err, getFullName());
    }
    if (!tag.isEmpty())
      state->tag = tag;
    CAttrMap& into = state->attributes[stateTarget];
    for (auto& entry : values)
      into.entry(entry.key) = entry.value;
  }
  for (int32_t i = 0; i < node->getChildCount(); ++i)
    if (CError* err = registerState(node->getChild(i)))
      return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CStateSwitch::parseCondition(const CString& text, CCond& cond) {
  CStringArray pieces;
  splitSkippingEmpty(text, '=', pieces);
  CString values;
  if (pieces.count() == 2) {
    cond.source = pieces[0]->trim();
    values = pieces[1]->trim();
  } else if (pieces.count() == 1) {
    if (defaultBridge.isEmpty())
      return ORV_ERROR(nullptr, getFullName(),
                       "@orvstr_CStateSwitch_buildExpression_NoDefBridge Default bridge name is not set.");
    cond.source = defaultBridge;
    values = pieces[0]->trim();
  } else {
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CStateSwitch_buildExpression_BadSyntax Invalid 'if' attribute syntax.");
  }
  if (cond.source.length() > 0 && cond.source[cond.source.length() - 1] == '!') {
    cond.negate = true;
    cond.source = cond.source.mid(0, cond.source.length() - 1).trim();
  }
  const int32_t open = cond.source.find(CString("["));
  const int32_t close = open >= 0 ? cond.source.find(CString("]"), open + 1) : -1;
  if (open >= 0 && close > open) {
    cond.index = cond.source.mid(open + 1, close - open - 1).toInt(0);
    cond.source = cond.source.mid(0, open).trim();
  }
  if (values.length() > 0 && values[0] == '!') {
    cond.negate = true;
    values = values.mid(1).trim();
  }
  CStringArray items;
  splitAtBlanks(values, items);
  if (items.count() == 0)
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CStateSwitch_buildExpression_ValuesEmpty Value list cannot be empty: '%1'", text);
  for (int32_t i = 0; i < items.count(); ++i) {
    const CString& item = *items[i];
    if (item[0] == '!')
      return ORV_ERROR(nullptr, getFullName(),
                       "@orvstr_CStateSwitch_buildExpression_NotNotAllowed The '!' sign is only allowed before the list "
                       "of values: '%1'",
                       values);
    bool ok = false;
    const int32_t v = item.toInt(0, &ok);
    if (!ok)
      return ORV_ERROR(nullptr, getFullName(), "@orvstr_CStateSwitch_buildExpression_InvalidValue Invalid integer value '%1'",
                       item);
    cond.values.add(v);
  }
  if (CError* err = addBridgeListener(cond.source))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CStateSwitch::buildExpression(const CString& text, CStateData& state) {
  CStringArray groups;
  splitSkippingEmpty(text, '|', groups);
  if (groups.count() == 0)
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CStateSwitch_buildExpression_CondGroupsEmpty Condition group list cannot be empty: '%1'",
                     text);
  for (int32_t g = 0; g < groups.count(); ++g) {
    CCondGroup& group = state.expression.add(CCondGroup());
    CStringArray conds;
    splitSkippingEmpty(*groups[g], '&', conds);
    if (conds.count() == 0)
      return ORV_ERROR(nullptr, getFullName(),
                       "@orvstr_CStateSwitch_buildExpression_CondsEmpty Condition list cannot be empty: '%1'", *groups[g]);
    for (int32_t c = 0; c < conds.count(); ++c) {
      CCond& cond = group.conds.add(CCond());
      if (CError* err = parseCondition(*conds[c], cond))
        return ORV_ERROR(err, getFullName());
    }
  }
  return nullptr;
}

CError* CStateSwitch::addBridgeListener(const CString& source) {
  if (params.find(source) != nullptr)
    return nullptr;
  CParamBridge* bridge = nullptr;
  if (CError* err = findObjectChecked(bridge, source))
    return ORV_ERROR(err, getFullName());
  CAttrMap attrs;
  attrs.setFromString(CString("bridge"), bridge->getFullName());
  attrs.setFromString(CString("element"), CString("{*/^ element}"));
  attrs.setFromString(CString("group-selector"), getAttrString("group-selector"));
  CObject* made = nullptr;
  if (CError* err = createChild(made, CString("ui:ui-param"), CString("ui-param-dynamic"), false, &attrs, nullptr))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

// --- interface parameters

CUIParam* CStateSwitch::findParam(const CString& source) const noexcept {
  auto* node = params.find(source);
  return node != nullptr ? node->value : nullptr;
}

void CStateSwitch::uiParamRegistered(CUIParam* param) {
  CParamBridge* bridge = param->getBridge();
  params[bridge != nullptr ? bridge->getFullName() : CString(kSimpleValue)] = param;
}

void CStateSwitch::uiParamUnregistered(CUIParam* param) noexcept {
  // One entry at a time: erasing rebalances the tree.
  for (;;) {
    decltype(params)::CNode* hit = nullptr;
    for (auto& n : params)
      if (n.value == param) {
        hit = &n;
        break;
      }
    if (hit == nullptr)
      return;
    params.erase(hit);
  }
}

void CStateSwitch::uiParamActivated(CUIParam*) {}

void CStateSwitch::uiParamDeactivated(CUIParam*) {}

CError* CStateSwitch::uiParamValuesChanged(CUIParam*, int32_t, int32_t) {
  if (CError* err = updateStates(false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

// --- evaluation and application

bool CStateSwitch::fails(const CCond& cond) {
  CUIParam* param = findParam(cond.source);
  if (param == nullptr) {
    CString line("No UIParam for ", cond.source);
    if (!getFullName().isEmpty())
      line += CString(" // ", getFullName());
    log(line);
    return false;
  }
  const int32_t v = CAttrValue::roundToInt(param->getPlainValue(cond.index)[0]);
  bool found = false;
  for (int32_t value : cond.values)
    found = found || value == v;
  return found == cond.negate;
}

bool CStateSwitch::evaluateExpression(const CArray<CCondGroup, 8>& expression) {
  for (const CCondGroup& group : expression) {
    bool holds = true;
    for (const CCond& cond : group.conds) {
      if (fails(cond)) {
        holds = false;
        break;
      }
    }
    if (holds)
      return true;
  }
  return false;
}

CError* CStateSwitch::updateStates(bool force) {
  if (!force && getState() < 3)
    return nullptr;
  CArray<CStateData*> holding;
  for (int32_t i = 0; i < states.count(); ++i)
    if (evaluateExpression(states[i]->expression))
      holding.add(states[i]);
  if (holding.count() == 0) {
    if (CError* err = applyStateData(defaultState))
      return ORV_ERROR(err, getFullName());
    return nullptr;
  }
  for (CStateData* state : holding)
    if (CError* err = applyStateData(*state))
      return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CStateSwitch::applyStateData(const CStateData& state) {
  if (!state.tag.isEmpty())
    if (CError* err = switchTag(state.tag))
      return ORV_ERROR(err, getFullName());
  for (const auto& entry : state.attributes) {
    CStringArray paths;
    splitAtBlanks(entry.key, paths);
    for (int32_t i = 0; i < paths.count(); ++i) {
      CObject* object = nullptr;
      if (CError* err = findObjectChecked(object, *paths[i]))
        return ORV_ERROR(err, getFullName());
      if (CError* err = object->applyAttributes(entry.value, true))
        return ORV_ERROR(err, getFullName());
    }
  }
  return nullptr;
}

CError* CStateSwitch::switchTag(const CString& tag) {
  if (tag == currentTag)
    return nullptr;
  for (int32_t i = 0; i < targets.count(); ++i) {
    CTarget<CObject*>* target = targets[i];
    CObject* old = target->get();
    // Skipped, as the reference has logged the missing object.
    if (old == nullptr)
      continue;
    CObject* parent = old->getParent();
    bool enclosing = parent == nullptr;
    for (const CObject* o = this; o != nullptr && !enclosing; o = o->getParent())
      enclosing = o == old;
    if (enclosing)
      return ORV_ERROR(nullptr, getFullName(),
                       "@orvstr_CStateSwitch_switchTag_InvalidTarget A state tag cannot re-create the switch or an "
                       "object that holds it: %1",
                       old->getFullName());
    const CString name = old->getShortName();
    old->destroy();
    CObject* made = nullptr;
    if (CError* err = parent->createChild(made, tag, name, true, nullptr, nullptr))
      return ORV_ERROR(err, getFullName());
    target->init(this, made->getFullName(), emptyString, nullptr, emptyString);
    target->isRequired = true;
  }
  currentTag = tag;
  return nullptr;
}

} // namespace orv
