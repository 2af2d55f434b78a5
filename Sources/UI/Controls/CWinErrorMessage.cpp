#include "UI/Controls/CWinErrorMessage.h"

#include "Core/CClassInfo.h"
#include "Core/CSystem.h"
#include "UI/Controls/CControlCreator.h"

namespace orv {

CError* CWinErrorMessage::onCopyToClipboard() {
  CSystem::setClipboardText(getAttrString("title-message"));
  return nullptr;
}

CObject* CWinErrorMessage::create() {
  return CControlCreator<CWinErrorMessage>::create();
}

void CWinErrorMessage::registerEvents(CClassInfo* info) {
  CFrame::registerEvents(info);
  ORV_BIND_EVENT(info, "copy-to-clipboard", CWinErrorMessage, onCopyToClipboard);
}

} // namespace orv
