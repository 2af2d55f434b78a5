#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/CString.h"
#include "Core/CTarget.h"
#include "UI/CUIParamUpdateHandler.h"
#include "UI/CValueList.h"

namespace orv {

class CAttrMap;
class CAttrValue;
class CAudioInterfaceClient;
class CClassInfo;
class CError;
class CParamGroupSelector;
class CUIParam;

// "ui:value-list": a value list built from what the audio side reports.
// "mode" picks the source: group names, the current group, the internal,
// input or output channels, routing labels, the states of an enumerated
// parameter, evenly spaced values of a range, or a parameter's elements.
//
// The list reads interface parameters that it creates as its own children
// in init (one per slot, named after the slot) and the interface client's
// counts. Until every required slot holds a parameter and every registered
// parameter is active the list is "not ready" and builds nothing. It
// rebuilds on value and readiness changes, on the client's count events, on
// "group-change" and on a new "value-count" or
// "routing-label-show-all-groups". Channels are labelled in decimal from 1.
// Main thread only.
class CValueListAudio : public CValueList, public CUIParamUpdateHandler {
public:
  enum Mode : int32_t {
    kManual = 0,
    kGroups = 1,
    kCurrentGroup = 2,
    kChannels = 3,
    kInputs = 4,
    kMinMax = 5,
    kOutputs = 6,
    kRoutingLabels = 7,
    kEnumValue = 8,
    kParamValues = 9,
  };
  enum RoutingLabelMode : int32_t {
    kFull = 0,
    kActiveChannels = 1,
    kActiveChannelNames = 2,
    kActiveInChannelLabels = 3,
    kActiveGroups = 4,
    kActiveGroupsWithChannels = 5,
    kActiveGroupPerChannel = 6,
  };
  enum Slot : int32_t {
    kSlotGrouping = 0,
    kSlotGroupNames = 1,
    kSlotInChannelNames = 2,
    kSlotInRouting = 3,
    kSlotMSPairs = 6,
    kSlotSidechain = 7,
    kSlotChannelMute = 8,
    kSlotValue = 9,
    kSlotGroupColor = 10,
  };
  // 2^23: the maximum of a parameter without a real range.
  static constexpr int32_t kUnboundedMax = 8388608;

  CValueListAudio() noexcept = default;
  ~CValueListAudio() override;

  static CObject* create();
  static void registerEvents(CClassInfo* info);

  [[nodiscard]] CError* init() override;
  void deinit() override;
  [[nodiscard]] CError* buildValues(CStringArray& out) override;

  void uiParamRegistered(CUIParam* param) override;
  void uiParamUnregistered(CUIParam* param) noexcept override;
  void uiParamActivated(CUIParam* param) override;
  void uiParamDeactivated(CUIParam* param) override;
  [[nodiscard]] CError* uiParamValuesChanged(CUIParam* param, int32_t elementOffset, int32_t elementCount) override;

  [[nodiscard]] virtual CError* attrRoutingLabelShowAllGroups(CAttrValue& value);
  [[nodiscard]] virtual CError* attrValueCount(CAttrValue& value);
  [[nodiscard]] virtual CError* onGroupChange(CAttrMap& data);

  // The mode texts; -1 for an unknown one.
  static int32_t parseMode(const CString& text) noexcept;
  static int32_t parseRoutingLabelMode(const CString& text) noexcept;
  // A printf format with exactly one f, e or g conversion (flags, width
  // and precision allowed; "%%" is plain text).
  static bool isDoubleFormat(const CString& format) noexcept;
  // The label of internal channel c: c + 1 in decimal.
  static CString channelLabel(int32_t c) { return CString::fromInt(c + 1); }

  int32_t getMode() const noexcept { return mode; }
  int32_t getRoutingLabelMode() const noexcept { return routingLabelMode; }
  int32_t getCurrentGroup() const noexcept { return currentGroup; }
  int32_t getValueCount() const noexcept { return valueCount; }
  bool isReady() const noexcept { return ready; }
  // The parameter registered under the slot, or null.
  CUIParam* getSlot(int32_t slot) const noexcept;

private:
  struct CSlotEntry {
    CUIParam* param = nullptr;
    bool active = false;
  };
  // The channels of one build of the routing labels.
  struct CRouting;

  static int32_t slotOfName(const CString& shortName) noexcept;
  bool isSlotLive(int32_t slot) const noexcept;
  // The text of element k of the slot's parameter ("" when there is none).
  CString slotText(int32_t slot, int32_t k) const;
  int32_t slotNumber(int32_t slot, int32_t k) const;
  int32_t slotCount(int32_t slot) const;
  int32_t slotNumberInGroup(int32_t slot, int32_t group) const;

  [[nodiscard]] CError* bindClient(const char* event);
  [[nodiscard]] CError* bindGroupSelector();
  [[nodiscard]] CError* makeParam(const char* name, const CString& bridgePath, bool withSelector);
  [[nodiscard]] CError* makeChildren();
  void readinessStep(CUIParam* param, bool active);

  void buildMinMax(CStringArray& out) const;
  void buildEnumStates(CStringArray& out) const;
  [[nodiscard]] CError* buildRoutingLabels(CStringArray& out);
  void readRouting(CRouting& routing) const;
  CString channelInputs(const CRouting& routing, int32_t c) const;
  CString routingLabel(const CRouting& routing, int32_t c, bool& multiple) const;
  [[nodiscard]] CError* addGroupItems(const CMap<int32_t, int32_t>& labelledByGroup, CStringArray& out);

  CMap<int32_t, CSlotEntry> slotParams;
  int32_t currentGroup = -1;
  CString format;
  int32_t formatStyle = -1;
  CTarget<CParamGroupSelector*> groupSelector;
  CTarget<CAudioInterfaceClient*> interfaceClient;
  bool ready = true;
  bool hideReserve = false;
  bool showAllGroups = false;
  int32_t mode = kManual;
  CArray<int32_t> requiredSlots;
  int32_t routingLabelMode = kFull;
  int32_t valueCount = 0;
  double minValue = 0.0;
  double maxValue = 0.0;
};

} // namespace orv
