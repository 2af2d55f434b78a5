#pragma once

#include <string>

#include "pluginterfaces/base/ipluginbase.h"

namespace orvload {

// One loaded VST3 module: dlopen of the .so (a ".vst3" bundle folder names
// Contents/x86_64-linux/<name>.so), ModuleEntry, and the factory from
// GetPluginFactory, whose reference the module object holds. unload gives
// that reference back, calls ModuleExit and closes the module.
class CHostModule {
public:
  CHostModule() = default;
  ~CHostModule();
  CHostModule(const CHostModule&) = delete;
  CHostModule& operator=(const CHostModule&) = delete;

  // The .so inside a bundle folder, or path itself.
  static std::string modulePath(const std::string& path);

  bool load(const std::string& path, std::string& error);
  Steinberg::IPluginFactory* factory() const noexcept { return heldFactory; }
  // One more GetPluginFactory call (a new reference for the caller).
  Steinberg::IPluginFactory* callGetPluginFactory() const;
  // What the last release of the factory returned (0 when the module
  // destroyed it), ModuleExit's answer and dlclose's.
  struct CUnload {
    Steinberg::uint32 factoryRefsLeft = 0;
    bool exitAnswer = false;
    bool closed = false;
  };
  CUnload unload();
  bool isLoaded() const noexcept { return handle != nullptr; }
  // The module's own diagnostic query, when it exports one.
  void* symbol(const char* name) const;

private:
  using EntryFunction = bool (*)(void*);
  using ExitFunction = bool (*)();
  using FactoryFunction = Steinberg::IPluginFactory* (*)();

  void* handle = nullptr;
  ExitFunction exitFunction = nullptr;
  FactoryFunction factoryFunction = nullptr;
  Steinberg::IPluginFactory* heldFactory = nullptr;
};

} // namespace orvload
