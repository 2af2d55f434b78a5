#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "UI/CElementRecord.h"

namespace orv {

class CAttrMap;
class CAttrValue;
class CByteArray;
class CClassInfo;
class CError;
class CParamBridge;
class IParamGroupSource;
class CSharedAttribute;
class IUIParamOwner;

// "ui:ui-param": the handle through which a control reads and edits one
// value. Its parent must be a CUIParamUpdateHandler (an IUIParamOwner),
// which hears of every change. It binds to an audio parameter through a bridge ("bridge",
// "element", and a group: a number or the current group of "group-selector"),
// to a shared attribute ("shared-attribute"), or to a local value of its own
// ("is-simple-attr", optionally mapped onto "simple-min-value" to
// "simple-max-value").
//
// The edit protocol: beginEdit, any number of setters, endEdit; only the
// outermost pair counts. The begin waits for the first setter, so a gesture
// that changes nothing leaves no undo entry; the outermost end submits it
// and drops a begin that never opened.
//
// Element arguments are relative to the element base, and a negative group
// means the own group. Main thread only.
class CUIParam : public CObject {
public:
  CUIParam() noexcept = default;
  ~CUIParam() override;

  static CObject* create();
  static void registerEvents(CClassInfo* info);

  [[nodiscard]] CError* init() override;
  // Listens to the bridge, reports the first value, sends "ui-param-ready".
  [[nodiscard]] CError* initChilds() override;
  // Leaves its owner first, which then holds no pointer to it.
  void detach() override;

  // --- class-table handlers
  [[nodiscard]] virtual CError* onBridgeAttr(CAttrValue& value);
  [[nodiscard]] virtual CError* onElementAttr(CAttrValue& value);
  [[nodiscard]] virtual CError* onSharedValueAttr(CAttrValue& value);
  [[nodiscard]] virtual CError* onGroupChange(CAttrMap& data);
  [[nodiscard]] virtual CError* onParamChange(CAttrMap& data);

  // Recomputes the activity and tells the handler of a change.
  bool updateActive();

  // --- reading
  CElementRecord getNormValue(int32_t element = 0, int32_t group = -1);
  CElementRecord getPlainValue(int32_t element = 0, int32_t group = -1);
  CElementRecord getValue(int32_t element = 0, int32_t group = -1) { return getPlainValue(element, group); }
  void getValueText(int32_t element, CString& out, int32_t precision = 0, int32_t group = -1, int32_t slot = 0);
  void formatValue(int32_t element, CString& out, int32_t precision = 0, int32_t group = -1, int32_t slot = 0) {
    getValueText(element, out, precision, group, slot);
  }
  void getRawValue(int32_t element, int32_t slot, CByteArray& out);
  int32_t getElementCount(int32_t group = -1);
  int32_t getValueCount();
  // 1 in shared or simple mode, 0 without a bridge, else the bridge's.
  int32_t getGroupCount();
  double getMaxValue(int32_t slot = 0);
  double getMinValue(int32_t slot = 0);
  double getDefNormValue(int32_t element = 0, int32_t slot = 0) const;
  double getDefValue(int32_t element = 0, int32_t slot = 0) const;
  void getDefValueText(int32_t element, int32_t slot, int32_t precision, CString& out) const;
  double displayToNorm(int32_t slot, double display) const;
  double normToDisplay(int32_t slot, double normalized) const;
  // The stored value of normalised x in slot 0.
  double normToPlain(int32_t element, double x) const;

  // --- writing
  void beginEdit(int32_t flag = 0, int32_t value = -1, const CArray<int32_t>* groups = nullptr,
                 bool withoutUndo = false);
  void setNormValue(int32_t element, int32_t group, const CElementRecord& record);
  void setNormValues(int32_t element, int32_t count, const CElementRecord* records, bool replacing, int32_t group);
  void setPlainValue(int32_t element, int32_t group, const CElementRecord& record);
  void setValueText(int32_t element, const CString& text, int32_t slot = 0);
  void setRawValue(int32_t element, int32_t slot, const CByteArray& bytes);
  // keepOpen: the undo group submits instead.
  void endEdit(bool keepOpen = false);
  void resetToDefault(int32_t element, bool doCreateUndo, bool useFirstElement, int32_t group, int32_t undoId);
  void copyFromGroup(int32_t source);
  void copyToGroup(int32_t target);

  // --- local values
  [[nodiscard]] CError* setLocalValue(double value);
  [[nodiscard]] CError* storeLocalValue(const CString& text);

  // --- state
  CParamBridge* getBridge() const noexcept { return bridge; }
  IParamGroupSource* getGroupSelector() const noexcept { return groupSelector; }
  IUIParamOwner* getHandler() const noexcept { return handler; }
  int32_t getElementBase() const noexcept { return elementBase; }
  int32_t getGroup() const noexcept { return group; }
  bool isActive() const noexcept { return active; }
  bool isEditOpen() const noexcept { return editOpen; }
  bool isBeginPending() const noexcept { return pendingBegin; }
  int32_t getEditNesting() const noexcept { return editNesting; }
  bool isSimple() const noexcept { return isSimpleAttr; }
  const CString& getLocalValue() const noexcept { return localValue; }

private:
  int32_t ownGroup(int32_t g) const noexcept { return g < 0 ? group : g; }
  // A pending begin goes to the bridge now; the pending state is cleared.
  void flush();
  void clearPending() noexcept;
  double localNumber() const;
  [[nodiscard]] CError* findBridge();
  void listenBridge();
  void unlistenBridge();
  [[nodiscard]] CError* tell(bool nowActive);
  void copyGroups(int32_t from, int32_t to);

  CParamBridge* bridge = nullptr;
  int32_t elementBase = 0;
  int32_t group = 0;
  IParamGroupSource* groupSelector = nullptr;
  bool active = false;
  bool editOpen = false;
  bool isSimpleAttr = false;
  bool isUpdateOnAnyGroup = false;
  bool pendingBegin = false;
  int32_t pendingFlag = 0;
  bool pendingWithoutUndo = false;
  int32_t pendingValue = -1;
  CArray<int32_t> pendingGroups;
  IUIParamOwner* handler = nullptr;
  CSharedAttribute* sharedAttribute = nullptr;
  CString localValue;
  double simpleMin = 0.0;
  double simpleMax = 1.0;
  int32_t editNesting = 0;
  // The bridge whose "param-change" this parameter hears.
  CString listenedBridge;
};

} // namespace orv
