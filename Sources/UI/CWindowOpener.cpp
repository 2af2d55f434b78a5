#include "UI/CWindowOpener.h"

#include <cmath>

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "UI/CView.h"
#include "UI/CWindowSharedData.h"

namespace orv {

namespace {

const char kTimerName[] = "update-timer";

} // namespace

CWindowOpenRequest* CWindowOpener::findOrAdd(CPtrArray<CWindowOpenRequest>& list, const CString& owner,
                                             const CString& templateName) {
  for (CWindowOpenRequest* r : list)
    if (r != nullptr && r->owner == owner && r->templateName == templateName)
      return r;
  return list.addNew();
}

void CWindowOpener::takePostedInPass(CPtrArray<CWindowOpenRequest>& list) {
  for (const CWindowOpenRequest* r : postedInPass)
    if (r != nullptr)
      *findOrAdd(list, r->owner, r->templateName) = *r;
  postedInPass.clear();
}

CError* CWindowOpener::waitOpen(const CString& owner, const CString& templateName, const CString& childName,
                                const CAttrMap& params, const CString& waitFor, bool showErrors) {
  CWindowOpenRequest* r = findOrAdd(inPass ? postedInPass : pending, owner, templateName);
  r->owner = owner;
  r->templateName = templateName;
  r->name = childName;
  r->parameters = params;
  r->showErrors = showErrors;
  r->waitFor = waitFor;
  r->postingTime = CWindowSharedData::now();
  const double timeout = getAttrDouble("wait-timeout");
  r->timeout = std::isfinite(timeout) ? timeout : 0.0;
  // The pass that runs now keeps it for the next one.
  if (inPass)
    return nullptr;
  if (CError* err = onOpen())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CWindowOpener::onOpen() {
  if (inPass)
    return nullptr;
  inPass = true;
  // pending holds still during the pass: requests posted by its handlers
  // wait in postedInPass. The ones kept move out of it.
  CPtrArray<CWindowOpenRequest> kept;
  CError* failure = nullptr;
  int32_t i = 0;
  for (; i < pending.count(); ++i) {
    CWindowOpenRequest* r = pending[i];
    if (r == nullptr)
      continue;
    const CObject* blocker = r->waitFor.isEmpty() ? nullptr : findObject(r->waitFor);
    if (blocker == nullptr) {
      if (CError* err = createWindow(*r)) {
        failure = err;
        break;
      }
    } else if (!(CWindowSharedData::now() - r->postingTime > r->timeout)) {
      kept.add(r);
      pending[i] = nullptr;
    }
  }
  inPass = false;
  // A failure keeps the failing request and the ones not reached; the
  // requests made stay made.
  for (; i < pending.count(); ++i)
    if (pending[i] != nullptr) {
      kept.add(pending[i]);
      pending[i] = nullptr;
    }
  takePostedInPass(kept);
  pending = static_cast<CPtrArray<CWindowOpenRequest>&&>(kept);
  if (failure != nullptr)
    return ORV_ERROR(failure, getFullName());
  if (CError* err = updateIntervalTimer())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CWindowOpener::createWindow(const CWindowOpenRequest& request) {
  auto* owner = dynamic_cast<CView*>(request.owner.isEmpty() ? nullptr : findObject(request.owner));
  if (owner == nullptr)
    return nullptr;
  // The owner's window is found before the child exists: the child may be
  // a window of its own.
  const CString ownerName(owner->getFullName());
  CObject* child = nullptr;
  CAttrMap parameters(request.parameters);
  CError* err = owner->createChild(child, request.templateName, request.name, true, &parameters, nullptr);
  if (err == nullptr && child != nullptr) {
    bool local = child->getAttrBool("is-local-popup");
    if (child->getAttrBool("is-popup-window")) {
      const CView* root = owner->getWindowOwner();
      const CString& windowName = root != nullptr ? root->getAttrString("window") : emptyString;
      CObject* window = windowName.isEmpty() ? nullptr : root->findObject(windowName);
      if (window != nullptr) {
        CAttrMap changed;
        changed.entry(CString("opener")).setText(ownerName);
        changed.entry(CString("popup")).setText(child->getFullName());
        err = window->runEvent(CString("popup-changed"), changed);
      }
      local = true;
    }
    if (err == nullptr) {
      CAttrMap created;
      created.entry(CString("is-local-popup")).setInt(local ? 1 : 0);
      created.entry(CString("window")).setText(child->getAttrString("window"));
      created.setFromString(CString("window-tag"), request.templateName);
      err = owner->runEvent(CString("popup-created"), created);
    }
  } else if (child != nullptr) {
    // A window whose set-up failed is not left half made.
    child->destroy();
  }
  if (err == nullptr)
    return nullptr;
  if (!request.showErrors)
    return ORV_ERROR(err, getFullName());
  // The owner may have gone with the events.
  if (auto* shown = dynamic_cast<CView*>(findObject(ownerName)))
    shown->reportError(err, CString(), false);
  else
    CError::release(err);
  return nullptr;
}

CObject* CWindowOpener::getUpdateTimer() const { return findObject(CString(".", kTimerName)); }

CError* CWindowOpener::updateIntervalTimer() {
  CObject* timer = getUpdateTimer();
  if (!pending.isEmpty() && timer == nullptr) {
    const double interval = getAttrDouble("update-interval");
    if (!(interval > 0.0) || !std::isfinite(interval))
      return ORV_ERROR(nullptr, getFullName(),
                       "@orvstr_CWindowOpener_updateIntervalTimer_InvalidInterval Invalid update interval '%1'.",
                       getAttrString("update-interval"));
    CAttrMap params;
    params.entry(CString("interval")).setReal(interval);
    CObject* made = nullptr;
    if (CError* err = createChild(made, getAttrString("timer-tag"), CString(kTimerName), true, nullptr, &params)) {
      if (made != nullptr)
        made->destroy();
      return ORV_ERROR(err, getFullName());
    }
    listenObject(made->getFullName(), CString("tick"), CString("update-timer"));
    return nullptr;
  }
  if (pending.isEmpty() && timer != nullptr) {
    unlistenObject(timer->getFullName(), CString("tick"));
    timer->destroy();
  }
  return nullptr;
}

CObject* CWindowOpener::create() { return new CWindowOpener(); }

void CWindowOpener::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
  ORV_BIND_EVENT(info, "update-timer", CWindowOpener, onOpen);
}

} // namespace orv
