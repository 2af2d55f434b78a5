#pragma once

// The three functions a Linux VST3 module exports, and nothing else (the
// module's version script names them). Each module defines them once:
//   bool ModuleEntry(void*)  { return orv::vst::CModuleEntry::enter(<usable>); }
//   bool ModuleExit()        { return orv::vst::CModuleEntry::exit(); }
//   GetPluginFactory()       the cached factory (CPluginFactory::getCached)
//                            or a new one, or null when the module cannot
//                            make one.

#include "pluginterfaces/base/ipluginbase.h"

extern "C" {
SMTG_EXPORT_SYMBOL bool ModuleEntry(void* sharedLibraryHandle);
SMTG_EXPORT_SYMBOL bool ModuleExit();
SMTG_EXPORT_SYMBOL Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory();
}
