#include "Platform/CClipboard.h"

#include <atomic>

#include "Platform/CClipboardXcb.h"
#include "Platform/CXcbDisplay.h"

namespace orv::plat {

namespace {

class CHeadlessClipboard final : public CClipboard::IBackend {
public:
  bool readText(std::string& bytes, CClipboard::Encoding& encoding) override {
    if (!mHasText)
      return false;
    bytes = mText;
    encoding = CClipboard::Encoding::kUTF8;
    return true;
  }
  bool writeText(const char* utf8, size_t size) override {
    mText.assign(utf8, size);
    mHasText = true;
    return true;
  }
  void clear() {
    mText.clear();
    mHasText = false;
  }

private:
  std::string mText;
  bool mHasText = false;
};

CHeadlessClipboard& headless() noexcept {
  static CHeadlessClipboard clipboard;
  return clipboard;
}

// The X clipboard as a backend.
class CXcbBackend final : public CClipboard::IBackend {
public:
  bool readText(std::string& bytes, CClipboard::Encoding& encoding) override {
    bool latin1 = false;
    if (!CClipboardXcb::instance().readText(bytes, latin1))
      return false;
    encoding = latin1 ? CClipboard::Encoding::kLatin1 : CClipboard::Encoding::kUTF8;
    return true;
  }
  bool writeText(const char* utf8, size_t size) override { return CClipboardXcb::instance().writeText(utf8, size); }
};

std::atomic<CClipboard::IBackend*> gBackend{nullptr};

} // namespace

void CClipboard::setBackend(IBackend* backend) noexcept {
  gBackend.store(backend, std::memory_order_release);
}

CClipboard::IBackend& CClipboard::backend() noexcept {
  if (IBackend* b = gBackend.load(std::memory_order_acquire))
    return *b;
  // The editor's connection, while one is open.
  static CXcbBackend xcb;
  return CXcbDisplay::instance().isConnected() ? static_cast<IBackend&>(xcb) : headless();
}

void CClipboard::clearHeadless() noexcept { headless().clear(); }

} // namespace orv::plat
