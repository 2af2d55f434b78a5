#include "UI/CValueListAudio.h"

#include <cmath>
#include <algorithm>
#include <cstdio>

#include "Audio/CAudioInterfaceClient.h"
#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CUTF8String.h"
#include "Platform/CThreadRole.h"
#include "UI/CDynListObject.h"
#include "UI/CParamBridge.h"
#include "UI/CParamGroupSelector.h"
#include "UI/CUIParam.h"

namespace orv {

namespace {

constexpr char kUpdateValues[] = "update-values";
constexpr char kGroupChange[] = "group-change";
constexpr char kUnknown[] = "?";

struct CNamed {
  const char* text;
  int32_t value;
};

constexpr CNamed kModes[] = {
    {"manual", CValueListAudio::kManual},
    {"audio-groups", CValueListAudio::kGroups},
    {"audio-curgroup", CValueListAudio::kCurrentGroup},
    {"audio-channels", CValueListAudio::kChannels},
    {"audio-ins", CValueListAudio::kInputs},
    {"audio-min-max", CValueListAudio::kMinMax},
    {"audio-outs", CValueListAudio::kOutputs},
    {"audio-routing-labels", CValueListAudio::kRoutingLabels},
    {"audio-enum-value", CValueListAudio::kEnumValue},
    {"audio-param-values", CValueListAudio::kParamValues},
};

constexpr CNamed kRoutingLabelModes[] = {
    {"full", CValueListAudio::kFull},
    {"active-channels", CValueListAudio::kActiveChannels},
    {"active-channel-names", CValueListAudio::kActiveChannelNames},
    {"active-in-channel-labels", CValueListAudio::kActiveInChannelLabels},
    {"active-groups", CValueListAudio::kActiveGroups},
    {"active-groups-with-channels", CValueListAudio::kActiveGroupsWithChannels},
    {"active-group-per-channel", CValueListAudio::kActiveGroupPerChannel},
};

constexpr CNamed kSlotNames[] = {
    {"ui-param-grouping", CValueListAudio::kSlotGrouping},
    {"ui-param-group-names", CValueListAudio::kSlotGroupNames},
    {"ui-param-in-channel-names", CValueListAudio::kSlotInChannelNames},
    {"ui-param-in-routing", CValueListAudio::kSlotInRouting},
    {"ui-param-ms-pairs", CValueListAudio::kSlotMSPairs},
    {"ui-param-sidechain", CValueListAudio::kSlotSidechain},
    {"ui-param-channel-mute", CValueListAudio::kSlotChannelMute},
    {"ui-param-value", CValueListAudio::kSlotValue},
    {"ui-param-group-color", CValueListAudio::kSlotGroupColor},
};

template <size_t N>
int32_t lookUp(const CNamed (&table)[N], const CString& text) noexcept {
  for (const CNamed& row : table)
    if (text == row.text)
      return row.value;
  return -1;
}

// Half away from zero, clamped to int32 (NaN gives 0).
int32_t roundToInt(double x) noexcept {
  if (!(x == x))
    return 0;
  const double r = x < 0 ? -std::floor(0.5 - x) : std::floor(x + 0.5);
  if (r >= 2147483647.0)
    return INT32_MAX;
  if (r <= -2147483648.0)
    return INT32_MIN;
  return int32_t(r);
}

CString joined(const CStringArray& names, const CArray<int32_t>& inputs, const char* glue) {
  CString out;
  for (int32_t k = 0; k < inputs.count(); ++k) {
    if (k > 0)
      out += glue;
    const int32_t j = inputs[k];
    out += j >= 0 && j < names.count() ? *names[j] : CString(kUnknown);
  }
  return out;
}

} // namespace

struct CValueListAudio::CRouting {
  CStringArray names;
  // Per internal channel: the inputs that feed it, in input order.
  CMap<int32_t, CArray<int32_t>> inputs;
  // Per internal channel: 1 mid, 2 side, with the partner channel.
  CMap<int32_t, int32_t> pairRole;
  CMap<int32_t, int32_t> partner;
  CMap<int32_t, int32_t> keyedBy;
  CMap<int32_t, bool> muted;
  int32_t channelCount = 0;

