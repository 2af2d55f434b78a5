#include "Audio/CAudioInterfaceBase.h"

#include "Audio/CAudioInterfaceDataProvider.h"

namespace orv {

CAudioInterfaceBase::~CAudioInterfaceBase() = default;

void CAudioInterfaceBase::onParamEditBegin(CAudioParam* param, int32_t group, int32_t element) {
  if (dataProvider != nullptr)
    dataProvider->beginParamEdit(param, group, element);
}

void CAudioInterfaceBase::onParamEditEnd(CAudioParam* param, int32_t group, int32_t element) {
  if (dataProvider != nullptr)
    dataProvider->endParamEdit(param, group, element);
}

} // namespace orv
