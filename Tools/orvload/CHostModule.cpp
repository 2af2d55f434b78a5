#include "CHostModule.h"

#include <dlfcn.h>
#include <sys/stat.h>

namespace orvload {

CHostModule::~CHostModule() {
  if (handle != nullptr)
    unload();
}

std::string CHostModule::modulePath(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))
    return path;
  std::string folder = path;
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  const size_t slash = folder.rfind('/');
  std::string name = slash == std::string::npos ? folder : folder.substr(slash + 1);
  if (name.size() > 5 && name.compare(name.size() - 5, 5, ".vst3") == 0)
    name.resize(name.size() - 5);
  return folder + "/Contents/x86_64-linux/" + name + ".so";
}

bool CHostModule::load(const std::string& path, std::string& error) {
  const std::string file = modulePath(path);
  handle = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    error = dlerror();
    return false;
  }
  auto entry = reinterpret_cast<EntryFunction>(dlsym(handle, "ModuleEntry"));
  exitFunction = reinterpret_cast<ExitFunction>(dlsym(handle, "ModuleExit"));
  factoryFunction = reinterpret_cast<FactoryFunction>(dlsym(handle, "GetPluginFactory"));
  if (entry == nullptr || exitFunction == nullptr || factoryFunction == nullptr) {
    error = "the module lacks ModuleEntry, ModuleExit or GetPluginFactory";
    dlclose(handle);
    handle = nullptr;
    return false;
  }
  if (!entry(handle)) {
    error = "ModuleEntry answered false";
    dlclose(handle);
    handle = nullptr;
    return false;
  }
  heldFactory = factoryFunction();
  if (heldFactory == nullptr) {
    error = "GetPluginFactory answered null";
    exitFunction();
    dlclose(handle);
    handle = nullptr;
    return false;
  }
  return true;
}

Steinberg::IPluginFactory* CHostModule::callGetPluginFactory() const {
  return factoryFunction != nullptr ? factoryFunction() : nullptr;
}

void* CHostModule::symbol(const char* name) const {
  return handle != nullptr ? dlsym(handle, name) : nullptr;
}

CHostModule::CUnload CHostModule::unload() {
  CUnload result;
  if (heldFactory != nullptr) {
    result.factoryRefsLeft = heldFactory->release();
    heldFactory = nullptr;
  }
  if (exitFunction != nullptr)
    result.exitAnswer = exitFunction();
  if (handle != nullptr)
    result.closed = dlclose(handle) == 0;
  handle = nullptr;
  exitFunction = nullptr;
  factoryFunction = nullptr;
  return result;
}

} // namespace orvload
