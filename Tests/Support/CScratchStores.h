#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "Core/CAppDataGlobal.h"
#include "Core/CAppDataGroup.h"
#include "Core/CAppDataLocal.h"
#include "Core/CString.h"
#include "Support/CScratchFolder.h"

namespace orv::test {

// A scratch folder under /tmp for the per-user stores: XDG_CONFIG_HOME is its
// "config" folder, HOME its "home" folder, and the three stores work their
// folders out from its "modules/" folder, so no user file is read or
// written. Everything is put back and the folder removed on destruction.
class CScratchStores {
public:
  explicit CScratchStores(const std::string& name)
      : folder(name), root(folder.path), oldConfig(read("XDG_CONFIG_HOME")), oldHome(read("HOME")) {
    config = root + "/config";
    setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    setenv("HOME", (root + "/home").c_str(), 1);
    setModuleFolders(CString((root + "/modules/").c_str()));
  }
  ~CScratchStores() {
    setModuleFolders(CString());
    restore("XDG_CONFIG_HOME", oldConfig);
    restore("HOME", oldHome);
  }
  CScratchStores(const CScratchStores&) = delete;
  CScratchStores& operator=(const CScratchStores&) = delete;

private:
  CScratchFolder folder; // removed after everything is put back

public:
  std::string root;
  std::string config;

private:
  static std::optional<std::string> read(const char* name) {
    const char* value = getenv(name);
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
  }
  static void restore(const char* name, const std::optional<std::string>& value) {
    if (value)
      setenv(name, value->c_str(), 1);
    else
      unsetenv(name);
  }
  static void setModuleFolders(const CString& folder) {
    CAppDataGlobal::instance().setModuleFolder(folder);
    CAppDataGroup::instance().setModuleFolder(folder);
    CAppDataLocal::instance().setModuleFolder(folder);
  }

  std::optional<std::string> oldConfig;
  std::optional<std::string> oldHome;
};

// CScratchStores for a whole test program:
// `::testing::AddGlobalTestEnvironment(new CScratchStoresEnvironment("name"))`.
class CScratchStoresEnvironment : public ::testing::Environment {
public:
  explicit CScratchStoresEnvironment(std::string folderName) : name(std::move(folderName)) {}
  void SetUp() override { stores = std::make_unique<CScratchStores>(name); }
  void TearDown() override { stores.reset(); }
  // The config folder (XDG_CONFIG_HOME) while the program runs.
  const std::string& config() const { return stores->config; }

private:
  std::string name;
  std::unique_ptr<CScratchStores> stores;
};

} // namespace orv::test
