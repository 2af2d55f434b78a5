#include "UI/CPresetManagerListListener.h"

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CObjectEventBridge.h"

namespace orv {

CPresetManagerListListener::~CPresetManagerListListener() {
  setNotifier(nullptr);
}

void CPresetManagerListListener::setPostTarget(CObjectEventBridge* bridge, const CString& name,
                                               int32_t listenerId) noexcept {
  postBridge = bridge;
  postName = name;
  postListenerId = listenerId;
}

void CPresetManagerListListener::update(const CUpdateRecord* record) {
  (void)record;
  if (postBridge == nullptr)
    return;
  // The record CObject::sendBridgedEvent posts, with an empty sender.
  CAttrMap data;
  data.setFromString(CString("sender"), CString());
  data.setFromString(CString("listener"), postName);
  data.entry(CString("listener-id")).setInt(postListenerId);
  data.setFromString(CString("listener-proc"), CString("shared-banks-update"));
  if (CError* error = postBridge->post(data))
    logAndRelease(ORV_ERROR(error, postName));
}

} // namespace orv
