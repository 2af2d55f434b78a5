#include "CParamChanges.h"

namespace orvload {

using namespace Steinberg;

CParamChanges::CParamChanges() {
  for (int i = 0; i < kMaxQueues; ++i)
    queues.push_back(std::make_unique<CParamQueue>());
}

bool CParamChanges::add(Vst::ParamID id, int32 offset, Vst::ParamValue value) {
  int32 index = 0;
  Vst::IParamValueQueue* queue = addParameterData(id, index);
  int32 pointIndex = 0;
  return queue != nullptr && queue->addPoint(offset, value, pointIndex) == kResultOk;
}

bool CParamChanges::checkBalanced() const {
  for (const auto& queue : queues)
    if (!queue->CHostUnknown::checkBalanced())
      return false;
  return CHostUnknown::checkBalanced();
}

Vst::IParamValueQueue* PLUGIN_API CParamChanges::getParameterData(int32 index) {
  return index >= 0 && index < used ? queues[size_t(index)].get() : nullptr;
}

Vst::IParamValueQueue* PLUGIN_API CParamChanges::addParameterData(const Vst::ParamID& id, int32& index) {
  for (int32 i = 0; i < used; ++i)
    if (queues[size_t(i)]->getParameterId() == id) {
      index = i;
      return queues[size_t(i)].get();
    }
  if (used >= kMaxQueues)
    return nullptr;
  index = used;
  queues[size_t(used)]->reset(id);
  return queues[size_t(used++)].get();
}

} // namespace orvload