  bool holds(int32_t c) const { return inputs.find(c) != nullptr; }
  bool isMuted(int32_t c) const { return muted.find(c) != nullptr; }
};

CValueListAudio::~CValueListAudio() = default;

CObject* CValueListAudio::create() { return new CValueListAudio(); }

void CValueListAudio::registerEvents(CClassInfo* info) {
  CValueList::registerEvents(info);
  ORV_BIND_ATTR(info, "routing-label-show-all-groups", CValueListAudio, attrRoutingLabelShowAllGroups);
  ORV_BIND_ATTR(info, "value-count", CValueListAudio, attrValueCount);
  ORV_BIND_EVENT_DATA(info, kGroupChange, CValueListAudio, onGroupChange);
}

int32_t CValueListAudio::parseMode(const CString& text) noexcept { return lookUp(kModes, text); }

int32_t CValueListAudio::parseRoutingLabelMode(const CString& text) noexcept {
  return lookUp(kRoutingLabelModes, text);
}

int32_t CValueListAudio::slotOfName(const CString& shortName) noexcept { return lookUp(kSlotNames, shortName); }

bool CValueListAudio::isDoubleFormat(const CString& text) noexcept {
  int32_t conversions = 0;
  const int32_t n = text.length();
  for (int32_t i = 0; i < n; ++i) {
    if (text[i] != '%')
      continue;
    if (++i < n && text[i] == '%')
      continue;
    while (i < n && (text[i] == '-' || text[i] == '+' || text[i] == ' ' || text[i] == '#' || text[i] == '0'))
      ++i;
    int32_t digits = 0;
    while (i < n && text[i] >= '0' && text[i] <= '9' && ++digits <= 3)
      ++i;
    if (i < n && text[i] == '.') {
      ++i;
      digits = 0;
      while (i < n && text[i] >= '0' && text[i] <= '9' && ++digits <= 2)
        ++i;
    }
    if (i >= n)
      return false;
    const uint32_t c = text[i];
    if (c != 'f' && c != 'F' && c != 'e' && c != 'E' && c != 'g' && c != 'G')
      return false;
    ++conversions;
  }
  return conversions == 1;
}

// --- set-up

CError* CValueListAudio::bindClient(const char* event) {
  interfaceClient.init(this, CString("ui.interface-client"), emptyString, nullptr, emptyString);
  interfaceClient.isRequired = true;
  if (interfaceClient.get() == nullptr)
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CValueListAudio_updateValues_NoInterfaceClient Unable to locate interface client.");
  interfaceClient.listenEvent(CString(event), CString(kUpdateValues));
  return nullptr;
}

CError* CValueListAudio::bindGroupSelector() {
  groupSelector.init(this, emptyString, emptyString, nullptr, CString("group-selector"));
  groupSelector.isRequired = true;
  groupSelector.listenEvent(CString(kGroupChange), CString(kGroupChange));
  CParamGroupSelector* selector = groupSelector.get();
  currentGroup = selector != nullptr ? selector->getActiveGroup() : -1;
  return nullptr;
}

CError* CValueListAudio::makeParam(const char* name, const CString& bridgePath, bool withSelector) {
  CString tag = getAttrString("ui-param-tag");
  if (tag.isEmpty())
    tag = "ui:ui-param";
  CAttrMap attrs;
  attrs.setFromString(CString("bridge"), bridgePath);
  if (withSelector && !getAttrString("group-selector").isEmpty())
    attrs.setFromString(CString("group-selector"), getAttrString("group-selector"));
  CObject* made = nullptr;
  if (CError* err = createChild(made, tag, CString(name), false, &attrs, nullptr))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CValueListAudio::makeChildren() {
  const CString& bridge = getAttrString("bridge");
  switch (mode) {
  case kGroups:
  case kCurrentGroup:
    return makeParam("ui-param-group-names", CString("ui.group-names-bridge"), false);
  case kInputs:
    return makeParam("ui-param-in-channel-names", CString("ui.in-channel-names-bridge"), false);
  case kMinMax:
  case kEnumValue:
  case kParamValues:
    return bridge.isEmpty() ? nullptr : makeParam("ui-param-value", bridge, true);
  case kRoutingLabels: {
    static const CNamed kBase[] = {{"ui-param-in-channel-names", 0},
                                   {"ui-param-group-names", 0},
                                   {"ui-param-grouping", 0},
                                   {"ui-param-in-routing", 0}};
    static const char* const kBasePaths[] = {"ui.in-channel-names-bridge", "ui.group-names-bridge",
                                             "ui.grouping-bridge", "ui.in-routing-bridge"};
    for (size_t k = 0; k < 4; ++k)
      if (CError* err = makeParam(kBase[k].text, CString(kBasePaths[k]), false))
        return err;
    static const char* const kOptional[][2] = {{"ui-param-ms-pairs", "ui.ms-pairs-bridge"},
                                               {"ui-param-sidechain", "ui.sidechain-bridge"},
                                               {"ui-param-channel-mute", "ui.sidechain-mute-bridge"}};
    for (const auto& row : kOptional)
      if (findObject(CString(row[1])) != nullptr)
        if (CError* err = makeParam(row[0], CString(row[1]), false))
          return err;
    return nullptr;
  }
  default:
    return nullptr;
  }
}

CError* CValueListAudio::init() {
  ORV_ASSERT_MAIN_THREAD();
  if (CError* err = CValueList::init())
    return ORV_ERROR(err, getFullName());
  const CString& modeText = getAttrString("mode");
  mode = parseMode(modeText);
  if (mode < 0)
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CValueListAudio_init_InvalidMode Invalid value list mode specified: %1", modeText);
  hideReserve = getAttrBool("is-hide-reserve");
  CError* err = nullptr;
  switch (mode) {
  case kCurrentGroup:
    requiredSlots.add(kSlotGroupNames);
    err = bindGroupSelector();
    break;
  case kMinMax: {
    format = getAttrString("format");
    maxValue = getAttrDouble("max-value");
    minValue = getAttrDouble("min-value");
    const CString& id = getAttrString("format-id");
    formatStyle = id == "knob-circle" ? 1 : id == "automation-string" || id == "normal" ? 2 : -1;
    // The format reaches printf: one double conversion, nothing else.
    if (!format.isEmpty() && !isDoubleFormat(format))
      return ORV_ERROR(nullptr, getFullName(),
                       "@orvstr_CValueListAudio_init_InvalidFormat Invalid number format specified: %1", format);
    break;
  }
  case kEnumValue:
  case kParamValues:
    requiredSlots.add(kSlotValue);
    break;
  case kGroups:
    requiredSlots.add(kSlotGroupNames);
    err = bindClient("update-group-count");
    break;
  case kChannels:
    err = bindClient("update-internal-channel-count");
    break;
  case kInputs:
  case kOutputs:
    err = bindClient("update-io-channel-counts");
    break;
  case kRoutingLabels: {
    requiredSlots.add(kSlotInRouting);
    requiredSlots.add(kSlotGroupNames);
    requiredSlots.add(kSlotInChannelNames);
    requiredSlots.add(kSlotGrouping);
    const CString& labelText = getAttrString("routing-label-mode");
    routingLabelMode = parseRoutingLabelMode(labelText);
    if (routingLabelMode < 0)
      return ORV_ERROR(nullptr, getFullName(),
                       "@orvstr_CValueListAudio_init_InvalidRoutingLabelMode Invalid routing label mode specified: %1",
                       labelText);
    if (routingLabelMode != kActiveGroups && routingLabelMode != kActiveGroupsWithChannels)
      err = bindGroupSelector();
    if (err == nullptr)
      err = bindClient("update-io-channel-counts");
    break;
  }
  default:
    break;
  }
  if (err != nullptr)
    return ORV_ERROR(err, getFullName());
  if (CError* made = makeChildren())
    return ORV_ERROR(made, getFullName());
  return nullptr;
}

void CValueListAudio::deinit() {
  slotParams.clear();
  CValueList::deinit();
}

// --- handlers

CError* CValueListAudio::attrRoutingLabelShowAllGroups(CAttrValue& value) {
  bool show = false;
  if (!value.getBool(show))
    show = false;
  if (show == showAllGroups)
    return nullptr;
  showAllGroups = show;
  if (getState() < 3)
    return nullptr;
  if (CError* err = updateValues())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CValueListAudio::attrValueCount(CAttrValue& value) {
  int32_t count = 0;
  if (!value.getInt(count))
    count = 0;
  if (count == valueCount)
    return nullptr;
  valueCount = count;
  if (getState() < 3)
    return nullptr;
  if (CError* err = updateValues())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CValueListAudio::onGroupChange(CAttrMap& data) {
  int32_t group = -1;
  CAttrValue* index = data.findValue("index");
  if (index == nullptr || !index->getInt(group))
    group = -1;
  if (group == currentGroup)
    return nullptr;
  currentGroup = group;
  if (CError* err = updateValues())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

// --- interface parameters

CUIParam* CValueListAudio::getSlot(int32_t slot) const noexcept {
  auto* node = slotParams.find(slot);
  return node != nullptr ? node->value.param : nullptr;
}

void CValueListAudio::uiParamRegistered(CUIParam* param) {
  const int32_t slot = slotOfName(param->getShortName());
  if (slot < 0)
    return;
  CSlotEntry& entry = slotParams[slot];
  entry.param = param;
  entry.active = param->updateActive();
}

void CValueListAudio::uiParamUnregistered(CUIParam* param) noexcept {
  // One entry at a time: erasing rebalances the tree.
  for (;;) {
    decltype(slotParams)::CNode* hit = nullptr;
    for (auto& n : slotParams)
      if (n.value.param == param) {
        hit = &n;
        break;
      }
    if (hit == nullptr)
      return;
    slotParams.erase(hit);
  }
}

void CValueListAudio::readinessStep(CUIParam* param, bool active) {
  for (int32_t slot : requiredSlots) {
    if (getSlot(slot) == nullptr) {
      ready = false;
      return;
    }
  }
  bool before = true;
  for (auto& node : slotParams)
    before = before && node.value.active;
  for (auto& node : slotParams)
    if (node.value.param == param)
      node.value.active = active;
  bool after = true;
  for (auto& node : slotParams)
    after = after && node.value.active;
  ready = after;
  if (ready != before)
    logAndRelease(updateValues());
}

void CValueListAudio::uiParamActivated(CUIParam* param) { readinessStep(param, true); }

void CValueListAudio::uiParamDeactivated(CUIParam* param) { readinessStep(param, false); }

CError* CValueListAudio::uiParamValuesChanged(CUIParam*, int32_t, int32_t) {
  if (getState() < 3)
    return nullptr;
  if (CError* err = updateValues())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

bool CValueListAudio::isSlotLive(int32_t slot) const noexcept {
  auto* node = slotParams.find(slot);
  return node != nullptr && node->value.param != nullptr && node->value.active;
}

CString CValueListAudio::slotText(int32_t slot, int32_t k) const {
  CString out;
  if (CUIParam* param = getSlot(slot))
    param->getValueText(k, out);
  return out;
}

int32_t CValueListAudio::slotNumber(int32_t slot, int32_t k) const {
  CUIParam* param = getSlot(slot);
  return param != nullptr ? roundToInt(param->getPlainValue(k)[0]) : 0;
}

int32_t CValueListAudio::slotNumberInGroup(int32_t slot, int32_t group) const {
  CUIParam* param = getSlot(slot);
  return param != nullptr ? roundToInt(param->getPlainValue(0, group)[0]) : 0;
}

int32_t CValueListAudio::slotCount(int32_t slot) const {
  CUIParam* param = getSlot(slot);
  return param != nullptr ? param->getElementCount() : 0;
}

// --- building

CError* CValueListAudio::buildValues(CStringArray& out) {
  if (!ready) {
    out.clear();
    return nullptr;
  }
  CAudioInterfaceClient* client = interfaceClient.get();
  auto orUnknown = [](CString text) { return text.isEmpty() ? CString(kUnknown) : text; };
  switch (mode) {
  case kManual:
    return CValueList::buildValues(out);
  case kGroups:
    for (int32_t g = 0; client != nullptr && g < client->getGroupCount(); ++g)
      out.add(orUnknown(slotText(kSlotGroupNames, g)));
    return nullptr;
  case kCurrentGroup:
    out.add(currentGroup < 0 ? CString(kUnknown) : orUnknown(slotText(kSlotGroupNames, currentGroup)));
    return nullptr;
  case kChannels:
    for (int32_t c = 0; client != nullptr && c < client->getInternalChannelCount(); ++c)
      out.add(channelLabel(c));
    return nullptr;
  case kInputs: {
    const int32_t inputs = client != nullptr ? client->getInChannelCount() : 0;
    const int32_t firstSide = inputs - (client != nullptr ? client->getSidechainChannelCount() : 0);
    for (int32_t j = 0; j < inputs; ++j) {
      const CString text = orUnknown(slotText(kSlotInChannelNames, j));
      out.add(j >= firstSide ? CString("(", text) + ")" : text);
    }
    return nullptr;
  }
  case kMinMax:
    buildMinMax(out);
    return nullptr;
  case kOutputs:
    for (int32_t i = 1; client != nullptr && i <= client->getOutChannelCount(); ++i)
      out.add(CString("OUT", CString::fromInt(i)));
    return nullptr;
  case kRoutingLabels:
    if (CError* err = buildRoutingLabels(out))
      return ORV_ERROR(err, getFullName());
    return nullptr;
  case kEnumValue:
    buildEnumStates(out);
    return nullptr;
  case kParamValues:
    if (CUIParam* param = getSlot(kSlotValue)) {
      const int32_t count = param->getElementCount();
      for (int32_t k = 0; k < count; ++k) {
        CString text;
        param->getValueText(k, text, 1);
        out.add(text);
      }
    }
    return nullptr;
  default:
    return nullptr;
  }
}

void CValueListAudio::buildMinMax(CStringArray& out) const {
  CUIParam* param = getSlot(kSlotValue);
  for (int32_t k = 0; k < valueCount; ++k) {
    const double p = valueCount == 1 ? 0.5 : double(k) / double(valueCount - 1);
    CString text;
    if (param != nullptr) {
      if (formatStyle == -1)
        param->getValueText(k, text);
      else if (CParamBridge* bridge = param->getBridge())
        bridge->formatNormValue(text, 0, formatStyle, p);
    } else if (!format.isEmpty()) {
      char buffer[64];
      std::snprintf(buffer, sizeof buffer, CUTF8String(format).data(), minValue + (maxValue - minValue) * p);
      text.setUTF8(buffer);
    }
    out.add(text);
  }
}

void CValueListAudio::buildEnumStates(CStringArray& out) const {
  CUIParam* param = getSlot(kSlotValue);
  if (param == nullptr)
    return;
  const bool indexMode = getAttrBool("is-enum-index-mode");
  const int32_t first = indexMode ? getAttrInt("enum-min-index") : roundToInt(param->getMinValue(0));
  const int32_t last = indexMode ? getAttrInt("enum-max-index") : roundToInt(param->getMaxValue(0));
  if (last == kUnboundedMax || last <= first)
    return;
  CParamBridge* bridge = param->getBridge();
  bool reserveSeen = false;
  for (int64_t i = first; i <= last; ++i) {
    const int32_t state = int32_t(i);
    if (indexMode) {
      out.add(slotText(kSlotValue, state));
      continue;
    }
    if (reserveSeen && state == 0 && addEmptyValue)
      continue;
    CString text;
    if (reserveSeen) {
      text = CString::fromInt(state);
      if (!separator.isEmpty() && addEmptyValue)
        text += separator + CString::fromInt(state);
    } else if (bridge != nullptr) {
      bridge->formatValue(text, 0, 0, double(state));
    } else {
      text = CString::fromInt(state);
    }
    if (text == "Reserve") {
      if (state == first && !reserveSeen) {
        reserveSeen = true;
        --i;
        continue;
      }
      if (hideReserve)
        return;
    }
    out.add(text);
  }
}

// --- routing labels

void CValueListAudio::readRouting(CRouting& r) const {
  CAudioInterfaceClient* client = const_cast<CTarget<CAudioInterfaceClient*>&>(interfaceClient).get();
  if (isSlotLive(kSlotChannelMute)) {
    const int32_t n = slotCount(kSlotChannelMute);
    CUIParam* mute = getSlot(kSlotChannelMute);
    for (int32_t c = 0; c < n; ++c)
      if (mute->getPlainValue(c)[0] >= 0.5)
        r.muted[c] = true;
  }
  const int32_t inputs = client != nullptr ? client->getInChannelCount() : 0;
  for (int32_t j = 0; j < inputs; ++j) {
    const CString name = slotText(kSlotInChannelNames, j);
    r.names.add(name.isEmpty() ? CString(kUnknown) : name);
  }
  const int32_t routed = std::min(slotCount(kSlotInRouting), r.names.count());
  for (int32_t j = 0; j < routed; ++j) {
    const int32_t v = slotNumber(kSlotInRouting, j);
    if (v > 0)
      r.inputs[v - 1].add(j);
  }
  r.channelCount = slotCount(kSlotGrouping);
  if (isSlotLive(kSlotMSPairs)) {
    CMap<int32_t, CArray<int32_t>> pairs;
    const int32_t n = slotCount(kSlotMSPairs);
    for (int32_t c = 0; c < n; ++c) {
      const int32_t v = slotNumber(kSlotMSPairs, c);
      if (v > 0 && r.holds(c))
        pairs[v - 1].add(c);
    }
    for (auto& pair : pairs) {
      if (pair.value.count() != 2)
        continue;
      r.pairRole[pair.value[0]] = 1;
      r.pairRole[pair.value[1]] = 2;
      r.partner[pair.value[0]] = pair.value[1];
      r.partner[pair.value[1]] = pair.value[0];
    }
  }
  if (isSlotLive(kSlotSidechain)) {
    const int32_t n = slotCount(kSlotSidechain);
    for (int32_t c = 0; c < n; ++c) {
      const int32_t v = slotNumber(kSlotSidechain, c);
      if (v >= 0 && v != c && r.holds(c))
        r.keyedBy[c] = v;
    }
  }
}

CString CValueListAudio::channelInputs(const CRouting& r, int32_t c) const {
  auto* node = r.inputs.find(c);
  return node != nullptr ? joined(r.names, node->value, "+") : CString();
}

CString CValueListAudio::routingLabel(const CRouting& r, int32_t c, bool& multiple) const {
  multiple = false;
  if (auto* role = r.pairRole.find(c)) {
    const int32_t other = r.partner.find(c)->value;
    const int32_t mid = role->value == 1 ? c : other;
    const int32_t side = role->value == 1 ? other : c;
    return CString(role->value == 1 ? "m(" : "s(") + channelInputs(r, mid) + " & " + channelInputs(r, side) + ")";
  }
  auto* node = r.inputs.find(c);
  multiple = node != nullptr && node->value.count() >= 2;
  return channelInputs(r, c);
}

CError* CValueListAudio::buildRoutingLabels(CStringArray& out) {
  CRouting r;
  readRouting(r);
  const int32_t labelMode = routingLabelMode;
  if (labelMode == kActiveGroupPerChannel) {
    for (int32_t c = 0; c < r.channelCount; ++c) {
      const int32_t g = slotNumber(kSlotGrouping, c);
      const bool shown = !r.isMuted(c) && (g == currentGroup || showAllGroups) && r.holds(c);
      out.add(shown ? CString::fromInt(g) : CString("-1"));
    }
    return nullptr;
  }
  const bool groupModes = labelMode == kActiveGroups || labelMode == kActiveGroupsWithChannels;
  CMap<int32_t, int32_t> labelledByGroup;
  for (int32_t c = 0; c < r.channelCount; ++c) {
    if (r.isMuted(c))
      continue;
    const int32_t g = slotNumber(kSlotGrouping, c);
    if (groupModes)
      labelledByGroup.findOrInsert(g);
    else if (g != currentGroup && !showAllGroups)
      continue;
    bool multiple = false;
    CString label = routingLabel(r, c, multiple);
    if (labelMode == kActiveChannelNames || labelMode == kActiveInChannelLabels) {
      if (auto* node = r.inputs.find(c)) {
        label = CString();
        CString name = *r.names[node->value[0]];
        if (labelMode == kActiveInChannelLabels)
          name += CString(";", channelLabel(c));
        out.add(name);
      }
    }
    if (label.isEmpty())
      continue;
    if (labelMode == kActiveChannels) {
      out.add(channelLabel(c));
    } else if (labelMode == kActiveGroupsWithChannels) {
      ++labelledByGroup[g];
    } else if (labelMode == kFull) {
      CString item = multiple ? CString("(", label) + ")" : label;
      if (auto* key = r.keyedBy.find(c))
        if (r.holds(key->value))
          item += CString("/", channelInputs(r, key->value));
      item += CString("[SUP]", channelLabel(c)) + "[/SUP]";
      out.add(item);
    }
  }
  if (groupModes)
    if (CError* err = addGroupItems(labelledByGroup, out))
      return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CValueListAudio::addGroupItems(const CMap<int32_t, int32_t>& labelledByGroup, CStringArray& out) {
  if (getAttrBool("routing-label-disable-current") && groupSelector.get() == nullptr)
    if (CError* err = bindGroupSelector())
      return ORV_ERROR(err, getFullName());
  CStringArray swatches;
  if (isSlotLive(kSlotGroupColor)) {
    CDynListObject* list = nullptr;
    if (CError* err = findObjectByAttr(list, CString("group-color-swatch"), true))
      return ORV_ERROR(err, getFullName());
    list->clearListCache(0);
    list->getListItems(0, swatches);
  }
  for (const auto& node : labelledByGroup) {
    const int32_t g = node.key;
    if (routingLabelMode == kActiveGroupsWithChannels && node.value == 0)
      continue;
    CString text = slotText(kSlotGroupNames, g);
    if (text.isEmpty())
      text = kUnknown;
    if (swatches.count() > 0) {
      // An index outside the swatch list names no swatch.
      const int32_t index = slotNumberInGroup(kSlotGroupColor, g);
      if (index >= 0 && index < swatches.count())
        text = *swatches[index] + " " + text;
    }
    text += CString(";", CString::fromInt(g + 1));
    if (g == currentGroup)
      setTitleAvailability(text, CString(text), false);
    out.add(text);
  }
  return nullptr;
}

} // namespace orv
