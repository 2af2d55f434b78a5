#pragma once

#include "CHostUnknown.h"
#include "pluginterfaces/vst/ivsthostapplication.h"

namespace orvload {

// The host context handed to initialize: its name is "orvload"; it makes
// attribute lists for the plug-in and nothing else (no messages).
class CHostApplication final : public CHostUnknown<Steinberg::Vst::IHostApplication> {
public:
  Steinberg::tresult PLUGIN_API getName(Steinberg::Vst::String128 name) override;
  Steinberg::tresult PLUGIN_API createInstance(Steinberg::TUID cid, Steinberg::TUID iid, void** obj) override;
};

} // namespace orvload
