#include "UI/CWindowSharedData.h"

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Platform/CMainLoop.h"
#include "UI/CUpdateTimer.h"
#include "UI/CUpdateTimerGroup.h"
#include "UI/CView.h"

namespace orv {

namespace {

// A full name, or the empty text for none.
const CString& nameOf(const CObject* object) noexcept {
  return object != nullptr ? object->getFullName() : emptyString;
}

} // namespace

CWindowSharedData::~CWindowSharedData() {
  // The dead groups are children and go with the rest.
  if (!deadGroups.isEmpty())
    plat::CMainLoop::instance().removeTurnHandler(&CWindowSharedData::destroyDeadGroups, this);
}

CUpdateTimerGroup* CWindowSharedData::findTimerGroup(int32_t intervalMs) const noexcept {
  const auto* node = timerGroups.find(intervalMs);
  return node != nullptr ? node->value : nullptr;
}

void CWindowSharedData::removeChild(CObject* child) {
  for (auto* node = timerGroups.first(); node != nullptr; node = CMap<int32_t, CUpdateTimerGroup*>::next(node))
    if (node->value == child) {
      timerGroups.erase(node);
      break;
    }
  const int32_t dead = deadGroups.indexOf(static_cast<CUpdateTimerGroup*>(child));
  if (dead >= 0)
    deadGroups.removeAt(dead);
  CObject::removeChild(child);
}

CError* CWindowSharedData::addUpdateTimer(CUpdateTimer* timer) {
  const int32_t ms = timer->getInterval();
  CUpdateTimerGroup* group = findTimerGroup(ms);
  if (group == nullptr) {
    CAttrMap params;
    params.entry(CString("interval")).setInt(ms);
    CObject* made = nullptr;
    CError* err = createChild(made, CString("ui:update-timer-group"), CString("group-timer"), true, nullptr, &params);
    group = dynamic_cast<CUpdateTimerGroup*>(made);
    if (err == nullptr && group == nullptr)
      err = ORV_ERROR(nullptr, getFullName(), "@orvstr_CWindowSharedData_addUpdateTimer_NoGroup Unable to create the timer group.");
    if (err != nullptr) {
      if (made != nullptr)
        made->destroy();
      return ORV_ERROR(err, getFullName());
    }
    timerGroups[ms] = group;
  }
  group->addTimer(timer);
  return nullptr;
}

void CWindowSharedData::removeUpdateTimer(CUpdateTimer* timer) {
  auto* node = timerGroups.find(timer->getInterval());
  if (node == nullptr)
    return;
  CUpdateTimerGroup* group = node->value;
  group->removeTimer(timer);
  if (group->hasTimers())
    return;
  timerGroups.erase(node);
  if (!group->isTicking()) {
    group->destroy();
    return;
  }
  // Its cycle, and the system timer's dispatch around it, are still running.
  plat::CMainLoop& loop = plat::CMainLoop::instance();
  if (deadGroups.isEmpty())
    loop.addTurnHandler(&CWindowSharedData::destroyDeadGroups, this);
  deadGroups.add(group);
  loop.raisePending();
}

void CWindowSharedData::destroyDeadGroups(void* self, int64_t arg) {
  (void)arg;
  auto* data = static_cast<CWindowSharedData*>(self);
  CArray<CUpdateTimerGroup*> later;
  for (CUpdateTimerGroup* group : data->deadGroups) {
    if (group->isTicking())
      later.add(group);
    else
      group->destroy();
  }
  data->deadGroups = later;
  if (data->deadGroups.isEmpty())
    plat::CMainLoop::instance().removeTurnHandler(&CWindowSharedData::destroyDeadGroups, self);
}

CView* CWindowSharedData::rootViewOf(const CObject* window) noexcept {
  return window != nullptr ? dynamic_cast<CView*>(window->getParent()) : nullptr;
}

bool CWindowSharedData::isWindow(const CObject* object) noexcept {
  return object != nullptr && object->getTag() == kWindowTag;
}

CObject* CWindowSharedData::resolveWindow(const CString& name) const {
  if (name.isEmpty())
    return nullptr;
  CObject* object = findObject(name);
  return isWindow(object) ? object : nullptr;
}

CError* CWindowSharedData::findWindowChecked(CObject*& out, const CString& name) const {
  if (CError* err = findObjectChecked(out, name))
    return err;
  if (isWindow(out))
    return nullptr;
  out = nullptr;
  return ORV_ERROR(nullptr, getFullName(),
                   "@orvstr_CObject_findObjectChecked_CastError Incompatible type of object '%1' ('%2') at %3.", name,
                   resolveFullName(name), getFullName());
}

CError* CWindowSharedData::registerWindow(CObject* window) {
  windows.add(window->getFullName());
  if (CError* err = updateWindowBlocking())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CWindowSharedData::unregisterWindow(CObject* window) {
  const CString name(window->getFullName());
  const int32_t at = windows.indexOf(name);
  if (at >= 0)
    windows.removeAt(at);
  if (CError* err = updateWindowBlocking())
    return ORV_ERROR(err, getFullName());
  // A stand-alone application would end with its main window; a plug-in's
  // editor always lives in the host's window, so only the name goes.
  if (!mainWindow.isEmpty() && resolveWindow(mainWindow) == window)
    mainWindow = emptyString;
  return nullptr;
}

CError* CWindowSharedData::updateWindowBlocking() {
  const int32_t count = windows.count();
  CArray<CView*> roots;
  int32_t modal = -1;
  for (int32_t i = 0; i < count; ++i) {
    CObject* window = nullptr;
    if (CError* err = findWindowChecked(window, *windows[i]))
      return ORV_ERROR(err, getFullName());
    CView* root = rootViewOf(window);
    roots.add(root);
    if (root != nullptr && root->getAttrBool("is-modal-window"))
      modal = i;
  }
  const CString* modalRoot = modal >= 0 ? &roots[modal]->getFullName() : nullptr;
  for (int32_t i = 0; i < count; ++i) {
    CView* root = roots[i];
    if (root == nullptr)
      continue;
    const bool unblocked = modalRoot == nullptr || i == modal || root->isUnder(*modalRoot);
    if (CError* err = root->setAttrInt(CString("is-blocked"), unblocked ? 0 : 1, true))
      return ORV_ERROR(err, getFullName());
  }
  return nullptr;
}

void CWindowSharedData::setMainWindow(CObject* window) {
  mainWindow = nameOf(window);
}

CObject* CWindowSharedData::getMainWindow() const { return resolveWindow(mainWindow); }

void CWindowSharedData::setPopup(CObject* opener, CObject* popup) {
  popupOpener = nameOf(opener);
  popupWindow = nameOf(popup);
}

CObject* CWindowSharedData::getPopupWindow() const { return resolveWindow(popupWindow); }

CView* CWindowSharedData::getPopupRootView() const { return rootViewOf(getPopupWindow()); }

void CWindowSharedData::setPressWindow(CObject* window) {
  pressedWindow = nameOf(window);
}

CObject* CWindowSharedData::getPressWindow() const { return resolveWindow(pressedWindow); }

CObject* CWindowSharedData::create() { return new CWindowSharedData(); }

void CWindowSharedData::registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

} // namespace orv
