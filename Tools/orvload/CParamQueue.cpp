#include "CParamQueue.h"

namespace orvload {

using namespace Steinberg;

tresult PLUGIN_API CParamQueue::getPoint(int32 index, int32& sampleOffset, Vst::ParamValue& value) {
  if (index < 0 || index >= int32(points.size()))
    return kInvalidArgument;
  sampleOffset = points[size_t(index)].first;
  value = points[size_t(index)].second;
  return kResultOk;
}

tresult PLUGIN_API CParamQueue::addPoint(int32 sampleOffset, Vst::ParamValue value, int32& index) {
  size_t at = 0;
  while (at < points.size() && points[at].first < sampleOffset)
    ++at;
  if (at < points.size() && points[at].first == sampleOffset) {
    points[at].second = value;
  } else {
    if (points.size() >= size_t(kCapacity))
      return kResultFalse;
    points.insert(points.begin() + long(at), {sampleOffset, value});
  }
  index = int32(at);
  return kResultOk;
}

} // namespace orvload
