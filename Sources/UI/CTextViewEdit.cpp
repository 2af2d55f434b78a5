// Editing, focus and keys of the text view. The handlers of its class table
// answer with nothing until the editing is built.

#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "UI/CTextView.h"

namespace orv {

CError* CTextView::onCopy() {
  return nullptr;
}

CError* CTextView::onCursorTimer() {
  return nullptr;
}

CError* CTextView::onEditBoxTextChanged(CAttrMap& data) {
  (void)data;
  return nullptr;
}

CError* CTextView::onEditBoxTimer() {
  return nullptr;
}

CError* CTextView::onPaste() {
  return nullptr;
}

CError* CTextView::onVirtualKeyboardPress(CAttrMap& data) {
  (void)data;
  return nullptr;
}

} // namespace orv
