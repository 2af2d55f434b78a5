#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CError.h"
#include "Core/CString.h"
#include "Platform/CKeyInput.h"
#include "Platform/CNativeWindow.h"
#include "UI/AttrReaders.h"
#include "UI/CHIDInfo.h"
#include "UI/CTextWrapper.h"
#include "UI/CView.h"
#include "UI/CWindowRenderer.h"
#include "UI/CWindowSharedData.h"

namespace orv {

namespace {

using Key = plat::CKeyInput;
using Command = CTextWrapper::EKey;

// Codes of the key table that no keyboard here produces: the second forward
// delete, which the Control table turns into copy and Shift into paste, and
// the two that are never delivered.
constexpr int32_t kKeyInsert = 0xE002;
constexpr int32_t kKeyHiddenA = 0xE00F;
constexpr int32_t kKeyHiddenB = 0xE010;

} // namespace

int32_t CWindowRenderer::commandCodeOf(int32_t code, bool ctrl, bool shift) noexcept {
  if (ctrl) {
    switch (code) {
    case 'A':
    case 'a':
      code = Command::kKeySelectAll;
      break;
    case 'X':
    case 'x':
      code = Command::kKeyCut;
      break;
    case 'C':
    case 'c':
    case kKeyInsert:
      code = Command::kKeyCopy;
      break;
    case 'V':
    case 'v':
      code = Command::kKeyPaste;
      break;
    case 'Z':
    case 'z':
      code = shift ? Command::kKeyRedo : Command::kKeyUndo;
      break;
    case 'Y':
    case 'y':
      code = Command::kKeyRedo;
      break;
    case int32_t(Key::kDelete):
    case int32_t(Key::kBackspace):
    case int32_t(Key::kHome):
    case int32_t(Key::kEnd):
    case int32_t(Key::kLeft):
    case int32_t(Key::kRight):
      break;
    default:
      // Every other Control shortcut stays the host's.
      return 0;
    }
  }
  if (shift) {
    if (code == kKeyInsert)
      code = Command::kKeyPaste;
    else if (code == Command::kKeyUndo)
      code = Command::kKeyRedo;
  }
  if (code == kKeyHiddenA || code == kKeyHiddenB)
    return 0;
  return code;
}

void CWindowRenderer::takeNativeFocus() {
  if (nativeWindow != nullptr && !nativeWindow->hasFocus())
    nativeWindow->takeFocus();
}

void CWindowRenderer::releaseNativeFocus() {
  if (nativeWindow != nullptr)
    nativeWindow->releaseFocus();
}

CError* CWindowRenderer::onKeyPress(CAttrMap& data) {
  return routeKey(data, true);
}

CError* CWindowRenderer::onKeyRelease(CAttrMap& data) {
  return routeKey(data, false);
}

CError* CWindowRenderer::routeKey(CAttrMap& data, bool press) {
  CWindowSharedData* shared = sharedData.get();
  if (shared != nullptr)
    shared->getHIDInfo().readModifiers(data);
  // A window behind a modal one takes no keys.
  if (getAttrBool("is-blocked"))
    return nullptr;
  if (CError* err = handleKey(data, press))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CWindowRenderer::handleKey(CAttrMap& data, bool press) {
  const bool alt = readEventBool(data, "is-alt");
  const bool ctrl = readEventBool(data, "is-ctrl");
  const bool shift = readEventBool(data, "is-shift");
  const int32_t code = commandCodeOf(readEventInt(data, "keycode", 0), ctrl, shift);
  if (code == 0)
    return nullptr;
  CWindowSharedData* shared = sharedData.get();
  CView* view = shared != nullptr ? shared->getKeyFocusView() : nullptr;
  if (view == nullptr || view->isEffectivelyDisabled())
    return nullptr;
  CAttrMap key;
  key.entry(CString("is-alt")).setInt(alt ? 1 : 0);
  key.entry(CString("is-ctrl")).setInt(ctrl ? 1 : 0);
  key.entry(CString("is-shift")).setInt(shift ? 1 : 0);
  key.entry(CString("keycode")).setInt(code);
  if (CError* err = view->runEvent(CString(press ? "key-press" : "key-release"), key))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

} // namespace orv
