// Loads and unloads the built module TandemEcho.so through its bundle path.

#include <dlfcn.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ModuleLogSupport.h"
#include "pluginterfaces/base/ipluginbase.h"

namespace {

using EntryFunction = bool (*)(void*);
using ExitFunction = bool (*)();
using FactoryFunction = Steinberg::IPluginFactory* (*)();

class TandemEchoModuleTest : public orv::test::CModuleLogFixture {
protected:
  // One load, entry, factory, exit and unload; what the module answered.
  struct CLoad {
    bool entered = false, exited = false;
    std::string className, category;
    Steinberg::uint32 refsLeft = 1;
  };
  CLoad loadOnce() {
    CLoad load;
    void* module = dlopen(ORV_TANDEMECHO_MODULE, RTLD_NOW | RTLD_LOCAL);
    EXPECT_NE(module, nullptr) << dlerror();
    if (module == nullptr)
      return load;
    auto entry = reinterpret_cast<EntryFunction>(dlsym(module, "ModuleEntry"));
    auto exit = reinterpret_cast<ExitFunction>(dlsym(module, "ModuleExit"));
    auto factoryFunction = reinterpret_cast<FactoryFunction>(dlsym(module, "GetPluginFactory"));
    // The library stays inside the module.
    EXPECT_EQ(dlsym(module, "_ZN3orv12CApplication3getEv"), nullptr);
    EXPECT_NE(entry, nullptr);
    EXPECT_NE(exit, nullptr);
    EXPECT_NE(factoryFunction, nullptr);
    if (entry != nullptr && exit != nullptr && factoryFunction != nullptr) {
      load.entered = entry(module);
      if (Steinberg::IPluginFactory* factory = factoryFunction()) {
        Steinberg::PClassInfo info;
        if (factory->getClassInfo(0, &info) == Steinberg::kResultOk) {
          load.className = info.name;
          load.category = info.category;
        }
        load.refsLeft = factory->release();
      }
      load.exited = exit();
    }
    EXPECT_EQ(dlclose(module), 0);
    return load;
  }
};

TEST_F(TandemEchoModuleTest, LoadingStartsTheLibraryAndUnloadingFinishesIt) {
  const CLoad load = loadOnce();
  EXPECT_TRUE(load.entered);
  EXPECT_TRUE(load.exited);
  EXPECT_EQ(load.className, "Tandem Echo");
  EXPECT_EQ(load.category, "Audio Module Class");
  EXPECT_EQ(load.refsLeft, 0u);

  // Written by the module before dlclose returned.
  const std::vector<std::string> lines = logLines();
  ASSERT_EQ(lines.size(), 3u) << testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "Initializing application...");
  EXPECT_THAT(lines[1], testing::StartsWith("loadXMLData \"SharedData.xml\" init time: "));
  EXPECT_EQ(lines[2], "Finalizing application...");
}

TEST_F(TandemEchoModuleTest, EveryLoadStartsAgain) {
  const CLoad first = loadOnce();
  const CLoad second = loadOnce();
  EXPECT_TRUE(second.entered);
  EXPECT_EQ(first.className, second.className);
  EXPECT_EQ(second.refsLeft, 0u);

  std::vector<std::string> starts, ends;
  for (const std::string& line : logLines()) {
    if (line == "Initializing application...")
      starts.push_back(line);
    if (line == "Finalizing application...")
      ends.push_back(line);
  }
  EXPECT_EQ(starts.size(), 2u);
  EXPECT_EQ(ends.size(), 2u);
}

} // namespace
