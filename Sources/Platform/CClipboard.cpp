#include "Platform/CClipboard.h"

#include <atomic>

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

std::atomic<CClipboard::IBackend*> gBackend{nullptr};

} // namespace

void CClipboard::setBackend(IBackend* backend) noexcept {
  gBackend.store(backend, std::memory_order_release);
}

CClipboard::IBackend& CClipboard::backend() noexcept {
  IBackend* b = gBackend.load(std::memory_order_acquire);
  return b ? *b : headless();
}

void CClipboard::clearHeadless() noexcept { headless().clear(); }

} // namespace orv::plat
