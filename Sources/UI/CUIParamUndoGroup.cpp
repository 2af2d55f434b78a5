#include "UI/CUIParamUndoGroup.h"

#include "Audio/CAudioInterfaceClient.h"
#include "Platform/CThreadRole.h"
#include "UI/CParamBridge.h"
#include "UI/CUIParam.h"

namespace orv {

void CUIParamUndoGroup::attachClient(CAudioInterfaceClient* newClient) {
  ORV_ASSERT_MAIN_THREAD();
  client = newClient;
  reopen(0);
}

void CUIParamUndoGroup::reopen(int32_t flag) {
  undoId = client != nullptr ? client->createUndoData(emptyString, flag != 0, -1) : -1;
}

void CUIParamUndoGroup::addParam(CUIParam* param) {
  ORV_ASSERT_MAIN_THREAD();
  CParamBridge* bridge = param != nullptr ? param->getBridge() : nullptr;
  if (bridge == nullptr || !bridge->hasInfo())
    return;
  for (CUIParam* listed : params)
    if (listed == param)
      return;
  params.add(param);
  if (!bridge->isSingleGroup())
    allSingleGroup = false;
  bridge->setUndoId(undoId, this);
}

void CUIParamUndoGroup::collectChanges() {
  changes.clear();
  for (CUIParam* param : params) {
    CParamBridge* bridge = param->getBridge();
    // Only changes that went into this group's entry count: a bridge that
    // shares another group's entry writes there.
    if (bridge == nullptr || !bridge->hasInfo() || !bridge->hasChanged() || bridge->getUndoId() != undoId)
      continue;
    const CString& name = bridge->getInfo()->visualName;
    CStringArray& names = changes[bridge->getGroupName(param->getGroup())];
    if (names.indexOf(name) < 0)
      names.add(name);
  }
}

void CUIParamUndoGroup::leaveAll() {
  for (CUIParam* param : params)
    if (CParamBridge* bridge = param->getBridge())
      bridge->setUndoId(-1, this);
  params.clear();
  allSingleGroup = true;
}

void CUIParamUndoGroup::submit(const CString& caption) { submitThenOpen(caption, 0); }

void CUIParamUndoGroup::submitThenOpen(const CString& caption, int32_t flag) {
  ORV_ASSERT_MAIN_THREAD();
  changes.clear();
  if (undoId != -1) {
    collectChanges();
    submitOrRemove(caption);
    undoId = -1;
  }
  leaveAll();
  reopen(flag);
}

void CUIParamUndoGroup::submitOrRemove(const CString& caption) {
  if (client == nullptr)
    return;
  if (changes.isEmpty())
    client->removeUndoData(undoId);
  else
    client->submitUndoData(undoId, buildCaption(caption));
}

CString CUIParamUndoGroup::buildCaption(const CString& caption) const {
  CString out(caption);
  auto first = changes.begin();
  if (first != changes.end()) {
    const CStringArray& names = first->value;
    if (names.count() >= 1 && (caption.isEmpty() || names.count() == 1)) {
      out = *names[0];
      out.append(CString(" change"));
    }
  }
  if (!allSingleGroup) {
    for (const auto& node : changes) {
      out.append(CString(" ("));
      out.append(node.key);
      out.append(CString(")"));
    }
  }
  return out;
}

void CUIParamUndoGroup::submitAndReopen() { submitThenOpen(emptyString, 1); }

void CUIParamUndoGroup::discard() {
  changes.clear();
  if (undoId != -1 && client != nullptr)
    client->removeUndoData(undoId);
  undoId = -1;
  leaveAll();
  reopen(0);
}

void CUIParamUndoGroup::release() { leaveAll(); }

} // namespace orv
