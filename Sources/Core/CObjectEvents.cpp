#include "Core/CObject.h"

#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CObjectEventBridge.h"
#include "Core/CObjectEventHost.h"

namespace orv {

void CObject::unlistenAll() {
  if (mEventHost != nullptr) {
    for (auto* sender = listenings.first(); sender != nullptr; sender = listenings.next(sender)) {
      for (auto* event = sender->value.first(); event != nullptr; event = sender->value.next(event))
        mEventHost->removeListener(this, sender->key, event->key);
    }
  }
  listenings.clear();
}

CError* CObject::runEvent(const CString& name, CAttrMap& data) {
  const CEventMap::CEntry* entry = mEvents ? mEvents->find(name) : nullptr;
  if (entry == nullptr)
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CObject_runEvent_UnknownEvent Unknown event '%1'.", name);
  CError* error = entry->takesData ? entry->dataHandler(this, data) : entry->plainHandler(this);
  if (error != nullptr)
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CObject::runEvent(const CString& name) {
  CAttrMap data;
  return runEvent(name, data);
}

CError* CObject::sendEvent(const CString& name, bool forceBridge) {
  if (mEventHost == nullptr)
    return nullptr;
  CAttrMap data;
  return sendEventWithData(name, data, forceBridge);
}

CError* CObject::sendEventWithData(const CString& name, CAttrMap& data, bool forceBridge) {
  if (mEventHost == nullptr)
    return nullptr;
  // A copy: a handler may destroy the sender (closing its window).
  const CString sender(getFullName());
  if (CError* error = mEventHost->sendEvent(sender, name, data, forceBridge))
    return ORV_ERROR(error, sender);
  return nullptr;
}

void CObject::listenObject(const CString& sender, const CString& event, const CString& handlerName) {
  const CEventMap::CEntry* entry = mEvents ? mEvents->find(handlerName) : nullptr;
  if (entry == nullptr) {
    CString line("Event handler '");
    line += handlerName;
    line += "' not found in listenObject().";
    const CString& own = getFullName();
    if (!own.isEmpty()) {
      line += " // ";
      line += own;
    }
    log(line, true);
    return;
  }
  CMap<CString, CEventMap::CEntry>& events = listenings[sender];
  if (events.find(event) != nullptr)
    return;
  events[event] = *entry;
  if (mEventHost != nullptr)
    mEventHost->addListener(this, handlerName, sender, event, *entry);
}

void CObject::unlistenObject(const CString& sender, const CString& event) {
  auto* senderNode = listenings.find(sender);
  if (senderNode == nullptr)
    return;
  auto* eventNode = senderNode->value.find(event);
  if (eventNode == nullptr)
    return;
  senderNode->value.erase(eventNode);
  if (senderNode->value.isEmpty())
    listenings.erase(senderNode);
  if (mEventHost != nullptr)
    mEventHost->removeListener(this, sender, event);
}

bool CObject::isListening(const CString& sender, const CString& event) const {
  auto* senderNode = listenings.find(sender);
  return senderNode != nullptr && senderNode->value.find(event) != nullptr;
}

CObject* CObject::findEventBridge() const noexcept {
  for (const CObject* o = this; o != nullptr; o = o->mParent) {
    if (!o->useParentBridge)
      return o->mEventBridge ? const_cast<CObject*>(o) : nullptr;
  }
  return nullptr;
}

void CObject::sendBridgedEvent(CObject* listener, const CString& sender, const CString& handlerName,
                               CAttrMap& data) {
  const CObject* owner = listener ? listener->findEventBridge() : nullptr;
  if (owner == nullptr)
    return;
  data.setFromString(CString("sender"), sender);
  data.setFromString(CString("listener"), listener->getFullName());
  data.entry(CString("listener-id")).setInt(listener->listenerId);
  data.setFromString(CString("listener-proc"), handlerName);
  if (CError* error = owner->mEventBridge->post(data))
    logAndRelease(ORV_ERROR(error, getFullName()));
}

void CObject::releaseBridged() {
  if (mParent == nullptr)
    return;
  CAttrMap data;
  sendBridgedEvent(mParent, getFullName(), CString("release-child-bridged"), data);
}

int32_t CObject::getEventHostId() const noexcept {
  return mEventHost ? mEventHost->getId() : 0;
}

CError* CObject::onReleaseChildBridged(CAttrMap& data) {
  CString sender;
  if (!data.getText("sender", sender) || sender.isEmpty())
    return nullptr;
  // Only a direct child may be released this way.
  for (int32_t i = 0; i < mChildren.count(); ++i) {
    CObject* child = mChildren[i];
    if (child->getFullName() == sender) {
      child->destroy();
      break;
    }
  }
  return nullptr;
}

CError* CObject::handleReleaseChildBridged(CObject* object, CAttrMap& data) {
  if (CError* error = object->onReleaseChildBridged(data))
    return ORV_ERROR(error);
  return nullptr;
}

} // namespace orv
