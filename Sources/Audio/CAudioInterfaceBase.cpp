#include "Audio/CAudioInterfaceBase.h"

#include "Audio/CAudioInterfaceDataProvider.h"
#include "Audio/CParamInterfaceBaseConnector.h"
#include "Audio/CParamInterfaceMessage.h"

namespace orv {

CAudioInterfaceBase::~CAudioInterfaceBase() = default;

void CAudioInterfaceBase::sendNotice(const char* name) {
  CParamInterfaceMessage message(name);
  send(CParamInterfaceBaseConnector::kAllChannels, message);
}

void CAudioInterfaceBase::onParamEditBegin(CAudioParam* param, int32_t group, int32_t element) {
  if (dataProvider != nullptr)
    dataProvider->beginParamEdit(param, group, element);
}

void CAudioInterfaceBase::onParamEditEnd(CAudioParam* param, int32_t group, int32_t element) {
  if (dataProvider != nullptr)
    dataProvider->endParamEdit(param, group, element);
}

} // namespace orv
