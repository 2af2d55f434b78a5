// The module's three exports: the Linux VST3 entry points over the
// instance's factory.

#include "Audio/VST/CAudioWrapperVST3.h"
#include "Audio/VST/CModuleEntry.h"
#include "Audio/VST/VSTModuleExports.h"
#include "Core/CApplication.h"

bool ModuleEntry(void*) {
  // Without the application (its start-up failed) no instance could work.
  return orv::vst::CModuleEntry::enter(orv::CApplication::get() != nullptr);
}

bool ModuleExit() {
  return orv::vst::CModuleEntry::exit();
}

Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory() {
  return orv::vst::CAudioWrapperVST3::getPluginFactory();
}
