#pragma once

#include "Audio/CAudioProcessDefBase.h"
#include "Core/CClassInfo.h"

namespace orv {

class CAudioVizCollector;
class CError;

// Tag "audio:modMeter": measures each channel and posts meter records (an
// average and a peak level) to the instance's visualisation collector under
// the process's full name, "fps" times a second or at the environment's
// visualisation rate. Level meter by default; "is-diff" makes it a
// difference meter of port 0 against port 1, "is-compression" a meter of
// minima; "is-inverted" reports reciprocals. Slots 0 to 10: "peak-time",
// "rms-time", "gain", "bias-time", "use-bias", "release", "peak-gain",
// "rms-time2", "release2", "use-time2", "use-ebu128".
class CModMeterDef : public CAudioProcessDefBase {
public:
  // Records per second when "fps" is not a positive number.
  static constexpr double kDefaultFps = 30.0;

  CModMeterDef() noexcept = default;
  ~CModMeterDef() override;

  static CObject* create() { return new CModMeterDef(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  [[nodiscard]] CError* init() override;
  // A CModMeter (defined in Sources/Audio/Processes/CModMeter).
  CAudioProcessBase* newProcess() const override;
  // The meter's source, named by the process's full name.
  void registerVizSources(CAudioVizCollector& collector, const CString& path) const override;

  // "fps" when given (fixedFps), else the environment's rate is followed.
  double fps = kDefaultFps;
  bool fixedFps = false;
  bool isDiff = false;
  bool isCompression = false;
  bool isInverted = false;
};

} // namespace orv
