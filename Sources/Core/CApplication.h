#pragma once

#include <cstddef>

#include "Core/CCheckedObject.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CString.h"

namespace orv {

class CError;
class CObject;
class CProductIdentity;
struct CreatorTable;
struct EmbeddedResourceRow;

// The one application of the process. Its start-up registers the module's
// creator tables and embedded resources and loads "SharedData.xml" into the
// shared root; it then makes the roots of plug-in instances and editors.
// It holds no state: what it builds hangs off the global pointers.
//
// A module starts the library with startModule() from one static
// initialiser (after the start time, the seed, the log, the allocator and
// orv::emptyString, which are constant or priority initialised):
// startLibrary (the product's identity, the platform layer's reports), the
// build information, the resource map, the three application-data
// stores, the shared root's release, the creator registry, then
// createApplication(), then finalizeApplication() registered for unload.
// Static destruction runs in reverse: the class records and the creator
// registry are freed before the shared root is destroyed.
//
// When the environment variable ORV_LOG_FILE holds an absolute path at
// start-up, the log is appended to that file (the product has no log file
// of its own; tests and the loader read the module's log there).
class CApplication : public CCheckedObject {
public:
  static constexpr const char* kSharedDataName = "SharedData.xml";
  static constexpr const char* kLogFileVariable = "ORV_LOG_FILE";

  CApplication() noexcept = default;
  CApplication(const CApplication&) = delete;
  CApplication& operator=(const CApplication&) = delete;

  static void* operator new(std::size_t n) { return COrvMemAllocator::allocate(n); }
  static void operator delete(void* p) noexcept {
    if (p)
      COrvMemAllocator::free(p);
  }

  // Logs "Initializing application...", registers the creator tables and
  // the resource table given to setModuleTables and loads the shared root.
  // The errors of these steps are logged and deleted; returns null.
  [[nodiscard]] CError* init();
  // Creates the shared root (without an event host) and loads the named
  // data set into it with its lifecycle; an empty name runs init, postInit
  // and initChilds. Fails, changing nothing, when a shared root exists. On
  // a later error the shared root stays as far as it was built.
  [[nodiscard]] CError* initSharedObject(const CString& name);
  // A new root with its own event host, loaded like the shared root. Fails
  // when there is no shared root. out is set only on success; the caller
  // destroys the root with CObject::destroy.
  [[nodiscard]] CError* initRootObject(CObject*& out, const CString& name);
  // Logs "Finalizing application..." and frees the application. The shared
  // root is left as it is.
  void finish();

  // The application, or null before its creation, after a failed one and
  // after it was finished.
  static CApplication* get() noexcept;

  // The tables init registers: a null-terminated list of creator tables and
  // a resource table (either may be null).
  static void setModuleTables(const CreatorTable* const* creatorTables,
                              const EmbeddedResourceRow* resources) noexcept;

  // The first start-up step, for modules, tools and tests alike: the
  // product's identity (before anything reads it), and the platform layer
  // reports into the log.
  static void startLibrary(const CProductIdentity& identity) noexcept;

  // The module's static initialisation from the build information on (see
  // above). Call once, from a static initialiser of the module.
  static void startModule(const CProductIdentity& identity, const CreatorTable* const* creatorTables,
                          const EmbeddedResourceRow* resources) noexcept;
  // Set when createApplication failed during startModule.
  static bool startFailed() noexcept;
};

// Runs the system services' start-up step, creates and initialises the
// application. On an error the application is finished again and the error
// returned.
[[nodiscard]] CError* createApplication();
// Finishes the application when there is one and clears the pointer.
void finalizeApplication() noexcept;

} // namespace orv
