#include "UI/CStdEventBridge.h"

#include "UI/CUIEventBridge.h"

namespace orv {

CStdEventBridge::CStdEventBridge() : mBridge(new CUIEventBridge(this)) {
  mEventBridge = mBridge;
  ownerThread = pthread_self();
  useParentBridge = false;
}

CStdEventBridge::~CStdEventBridge() {
  mEventBridge = nullptr;
  delete mBridge;
}

void CStdEventBridge::deinit() {
  mBridge->dropPending();
  CObject::deinit();
}

CObject* CStdEventBridge::create() {
  return new CStdEventBridge();
}

void CStdEventBridge::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
}

} // namespace orv
