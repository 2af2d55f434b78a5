#pragma once

#include <cstdint>

#include "Audio/CParamInterfaceBase.h"
#include "Core/CClassInfo.h"
#include "Core/CObject.h"

namespace orv {

class CAudioInterfaceDataProvider;
class CAudioParam;
class CError;

// Tag "audio:interface-base": the audio side's end of the parameter
// interface of an instance. It keeps the instance's one undo history, which
// the parameter registries name as their "param-undo", and turns the edit
// gestures of the editors' undo entries into the host's, through the data
// provider that the plug-in instance gives it.
class CAudioInterfaceBase : public CParamInterfaceBase {
public:
  CAudioInterfaceBase() noexcept = default;
  ~CAudioInterfaceBase() override;

  static CObject* create() { return new CAudioInterfaceBase(); }
  static void registerEvents(CClassInfo* info) { CParamInterfaceBase::registerEvents(info); }

  // Not owned; null (the default) starts no host gesture.
  void setDataProvider(CAudioInterfaceDataProvider* provider) noexcept { dataProvider = provider; }
  CAudioInterfaceDataProvider* getDataProvider() const noexcept { return dataProvider; }

  // A message of the name alone to every editor channel (the shell's
  // notices: "start-viz", "update-io-channel-counts" ...). Main thread.
  void sendNotice(const char* name);

  void onParamEditBegin(CAudioParam* param, int32_t group, int32_t element) override;
  void onParamEditEnd(CAudioParam* param, int32_t group, int32_t element) override;

private:
  CAudioInterfaceDataProvider* dataProvider = nullptr;
};

} // namespace orv
