#pragma once

#include <cstdint>

#include "Core/CObject.h"
#include "Core/CPtrArray.h"
#include "UI/CWindowOpenRequest.h"
#include "UI/IWindowOpener.h"

namespace orv {

class CClassInfo;
class CError;

// "ui:window-opener", the child "window-opener" of the window shared data:
// it makes windows and popups from run-time templates for views, at once or
// once the object a request waits for is gone (a view's previous popup that
// is still closing), dropping a request that waited longer than
// "wait-timeout" seconds. While requests wait, its child "update-timer" (an
// update timer from the template "timer-tag", in the shared data's groups)
// runs a pass every "update-interval" seconds.
//
//   <ui:window-opener name="window-opener" timer-tag="ui:update-timer"
//                     update-interval="0.2" wait-timeout="5"/>
//
// A new child tells its owner view "popup-created" ("is-local-popup",
// "window", "window-tag"), and a popup window ("is-popup-window") tells the
// owner's window "popup-changed" ("opener", "popup") first. Main thread only.
class CWindowOpener : public CObject, public IWindowOpener {
public:
  CWindowOpener() noexcept = default;
  ~CWindowOpener() override = default;

  // Posts the request (or updates the one of the same owner and template)
  // and runs a pass. Posted while a pass runs (by a handler of its events),
  // it waits for the next pass.
  [[nodiscard]] CError* waitOpen(const CString& owner, const CString& templateName, const CString& childName,
                                 const CAttrMap& params, const CString& waitFor, bool showErrors) override;
  // One pass over the pending requests, in posting order: a request whose
  // object is gone is made, one past its time-out dropped, the rest kept;
  // then the timer follows. An error ends the pass: the failing request,
  // the ones after it and the ones waiting stay pending.
  [[nodiscard]] virtual CError* onOpen();
  // Makes the request's child under its owner view; an owner that is no
  // view makes nothing and is no error.
  [[nodiscard]] CError* createWindow(const CWindowOpenRequest& request);
  // The update timer while requests are pending, none otherwise. An
  // "update-interval" that is no positive number: "Invalid update interval
  // '%1'.", and no timer.
  [[nodiscard]] CError* updateIntervalTimer();

  int32_t pendingCount() const noexcept { return pending.count(); }
  const CWindowOpenRequest* getRequest(int32_t index) const noexcept { return pending[index]; }
  // The child "update-timer"; null when there is none.
  CObject* getUpdateTimer() const;

  static CObject* create();
  static void registerEvents(CClassInfo* info);

private:
  // The request of that owner and template in the list, or a new one at
  // its end.
  static CWindowOpenRequest* findOrAdd(CPtrArray<CWindowOpenRequest>& list, const CString& owner,
                                       const CString& templateName);
  // The requests posted during the pass join the list: each updates the one
  // of its owner and template or goes at the end.
  void takePostedInPass(CPtrArray<CWindowOpenRequest>& list);

  CPtrArray<CWindowOpenRequest> pending;
  CPtrArray<CWindowOpenRequest> postedInPass;
  bool inPass = false;
};

} // namespace orv
