#include "Audio/VST/CAudioWrapperVST3ProgramParameter.h"

#include <algorithm>
#include <cmath>

#include "Audio/CAudioParamRegistry.h"
#include "Audio/VST/CAudioWrapperVST3Parameter.h"
#include "Core/CString.h"
#include "pluginterfaces/base/ustring.h"

namespace orv::vst {

using namespace Steinberg;
using namespace Steinberg::Vst;

CAudioWrapperVST3ProgramParameter::CAudioWrapperVST3ProgramParameter(CAudioParamRegistry* registry,
                                                                     CAudioWrapper* originator, ParamID id)
    : registry(registry), originator(originator),
      presetCount(std::max<int32>(registry != nullptr ? registry->getFactoryPresetCount() : 1, 1)) {
  info.id = id;
  UString(info.title, 128).fromAscii("Program");
  info.shortTitle[0] = 0;
  info.units[0] = 0;
  info.stepCount = presetCount - 1;
  info.defaultNormalizedValue = 0.0;
  info.unitId = kRootUnitId;
  info.flags = ParameterInfo::kIsList | ParameterInfo::kIsProgramChange;
  valueNormalized = registry != nullptr ? toNormalized(registry->getCurrentPresetIndex()) : 0.0;
}

ParamValue CAudioWrapperVST3ProgramParameter::toPlain(ParamValue v) const {
  return presetCount > 1 ? v * (presetCount - 1) : 0.0;
}

ParamValue CAudioWrapperVST3ProgramParameter::toNormalized(ParamValue plain) const {
  return presetCount > 1 ? plain / (presetCount - 1) : 0.0;
}

int32 CAudioWrapperVST3ProgramParameter::indexOf(ParamValue v) const noexcept {
  const double plain = toPlain(v);
  if (!std::isfinite(plain))
    return 0;
  return int32(std::clamp(std::round(plain), -1.0, double(presetCount)));
}

void CAudioWrapperVST3ProgramParameter::changed(int32 message) {
  if (registry != nullptr)
    registry->selectPreset(indexOf(getNormalized()), originator);
  Parameter::changed(message);
}

void CAudioWrapperVST3ProgramParameter::toString(ParamValue v, String128 out) const {
  const int32 index = indexOf(v);
  CString name;
  if (registry != nullptr && index >= 0 && index < presetCount)
    name = registry->getPresetName(index);
  const int32 colon = name.find(CString(":"));
  if (colon >= 0)
    name = name.mid(colon + 1);
  CAudioWrapperVST3Parameter::copyText(name, out, 128);
}

bool CAudioWrapperVST3ProgramParameter::fromString(const TChar*, ParamValue&) const {
  return false;
}

} // namespace orv::vst
