#pragma once

#include <memory>
#include <vector>

#include "CParamQueue.h"

namespace orvload {

// The parameter changes of one block: up to kMaxQueues queues, made up
// front and reused block after block.
class CParamChanges final : public CHostUnknown<Steinberg::Vst::IParameterChanges> {
public:
  static constexpr int kMaxQueues = 256;

  CParamChanges();
  void clear() { used = 0; }
  // Host side: one point for id at offset.
  bool add(Steinberg::Vst::ParamID id, Steinberg::int32 offset, Steinberg::Vst::ParamValue value);
  // The queues were given back by the plug-in.
  bool checkBalanced() const;

  Steinberg::int32 PLUGIN_API getParameterCount() override { return used; }
  Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(Steinberg::int32 index) override;
  Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID& id,
                                                                Steinberg::int32& index) override;

private:
  std::vector<std::unique_ptr<CParamQueue>> queues;
  Steinberg::int32 used = 0;
};

} // namespace orvload
