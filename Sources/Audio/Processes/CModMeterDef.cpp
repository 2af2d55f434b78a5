#include "Audio/Processes/CModMeterDef.h"

#include <cmath>

#include "Audio/CAudioVizCollector.h"
#include "Core/CError.h"

namespace orv {

CModMeterDef::~CModMeterDef() = default;

CError* CModMeterDef::init() {
  if (CError* error = CAudioProcessDefBase::init())
    return ORV_ERROR(error);
  const CString& rate = getAttrString("fps");
  fixedFps = !rate.isEmpty();
  fps = kDefaultFps;
  if (fixedFps) {
    bool ok = false;
    const double v = rate.toDouble(&ok);
    // Zero, negative or endless rates would give no posting interval.
    if (ok && std::isfinite(v) && v > 0.0)
      fps = v;
  }
  isDiff = getAttrBool("is-diff");
  isCompression = getAttrBool("is-compression");
  isInverted = getAttrBool("is-inverted");
  return nullptr;
}

void CModMeterDef::registerVizSources(CAudioVizCollector& collector, const CString& path) const {
  collector.registerName(path);
}

} // namespace orv
