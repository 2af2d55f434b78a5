#pragma once

#include "Audio/CAudioParamUndo.h"
#include "Core/CClassInfo.h"
#include "Core/CObject.h"

namespace orv {

class CError;

// Tag "audio:interface-base": the audio side's end of the parameter
// interface of an instance. It keeps the instance's one undo history, which
// the parameter registries name as their "param-undo", with the parameter
// collector of its "param-collector" attribute.
class CAudioInterfaceBase : public CAudioParamUndo {
public:
  CAudioInterfaceBase() noexcept = default;
  ~CAudioInterfaceBase() override;

  static CObject* create() { return new CAudioInterfaceBase(); }
  static void registerEvents(CClassInfo* info) { CAudioParamUndo::registerEvents(info); }

  // The undo history's initialisation ("undo-count-max"), then the
  // required "param-collector", which becomes the history's collector.
  CError* init() override;
};

} // namespace orv
