#include "Core/CSharedAttribute.h"

#include "Core/CAppData.h"
#include "Core/CAppDataGlobal.h"
#include "Core/CAppDataGroup.h"
#include "Core/CAppDataLocal.h"
#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CObjectEventBridge.h"

namespace orv {

CSharedAttribute::CSharedAttribute() noexcept
  : store(nullptr), postBridge(nullptr), postListenerId(-1) {
  listener.setOwner(this);
}

CSharedAttribute::~CSharedAttribute() {
  // Before the strings go: a save on another thread may still be notifying.
  listener.setNotifier(nullptr);
}

CError* CSharedAttribute::init() {
  if (CError* error = CObject::init())
    return ORV_ERROR(error, getFullName());
  unsubscribe();

  const CString& type = getAttrString("storage-type");
  CAppData* selected = nullptr;
  if (type == "local")
    selected = &CAppDataLocal::instance();
  else if (type == "group")
    selected = &CAppDataGroup::instance();
  else if (type == "global")
    selected = &CAppDataGlobal::instance();
  if (selected == nullptr) {
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CSharedAttribute_init_InvalidStorageType Invalid storage type \"%1\" specified.",
                     type);
  }
  const CString& attr = getAttrString("attribute");
  if (attr.isEmpty()) {
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CSharedAttribute_init_NoAttribute No attached attribute name specified.");
  }
  attrName = attr;
  dataName = getAttrString("data-name");
  if (dataName.isEmpty())
    dataName = getShortName();
  defValue = getAttrString("def-value");
  store = selected;

  // What postUpdate needs, taken while no save can reach the listener.
  const CObject* bridgeOwner = findEventBridge();
  postBridge = bridgeOwner ? bridgeOwner->getEventBridge() : nullptr;
  postName = getFullName();
  postListenerId = getListenerId();
  listener.setNotifier(store, &dataName);

  if (CError* error = update())
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

void CSharedAttribute::deinit() {
  unsubscribe();
  CObject::deinit();
}

void CSharedAttribute::unsubscribe() noexcept {
  listener.setNotifier(nullptr);
  store = nullptr;
  postBridge = nullptr;
  postListenerId = -1;
}

CError* CSharedAttribute::update() {
  if (store == nullptr)
    return nullptr;
  const CString value(store->loadString(dataName, defValue));
  if (CError* error = setAttrString(attrName, value, true))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CSharedAttribute::setSharedValue(const CString& value) {
  if (store == nullptr) {
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CSharedAttribute_setSharedValue_NoStore The shared attribute has no store.");
  }
  if (CError* error = store->saveString(dataName, value, this))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

void CSharedAttribute::postUpdate() noexcept {
  if (postBridge == nullptr)
    return;
  // The record CObject::sendBridgedEvent posts, from the values kept at init.
  CAttrMap data;
  data.setFromString(CString("sender"), postName);
  data.setFromString(CString("listener"), postName);
  data.entry(CString("listener-id")).setInt(postListenerId);
  data.setFromString(CString("listener-proc"), CString("update"));
  if (CError* error = postBridge->post(data))
    logAndRelease(ORV_ERROR(error, postName));
}

} // namespace orv
