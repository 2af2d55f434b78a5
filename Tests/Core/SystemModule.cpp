// A small module for the bundle-path test: it carries its own copy of the
// library, starts it under the test identity and reports the bundle paths
// that copy finds.

#include <cstddef>
#include <cstring>

#include "Core/CApplication.h"
#include "Core/CSystem.h"
#include "Core/CUTF8String.h"
#include "Support/TestIdentity.h"

namespace {

void copyOut(const orv::CString& text, char* out, size_t size) {
  const orv::CUTF8String utf8(text);
  std::strncpy(out, utf8.data(), size - 1);
  out[size - 1] = 0;
}

} // namespace

extern "C" __attribute__((visibility("default"))) void orvTestBundlePaths(char* bundlePath,
                                                                          char* moduleFolder,
                                                                          size_t size) {
  orv::CApplication::startLibrary(orv::test::testIdentity());
  orv::CSystem::initBundlePaths();
  copyOut(orv::CSystem::getBundlePath(), bundlePath, size);
  copyOut(orv::CSystem::getModuleFolder(), moduleFolder, size);
}
