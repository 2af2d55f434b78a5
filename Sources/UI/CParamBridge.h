#pragma once

#include <cstdint>

#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/CParamInterfaceParamListener.h"
#include "Core/CArray.h"
#include "Core/CObject.h"
#include "Core/COwnedPtr.h"
#include "Core/CString.h"
#include "Core/CTarget.h"
#include "UI/CElementRecord.h"

namespace orv {

class CAttrMap;
class CAttrValue;
class CAudioInterfaceClient;
class CAudioParamChange;
class CAudioParamConverter;
class CByteArray;
class CClassInfo;
class CError;
class CInputStream;

// "ui:param-bridge": the editor's copy of one audio parameter ("param") and
// its channel for edits. It listens to the parameter at the interface client
// ("interface-client"), caches the information and the values the audio side
// sends, converts between normalised, stored, display and text forms through
// the parameter's converters, and turns edits into undo entries and change
// messages. Every change it learns of, its own or the audio side's, goes out
// as "param-change" (group, element-offset, element-count, is-replacing).
//
// The undo id that changes go into has an owner: the bridge itself (opened
// by beginEdit or a reset) or the undo group that joined it. Only the owner
// ends or leaves it, and another group joining shares the held id, so two
// groups editing one bridge keep one entry.
//
// Main thread only. A bridge whose client does not resolve sends nothing.
class CParamBridge : public CObject, public CParamInterfaceParamListener {
public:
  static constexpr int32_t kWholeParam = 9999;

  CParamBridge() noexcept = default;
  ~CParamBridge() override;

  static CObject* create();
  static void registerEvents(CClassInfo* info);

  [[nodiscard]] CError* init() override;
  // Stops listening and drops an undo id of its own while the client is there.
  void deinit() override;

  // --- class-table handlers
  [[nodiscard]] virtual CError* onParamAttr(CAttrValue& value);
  [[nodiscard]] virtual CError* onReset(CAttrMap& data);
  // --- the client's listener calls
  [[nodiscard]] CError* onParamInfo(CInputStream& in) override;
  void onParamValue(const CAudioParamChange& change) override;

  // --- conversions of slot s; 0 (or "") without information
  double normToValue(int32_t s, double x) const;
  // The slot's converter steps in whole stored units; false without information.
  bool isDiscrete(int32_t s) const noexcept;
  double valueToNorm(int32_t s, double v) const;
  double normToDisplay(int32_t s, double x) const;
  // The display value is clamped to the slot's range first.
  double displayToNorm(int32_t s, double d) const;
  // style: the converter's format style (below 0 taken as 0).
  void formatNormValue(CString& out, int32_t s, int32_t style, double x) const;
  void formatValue(CString& out, int32_t s, int32_t style, double v) const;
  double parseText(int32_t s, const CString& text, bool* ok = nullptr) const;

  // --- the cache; a single-group parameter reads group 0
  int32_t getElementCount(int32_t g) const noexcept;
  int32_t getGroupCount() const noexcept;
  void getElementValue(int32_t g, int32_t e, CElementRecord& out) const;
  void getNormValues(int32_t g, int32_t e, CElementRecord& out) const;
  void getValueText(int32_t g, int32_t e, int32_t s, CString& out, int32_t style) const;
  // The bytes of the raw item that slot s names; empty otherwise.
  void getRawValue(int32_t g, int32_t e, int32_t s, CByteArray& out) const;
  // 0 and 0.5 without information.
  double getDefValue(int32_t e, int32_t s) const;
  double getDefNormValue(int32_t e, int32_t s) const;

  // --- editing
  // groups: the groups the caption names (null or empty: g alone).
  void beginEdit(int32_t g, int32_t flag, int32_t value, const CArray<int32_t>* groups, bool withoutUndo);
  void endEdit();
  // owner: the undo group joining (or leaving with -1); null stands for
  // the bridge itself.
  void setUndoId(int32_t id, const void* owner);
  void setNormValue(int32_t g, int32_t e, const CElementRecord& record);
  void setNormValues(int32_t g, int32_t e, int32_t count, const CElementRecord* records, bool replacing);
  void setValue(int32_t g, int32_t e, const CElementRecord& record);
  void setValueText(int32_t g, int32_t e, int32_t s, const CString& text);
  void setRawValue(int32_t g, int32_t e, int32_t s, const CByteArray& bytes);
  // g -1: every group.
  void resetValue(int32_t g, int32_t e, int32_t undoId, bool doCreateUndo, bool useFirstElement);
  void copyGroup(int32_t source, int32_t target, int32_t undoId);

  // --- state
  const CAudioParamInfo* getInfo() const noexcept { return info.get(); }
  bool hasInfo() const noexcept { return info != nullptr; }
  bool isSingleGroup() const noexcept { return info != nullptr && info->isSingleGroup; }
  const CAudioParamStorage& getStorage() const noexcept { return storage; }
  int32_t getListenerId() const noexcept { return listenerId; }
  int32_t getUndoId() const noexcept { return undoId; }
  const void* getUndoOwner() const noexcept { return undoOwner; }
  bool hasChanged() const noexcept { return changed; }
  // The client, or null (the reference logs the failure).
  CAudioInterfaceClient* getClient();
  // The client's name of group g.
  CString getGroupName(int32_t g);

private:
  int32_t mapGroup(int32_t g) const noexcept;
  // The element's stored values (storage, else defaults), elementSize of them.
  const double* findElement(int32_t g, int32_t e) const;
  const CAudioParamConverter* converterOf(int32_t s) const noexcept;
  CString buildCaption(const char* verb, int32_t g, const CArray<int32_t>* groups);
  // The common end of every setter: gap filling, clamping, "change-param",
  // local application and the poll.
  void sendChange(int32_t g, int32_t start, int32_t count, const double* values, bool replacing);
  void dropOwnUndoId(CAudioInterfaceClient& client);

  int32_t listenerId = -1;
  bool changed = false;
  COwnedPtr<CAudioParamInfo> info;
  CAudioParamStorage storage;
  int32_t undoId = -1;
  const void* undoOwner = nullptr;
  CTarget<CAudioInterfaceClient*> clientTarget;
  bool initialised = false;
};

} // namespace orv
