#pragma once

namespace orv {

// Who the library runs for, given by the product (the module's start-up, or
// the main of a tool or test) before anything else starts: the library
// holds no product name of its own. The per-user stores are named after it
// ("<maker>/", "<maker>/<category>/", "<maker>/<category>/<product>/"
// below the preferences folder, "<product>/" beside the bundle) and the
// build information's "_bundle-id" is its bundle id. The texts are the
// caller's and must outlive the library (string literals).
class CProductIdentity {
public:
  const char* maker = "";
  const char* category = "";
  const char* product = "";
  const char* bundleId = "";

  // True when every name is given.
  bool isComplete() const noexcept;

  // Set once, before the stores or the build information are first used
  // (CApplication::startLibrary does it).
  static void set(const CProductIdentity& identity) noexcept;
  // The identity set; all names empty before.
  static const CProductIdentity& get() noexcept;
};

} // namespace orv
