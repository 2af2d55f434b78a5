#pragma once

#include "Core/CAttrHandlerMap.h"
#include "Core/CError.h"
#include "Core/CEventMap.h"

namespace orv {

// The class record of one registered tag (or the default record of plain
// objects and roots): the attribute handlers and events its class
// understands. Objects point into it and never free it.
class CClassInfo {
public:
  CAttrHandlerMap attrHandlers;
  CEventMap events;
};

} // namespace orv

// Bindings for registerEvents functions. Each entry calls the class's member
// and adds the binding's location to an error it returns.
//   ORV_BIND_ATTR(info, "fps", CTimerQueued, onAttrFps);      // CError* onAttrFps(CAttrValue&)
//   ORV_BIND_EVENT(info, "tick", CTimerQueued, onTick);       // CError* onTick()
//   ORV_BIND_EVENT_DATA(info, "press", CButton, onPress);     // CError* onPress(CAttrMap&)
#define ORV_BIND_ATTR(info, name, Class, method)                                              \
  (info)->attrHandlers.add(name, [](::orv::CObject* object_, ::orv::CAttrValue& value_) -> ::orv::CError* { \
    if (::orv::CError* error_ = static_cast<Class*>(object_)->method(value_))                 \
      return ORV_ERROR(error_);                                                                \
    return nullptr;                                                                            \
  })
#define ORV_BIND_EVENT(info, name, Class, method)                                             \
  (info)->events.addPlain(name, [](::orv::CObject* object_) -> ::orv::CError* {               \
    if (::orv::CError* error_ = static_cast<Class*>(object_)->method())                       \
      return ORV_ERROR(error_);                                                                \
    return nullptr;                                                                            \
  })
#define ORV_BIND_EVENT_DATA(info, name, Class, method)                                        \
  (info)->events.addData(name, [](::orv::CObject* object_, ::orv::CAttrMap& data_) -> ::orv::CError* { \
    if (::orv::CError* error_ = static_cast<Class*>(object_)->method(data_))                  \
      return ORV_ERROR(error_);                                                                \
    return nullptr;                                                                            \
  })
