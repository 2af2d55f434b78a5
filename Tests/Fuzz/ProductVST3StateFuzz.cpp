// The host's state handed to the product's VST3 instance through the
// component's setState (the host's IBStream, our stream adapter, the
// instance's state): a refused state answers kResultFalse and changes
// nothing the host can read back; an accepted one saves and loads back to
// the same bytes.

#include <pthread.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "Audio/VST/CAudioWrapperVST3.h"
#include "Core/CApplication.h"
#include "FuzzSupport.h"
#include "Platform/CMainLoop.h"
#include "Products/ProductApplication.h"
#include "Support/CScratchStores.h"
#include "TandemEcho/ProductIdentity.h"
#include "pluginterfaces/base/ibstream.h"
#include "pluginterfaces/vst/ivstcomponent.h"

using namespace orv;

namespace {

using orv::fuzz::check;
using Bytes = std::vector<uint8_t>;
using namespace Steinberg;

// Bytes in memory, read and written a few at a time.
class CMemoryHostStream : public IBStream {
public:
  explicit CMemoryHostStream(Bytes content = {}) : bytes(std::move(content)) {}
  tresult PLUGIN_API queryInterface(const TUID, void** obj) override {
    *obj = nullptr;
    return kNoInterface;
  }
  uint32 PLUGIN_API addRef() override { return 1; }
  uint32 PLUGIN_API release() override { return 1; }
  tresult PLUGIN_API read(void* buffer, int32 numBytes, int32* numBytesRead) override {
    int64_t n = std::min<int64_t>(numBytes, 7);
    n = std::max<int64_t>(std::min<int64_t>(n, int64_t(bytes.size()) - position), 0);
    if (n > 0)
      std::memcpy(buffer, bytes.data() + position, size_t(n));
    position += n;
    *numBytesRead = int32(n);
    return kResultOk;
  }
  tresult PLUGIN_API write(void* buffer, int32 numBytes, int32* numBytesWritten) override {
    const auto* from = static_cast<const uint8_t*>(buffer);
    bytes.insert(bytes.end(), from, from + numBytes);
    position = int64_t(bytes.size());
    *numBytesWritten = numBytes;
    return kResultOk;
  }
  tresult PLUGIN_API seek(int64 pos, int32 mode, int64* result) override {
    const int64_t to = mode == kIBSeekSet ? pos : mode == kIBSeekCur ? position + pos : int64_t(bytes.size()) + pos;
    if (to < 0)
      return kResultFalse;
    position = to;
    if (result != nullptr)
      *result = to;
    return kResultOk;
  }
  tresult PLUGIN_API tell(int64* pos) override {
    *pos = position;
    return kResultOk;
  }

  Bytes bytes;
  int64_t position = 0;
};

// One initialised instance for the whole run (fuzz::lasting), released at
// exit.
class CInstance {
public:
  CInstance() {
    CApplication::startLibrary(getProductIdentity());
    stores.emplace("fuzz-vst3");
    check(test::startProductApplication() == nullptr, "the product's application did not start");
    plat::CMainLoop::instance().setMainThread(pthread_self());
    FUnknown* unknown = vst::CAudioWrapperVST3::createInstance(nullptr);
    check(unknown->queryInterface(Vst::IComponent::iid, reinterpret_cast<void**>(&component)) == kResultOk,
          "the instance is no component");
    unknown->release();
    check(component->initialize(nullptr) == kResultOk, "the instance did not initialise");
  }
  ~CInstance() {
    component->terminate();
    component->release();
    test::stopProductApplication();
    stores.reset();
  }

  Bytes getState() {
    CMemoryHostStream out;
    check(component->getState(&out) == kResultOk, "the state cannot be written");
    return out.bytes;
  }
  bool setState(const Bytes& bytes) {
    CMemoryHostStream in(bytes);
    return component->setState(&in) == kResultOk;
  }

private:
  std::optional<test::CScratchStores> stores;
  Vst::IComponent* component = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20))
    return 0;
  CInstance& instance = fuzz::lasting<CInstance>();
  static const Bytes initial = instance.getState();
  const Bytes before = instance.getState();
  if (!instance.setState(Bytes(data, data + size))) {
    check(instance.getState() == before, "a refused state changed the instance");
    return 0;
  }
  fuzz::checkStateRoundTrip([&] { return instance.getState(); },
                            [&](const Bytes& bytes) { return instance.setState(bytes); }, initial);
  return 0;
}
