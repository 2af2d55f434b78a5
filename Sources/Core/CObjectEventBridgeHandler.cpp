#include "Core/CObjectEventBridgeHandler.h"

#include "Core/CError.h"

namespace orv {

namespace {

CString getAttrStringOf(CAttrMap& data, const char* name) {
  CString text;
  data.getText(name, text);
  return text;
}

} // namespace

CError* CObjectEventBridgeHandler::onBridgedEvent(CAttrMap& data) {
  CObject* listener = findObject(getAttrStringOf(data, "listener"));
  if (listener == nullptr)
    return nullptr;
  int32_t id = -1;
  CAttrValue* idValue = data.findValue("listener-id");
  if (idValue == nullptr || !idValue->getInt(id) || id != listener->getListenerId())
    return nullptr;
  const CString proc(getAttrStringOf(data, "listener-proc"));
  if (CError* error = listener->runEvent(proc, data))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

} // namespace orv
