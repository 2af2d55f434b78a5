#pragma once

#include <utility>
#include <vector>

#include "CHostUnknown.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace orvload {

// One parameter's points for one block, in offset order, with room
// reserved up front (the plug-in reads it on its audio thread).
class CParamQueue final : public CHostUnknown<Steinberg::Vst::IParamValueQueue> {
public:
  static constexpr int kCapacity = 512;

  CParamQueue() { points.reserve(kCapacity); }
  void reset(Steinberg::Vst::ParamID newId) {
    id = newId;
    points.clear();
  }

  Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
  Steinberg::int32 PLUGIN_API getPointCount() override { return Steinberg::int32(points.size()); }
  Steinberg::tresult PLUGIN_API getPoint(Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                         Steinberg::Vst::ParamValue& value) override;
  // Kept in offset order; a point at an offset already there replaces it.
  Steinberg::tresult PLUGIN_API addPoint(Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                         Steinberg::int32& index) override;

private:
  Steinberg::Vst::ParamID id = 0;
  std::vector<std::pair<Steinberg::int32, Steinberg::Vst::ParamValue>> points;
};

} // namespace orvload
