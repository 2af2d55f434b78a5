#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CAttrMap.h"
#include "Core/CMap.h"
#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/CTarget.h"
#include "UI/CUIParamUpdateHandler.h"

namespace orv {

class CClassInfo;
class CError;
class CUIParam;

// "ui:state-switch": changes other objects when interface parameters change.
// Each "ui:state-data" below it is one state: a condition ("if"), attribute
// values to set on objects ("state-target", "state-attrs" and the attributes
// named there) and optionally a tag ("state-tag") that the switch's
// "target" objects are re-created with. After every change of a parameter
// that a condition names, every state whose condition holds is applied in
// document order, or, when none holds, the merged states without "if".
//
// Condition grammar (blanks allowed where the parts are trimmed):
//   expression = group { "|" group }          any group holds
//   group      = condition { "&" condition }  every condition holds
//   condition  = [ source [ "[" index "]" ] [ "!" ] "=" ] [ "!" ] value { value }
// A source is a bridge's full name ("bridge" gives the default one); values
// and the index are integers ("0x10", "#10", "$10", "-3"). A condition
// whose source has no interface parameter is skipped. Main thread only.
class CStateSwitch : public CObject, public CUIParamUpdateHandler {
public:
  struct CCond {
    CString source;
    int32_t index = 0;
    bool negate = false;
    CArray<int32_t, 16> values;
  };
  struct CCondGroup {
    CArray<CCond, 8> conds;
  };
  struct CStateData {
    CArray<CCondGroup, 8> expression;
    // "state-target" as written -> the attributes to set there.
    CMap<CString, CAttrMap> attributes;
    CString tag;
  };

  static constexpr const char* kSimpleValue = "*simple-value*";

  CStateSwitch() noexcept = default;
  ~CStateSwitch() override;

  static CObject* create();
  static void registerEvents(CClassInfo* info);

  [[nodiscard]] CError* initChilds() override;

  void uiParamRegistered(CUIParam* param) override;
  void uiParamUnregistered(CUIParam* param) noexcept override;
  void uiParamActivated(CUIParam* param) override;
  void uiParamDeactivated(CUIParam* param) override;
  [[nodiscard]] CError* uiParamValuesChanged(CUIParam* param, int32_t elementOffset, int32_t elementCount) override;

  // Registers every "ui:state-data" of the subtree, depth first.
  [[nodiscard]] CError* registerState(CObject* node);
  // Parses one "if" text into state's expression.
  [[nodiscard]] CError* buildExpression(const CString& text, CStateData& state);
  // Makes an interface parameter for the source unless one is registered.
  [[nodiscard]] CError* addBridgeListener(const CString& source);
  [[nodiscard]] CError* updateStates(bool force);
  bool evaluateExpression(const CArray<CCondGroup, 8>& expression);
  [[nodiscard]] CError* applyStateData(const CStateData& state);
  [[nodiscard]] CError* switchTag(const CString& tag);

  const CString& getDefaultBridge() const noexcept { return defaultBridge; }
  const CString& getCurrentTag() const noexcept { return currentTag; }
  const CStateData& getDefaultState() const noexcept { return defaultState; }
  int32_t getStateCount() const noexcept { return states.count(); }
  const CStateData& getStateData(int32_t i) const noexcept { return *states[i]; }
  CUIParam* findParam(const CString& source) const noexcept;

private:
  // One condition's text into cond; the default bridge fills a missing source.
  [[nodiscard]] CError* parseCondition(const CString& text, CCond& cond);
  // Whether the condition fails (false also when it is skipped).
  bool fails(const CCond& cond);

  CString defaultBridge;
  CStateData defaultState;
  CString currentTag;
  CPtrArray<CStateData> states;
  CPtrArray<CTarget<CObject*>> targets;
  CMap<CString, CUIParam*> params;
};

} // namespace orv
