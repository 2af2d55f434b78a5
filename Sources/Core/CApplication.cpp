#include "Core/CApplication.h"

#include <cstdlib>

#include "Core/CAppDataGlobal.h"
#include "Core/CAppDataGroup.h"
#include "Core/CAppDataLocal.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CObject.h"
#include "Core/CObjectEventHost.h"
#include "Core/CProductIdentity.h"
#include "Core/CResourceRegistry.h"
#include "Core/CSystem.h"
#include "Core/CreatorTable.h"
#include "Core/EmbeddedResourceRow.h"
#include "Platform/CReport.h"

namespace orv {

namespace {

constinit CApplication* gApplication = nullptr;
constinit const CreatorTable* const* gCreatorTables = nullptr;
constinit const EmbeddedResourceRow* gResourceTable = nullptr;
constinit bool gStartFailed = false;

// Destroys the shared root at unload. Built before the creator registry, so
// it runs after the class records are gone.
class CSharedRootRelease {
public:
  CSharedRootRelease() noexcept = default;
  ~CSharedRootRelease() {
    if (CObject* root = CObject::getSharedRoot()) {
      CObject::setSharedRoot(nullptr);
      root->destroy();
    }
  }
};

// Finalises the application at unload. A static of the module, so that
// dlclose runs it: an atexit handler can belong to the process instead (the
// thread sanitizer's atexit does that) and then run after the code is gone.
class CApplicationRelease {
public:
  CApplicationRelease() noexcept = default;
  ~CApplicationRelease() { finalizeApplication(); }
};

// Loads a data set into a new root, or runs the root's lifecycle alone.
[[nodiscard]] CError* loadRoot(CObject* root, const CString& name) {
  if (!name.isEmpty())
    return root->loadXMLData(name, true);
  if (CError* error = root->init())
    return error;
  if (CError* error = root->postInit())
    return error;
  return root->initChilds();
}

} // namespace

CError* CApplication::init() {
  log("Initializing application...");
  CObject::registerEvents(CCreatorRegistry::instance().defaultClassInfo());
  if (gCreatorTables != nullptr) {
    for (const CreatorTable* const* table = gCreatorTables; *table != nullptr; ++table) {
      if (CError* error = CObject::registerCreators(*table))
        logAndRelease(error);
    }
  }
  if (gResourceTable != nullptr)
    CResourceRegistry::registerTable(gResourceTable);
  if (CError* error = initSharedObject(CString(kSharedDataName)))
    logAndRelease(error);
  return nullptr;
}

CError* CApplication::initSharedObject(const CString& name) {
  if (CObject::getSharedRoot() != nullptr)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CApplication_initSharedObject Shared object already exists.");
  CObject* root = new CObject();
  CObject::setSharedRoot(root);
  root->initRoot(nullptr);
  if (CError* error = loadRoot(root, name))
    return ORV_ERROR(error);
  return nullptr;
}

CError* CApplication::initRootObject(CObject*& out, const CString& name) {
  if (CObject::getSharedRoot() == nullptr)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CApplication_initRootObject No shared object created.");
  CObject* root = new CObject();
  root->initRoot(new CObjectEventHost());
  if (CError* error = loadRoot(root, name)) {
    root->destroy();
    return ORV_ERROR(error);
  }
  out = root;
  return nullptr;
}

void CApplication::finish() {
  log("Finalizing application...");
  delete this;
}

CApplication* CApplication::get() noexcept {
  return gApplication;
}

void CApplication::setModuleTables(const CreatorTable* const* creatorTables,
                                   const EmbeddedResourceRow* resources) noexcept {
  gCreatorTables = creatorTables;
  gResourceTable = resources;
}

void CApplication::startLibrary(const CProductIdentity& identity) noexcept {
  CProductIdentity::set(identity);
  plat::CReport::setSink([](const char* text) noexcept { log(text); });
}

void CApplication::startModule(const CProductIdentity& identity,
                               const CreatorTable* const* creatorTables,
                               const EmbeddedResourceRow* resources) noexcept {
  startLibrary(identity);
  const char* logFile = std::getenv(kLogFileVariable);
  if (logFile != nullptr && logFile[0] == '/')
    CLog::setFilePath(logFile);

  // Built in this order, destroyed in the reverse one.
  CSystem::getBuildInfo();
  CResourceRegistry::resourceMap();
  CAppDataGlobal::instance();
  CAppDataGroup::instance();
  CAppDataLocal::instance();
  static CSharedRootRelease sharedRootRelease;
  CCreatorRegistry::instance();

  setModuleTables(creatorTables, resources);
  if (CError* error = createApplication()) {
    gStartFailed = true;
    CSystem::showErrorMessage(error);
  }
  // Built last, so it runs before the stores and the registries go.
  static CApplicationRelease applicationRelease;
}

bool CApplication::startFailed() noexcept {
  return gStartFailed;
}

[[nodiscard]] CError* createApplication() {
  CSystem::initBundlePaths();
  gApplication = new CApplication();
  if (CError* error = gApplication->init()) {
    gApplication->finish();
    gApplication = nullptr;
    return ORV_ERROR(error);
  }
  return nullptr;
}

void finalizeApplication() noexcept {
  if (gApplication != nullptr) {
    CApplication* application = gApplication;
    gApplication = nullptr;
    application->finish();
  }
}

} // namespace orv
