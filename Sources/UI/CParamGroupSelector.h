#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Core/CTarget.h"
#include "UI/CUIParamUpdateHandler.h"
#include "UI/IParamGroupSource.h"

namespace orv {

class CAttrValue;
class CAudioInterfaceClient;
class CClassInfo;
class CError;
class CValueList;

// "ui:param-group-selector": the audio group that interface parameters,
// lists and panels work on. The group comes from the child interface
// parameter ".ui-param-group" (the audio side's group selection), else from
// "group-index"; a list of active groups ("active-groups-list", entries
// ending in ";" and the group number counted from 1) narrows the choice.
// Every change of the current group goes out as "group-change" ("index").
// Main thread only.
class CParamGroupSelector : public CObject, public CUIParamUpdateHandler, public IParamGroupSource {
public:
  CParamGroupSelector() noexcept = default;
  ~CParamGroupSelector() override;

  static CObject* create();
  static void registerEvents(CClassInfo* info);

  [[nodiscard]] CError* init() override;
  [[nodiscard]] CError* initChilds() override;

  [[nodiscard]] virtual CError* onGroupIndex(CAttrValue& value);
  [[nodiscard]] virtual CError* onUpdateGroupCount();
  [[nodiscard]] CError* uiParamSlotChanged(const CSlotChange& change) override;

  // The current zero-based group.
  int32_t getActiveGroup() override;
  // The distinct groups of the active-groups list, in list order; empty
  // without a list.
  void getActiveGroups(CArray<int32_t>& out);
  // With a group parameter the index is written into it, and its change
  // announces the group; otherwise it is announced now.
  [[nodiscard]] CError* setGroupIndex(int32_t index);
  // Sends "group-change" when the current group differs from the last one sent.
  [[nodiscard]] CError* announceGroup();

  // The group of a list entry: its number after the last ";" minus 1; 0
  // without ";"; -1 (ignored) for an empty or zero number.
  static int32_t groupOfEntry(const CString& text);
  // The text before the last ";".
  static CString titleOfEntry(const CString& text);

  int32_t getGroupIndex() const noexcept { return groupIndex; }
  int32_t getAnnouncedGroup() const noexcept { return announcedGroup; }

private:
  // The group parameter, when bound and the handler is active.
  CUIParam* groupParam();
  // The list, or null; an empty path is not looked up.
  CValueList* activeGroupsList();

  CTarget<CValueList*> activeGroupsTarget;
  CTarget<CAudioInterfaceClient*> clientTarget;
  int32_t announcedGroup = -1;
  int32_t groupIndex = 0;
  int32_t groupParamSlot = 0;
};

} // namespace orv
