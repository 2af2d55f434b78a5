#include "UI/Controls/CParamGroupController.h"

#include "Audio/CAudioInterfaceClient.h"
#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Platform/CThreadRole.h"
#include "UI/CParamBridge.h"
#include "UI/CParamGroupSelector.h"

namespace orv {

CParamGroupController::~CParamGroupController() = default;

CObject* CParamGroupController::create() { return new CParamGroupController(); }

void CParamGroupController::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
  ORV_BIND_EVENT_DATA(info, "copy-group-from", CParamGroupController, onCopyGroupFrom);
  ORV_BIND_EVENT_DATA(info, "group-change", CParamGroupController, onGroupChange);
  ORV_BIND_EVENT(info, "reset-group", CParamGroupController, onResetGroup);
}

CError* CParamGroupController::initChilds() {
  ORV_ASSERT_MAIN_THREAD();
  if (CError* err = CObject::initChilds())
    return ORV_ERROR(err, getFullName());
  clientTarget.init(this, emptyString, emptyString, nullptr, CString("interface-client"));
  clientTarget.isRequired = true;
  groupSelectorTarget.init(this, emptyString, emptyString, nullptr, CString("group-selector"));
  groupSelectorTarget.isRequired = true;
  for (int32_t i = 0; i < getChildCount(); ++i) {
    CObject* item = getChild(i);
    const CString& bridgePath = item->getAttrString("bridge");
    if (!bridgePath.isEmpty()) {
      CTarget<CParamBridge*>* target = bridgeTargets.addNew();
      target->init(item, bridgePath, emptyString, nullptr, emptyString);
      continue;
    }
    const CString& objectPath = item->getAttrString("object");
    if (objectPath.isEmpty())
      continue;
    auto* other = dynamic_cast<CParamGroupController*>(findObject(objectPath));
    if (other == nullptr || other == this)
      continue;
    for (int32_t k = 0; k < other->bridgeTargets.count(); ++k)
      bridgeTargets.add(new CTarget<CParamBridge*>(*other->bridgeTargets[k]));
  }
  return nullptr;
}

void CParamGroupController::deinit() {
  bridgeTargets.clear();
  CObject::deinit();
}

int32_t CParamGroupController::sourceGroupOf(const CString& text) noexcept {
  const int32_t at = text.findLast(CString(";"));
  const int32_t n = (at >= 0 ? text.mid(at + 1) : text).toInt(0);
  return n > 0 ? n - 1 : -1;
}

CString CParamGroupController::groupName(int32_t group) {
  CAudioInterfaceClient* client = clientTarget.get();
  return client != nullptr ? client->getGroupName(group) : CString::fromInt(group + 1);
}

template <class Operation>
void CParamGroupController::runInOneEntry(const CString& caption, Operation operation) {
  CAudioInterfaceClient* client = clientTarget.get();
  if (client == nullptr) {
    clientTarget.operator->();
    return;
  }
  const int32_t undoId = client->createUndoData(caption, false, -1);
  for (int32_t i = 0; i < bridgeTargets.count(); ++i)
    if (CParamBridge* bridge = bridgeTargets[i]->get())
      operation(bridge, undoId);
  if (undoId != -1)
    client->submitUndoData(undoId, emptyString);
}

CError* CParamGroupController::onCopyGroupFrom(CAttrMap& data) {
  CString text;
  data.getText("text", text);
  const int32_t source = sourceGroupOf(text);
  CParamGroupSelector* selector = groupSelectorTarget.operator->();
  CAudioInterfaceClient* client = clientTarget.operator->();
  if (selector == nullptr || client == nullptr || source < 0)
    return nullptr;
  const int32_t current = selector->getActiveGroup();
  // A group beyond the instance's groups has nothing to copy.
  if (source == current || source >= client->getGroupCount())
    return nullptr;
  CString caption = CString("Group ", groupName(source)) + " to " + groupName(current) + " copy";
  const CString& title = getAttrString("title");
  if (!title.isEmpty())
    caption += CString(" (", title) + ")";
  runInOneEntry(caption, [&](CParamBridge* bridge, int32_t undoId) { bridge->copyGroup(source, current, undoId); });
  return nullptr;
}

CError* CParamGroupController::onGroupChange(CAttrMap&) { return nullptr; }

CError* CParamGroupController::onResetGroup() {
  CParamGroupSelector* selector = groupSelectorTarget.operator->();
  if (selector == nullptr)
    return nullptr;
  const int32_t current = selector->getActiveGroup();
  const CString& title = getAttrString("title");
  const CString caption = title.isEmpty() ? CString("Group ", groupName(current)) + " reset"
                                          : title + " (" + groupName(current) + ") reset";
  runInOneEntry(caption, [&](CParamBridge* bridge, int32_t undoId) {
    bridge->resetValue(current, -1, undoId, false, false);
  });
  return nullptr;
}

} // namespace orv
