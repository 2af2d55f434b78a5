#include "Core/CTimerQueued.h"

#include <cmath>

#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Platform/CMainLoop.h"

namespace orv {

namespace {

// The value as a finite-or-infinite number; no number (or NaN) gives 0.
double readNumber(CAttrValue& value) noexcept {
  double number = 0.0;
  if (!value.getReal(number) || std::isnan(number))
    return 0.0;
  return number;
}

} // namespace

CTimerQueued::CTimerQueued() noexcept : period(0.0), installed(0), timerRef(0) {}

CTimerQueued::~CTimerQueued() {
  // deinit normally removed it; a callback must never reach a freed object.
  removeTimer();
}

void CTimerQueued::deinit() {
  removeTimer();
  CObject::deinit();
}

CError* CTimerQueued::onAttrFps(CAttrValue& value) {
  double fps = readNumber(value);
  if (fps < 1.0 / kMaxPeriod)
    fps = 1.0 / kMaxPeriod;
  else if (fps > 1.0 / kMinPeriod)
    fps = 1.0 / kMinPeriod;
  if (CError* error = changePeriod(1.0 / fps))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CTimerQueued::onAttrInterval(CAttrValue& value) {
  double interval = readNumber(value);
  if (interval < kMinPeriod)
    interval = kMinPeriod;
  if (CError* error = changePeriod(interval))
    return ORV_ERROR(error, getFullName());
  return nullptr;
}

CError* CTimerQueued::onAttrIsHighPrecision(CAttrValue& value) {
  (void)value;
  return nullptr;
}

CError* CTimerQueued::changePeriod(double newPeriod) {
  // Equal within rounding: the running timer keeps its phase. A timer that
  // failed to install is tried again.
  if (installed != 0 &&
      std::fabs(newPeriod - period) <= (std::fabs(period) + std::fabs(newPeriod)) * 2.2204461e-16)
    return nullptr;
  period = newPeriod;
  if (CError* error = initTimer())
    return ORV_ERROR(error);
  return nullptr;
}

uint64_t CTimerQueued::periodToMs(double seconds) noexcept {
  const double ms = std::nearbyint(seconds * 1000.0);
  if (!(ms >= 1.0))
    return 1;
  if (ms >= double(plat::CMainLoop::kMaxIntervalMs))
    return plat::CMainLoop::kMaxIntervalMs;
  return uint64_t(ms);
}

void CTimerQueued::removeTimer() noexcept {
  if (installed == 0)
    return;
  plat::CMainLoop::instance().removeTimer(timerRef);
  installed = 0;
  timerRef = 0;
}

CError* CTimerQueued::initTimer() {
  removeTimer();
  if (!(period > 0.0))
    return nullptr;
  int32_t status = 0;
  const int32_t id = plat::CMainLoop::instance().addTimer(periodToMs(period), &CTimerQueued::timerProc, this, 0, &status);
  if (id == 0) {
    const int16_t code = int16_t(uint16_t(uint32_t(status) & 0xFFFFu));
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CTimerQueued_initTimer_createTimer Timer creation error %1.",
                     CString::fromInt(code));
  }
  timerRef = id;
  installed = 1;
  return nullptr;
}

void CTimerQueued::timerProc(void* timer, int64_t arg) {
  (void)arg;
  CTimerQueued* self = static_cast<CTimerQueued*>(timer);
  if (CError* error = self->sendEvent(CString("tick"), true))
    logAndRelease(ORV_ERROR(error, self->getFullName()));
}

CObject* CTimerQueued::create() {
  return new CTimerQueued();
}

void CTimerQueued::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
  ORV_BIND_ATTR(info, "fps", CTimerQueued, onAttrFps);
  ORV_BIND_ATTR(info, "interval", CTimerQueued, onAttrInterval);
  ORV_BIND_ATTR(info, "is-high-precision", CTimerQueued, onAttrIsHighPrecision);
}

} // namespace orv
