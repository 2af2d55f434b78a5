#include "UI/CUpdateTimer.h"

#include <algorithm>
#include <cmath>

#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Platform/CMainLoop.h"
#include "UI/IUpdateTimerHost.h"

namespace orv {
namespace {

double readNumber(CAttrValue& value) noexcept {
  double number = 0.0;
  if (!value.getReal(number) || std::isnan(number))
    return 0.0;
  return number;
}

IUpdateTimerHost* findSharedData(const CObject* from) {
  return dynamic_cast<IUpdateTimerHost*>(from->findObject(CString("ui.window-shared-data")));
}

} // namespace

int32_t CUpdateTimer::fpsToMs(double fps) noexcept {
  if (std::isnan(fps))
    fps = 0.0;
  const double f = std::clamp(fps, 0.001, 1000.0);
  return int32_t(std::round(1000.0 / f));
}

int32_t CUpdateTimer::intervalToMs(double seconds) noexcept {
  if (std::isnan(seconds))
    return 0;
  const double ms = std::round(seconds * 1000.0);
  return int32_t(std::clamp(ms, double(INT32_MIN), double(plat::CMainLoop::kMaxIntervalMs)));
}

CError* CUpdateTimer::init() {
  if (CError* err = CObject::init())
    return ORV_ERROR(err, getFullName());
  order = getAttrInt("order-asc");
  return nullptr;
}

void CUpdateTimer::deinit() {
  if (IUpdateTimerHost* shared = findSharedData(this))
    shared->removeUpdateTimer(this);
  CObject::deinit();
}

CError* CUpdateTimer::attrFps(CAttrValue& value) {
  if (CError* err = setInterval(fpsToMs(readNumber(value))))
    return ORV_ERROR(err);
  return nullptr;
}

CError* CUpdateTimer::attrInterval(CAttrValue& value) {
  if (CError* err = setInterval(intervalToMs(readNumber(value))))
    return ORV_ERROR(err);
  return nullptr;
}

CError* CUpdateTimer::setInterval(int32_t ms) {
  ms = std::max(ms, 1);
  if (ms == interval)
    return nullptr;
  IUpdateTimerHost* shared = findSharedData(this);
  if (shared != nullptr)
    shared->removeUpdateTimer(this);
  interval = ms;
  if (shared == nullptr)
    return nullptr;
  if (CError* err = shared->addUpdateTimer(this))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CUpdateTimer::fireTick() {
  if (CError* err = sendEvent(CString("tick"), false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CObject* CUpdateTimer::create() { return new CUpdateTimer(); }

void CUpdateTimer::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
  ORV_BIND_ATTR(info, "fps", CUpdateTimer, attrFps);
  ORV_BIND_ATTR(info, "interval", CUpdateTimer, attrInterval);
}

} // namespace orv
