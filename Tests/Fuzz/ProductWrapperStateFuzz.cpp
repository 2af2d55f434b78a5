// The host's state handed to a plug-in instance of the product
// (CAudioWrapper::setState): a refused state changes nothing, an accepted
// one leaves a state that saves and loads back to the same bytes.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamDef.h"
#include "Audio/CAudioParamRegistry.h"
#include "Audio/CAudioWrapper.h"
#include "Core/CApplication.h"
#include "Core/CByteArray.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CObject.h"
#include "Core/CResourceRegistry.h"
#include "Core/CWriteSeqBuffer.h"
#include "Core/EmbeddedResourceRow.h"
#include "FuzzSupport.h"
#include "Products/PluginTestSupport.h"
#include "Products/ProductApplication.h"
#include "Support/CScratchStores.h"
#include "Support/TestText.h"
#include "TandemEcho/CreatorTables.h"
#include "TandemEcho/ProductIdentity.h"

using namespace orv;

namespace {

using orv::fuzz::check;
using Bytes = std::vector<uint8_t>;

class CFuzzWrapper : public CAudioWrapper {
public:
  void setHostParamValue(int32_t, double) override {}
  void onProgramChanged(const CUpdateRecord*) override {}
  void beginHostEdit(int32_t) override {}
  void endHostEdit(int32_t) override {}
};

// One started instance for the whole run (fuzz::lasting), torn down at
// exit.
class CWrapperInstance {
public:
  CWrapperInstance() {
    CApplication::startLibrary(getProductIdentity());
    stores.emplace("fuzz-wrapper");
    check(test::startProductApplication() == nullptr, "the product's application did not start");
    wrapper = std::make_unique<CFuzzWrapper>();
    check(wrapper->init() == nullptr, "the instance did not initialise");
    wrapper->onHostInitialized();
    params = test::productParamNames();
  }
  ~CWrapperInstance() {
    wrapper.reset();
    test::stopProductApplication();
    stores.reset();
  }

  Bytes getState() {
    CWriteSeqBuffer out;
    check(wrapper->getState(out) == nullptr, "the state cannot be written");
    CByteArray data;
    out.getData(data);
    return Bytes(data.data(), data.data() + data.length());
  }
  bool setState(const uint8_t* data, size_t size) {
    CMemoryReader in(data, int32_t(size));
    CError* err = wrapper->setState(in);
    const bool ok = err == nullptr;
    CError::release(err);  // a refusal is the expected answer to most inputs
    return ok;
  }
  // Every defined parameter's saved values, the programs and the undo
  // history.
  std::vector<std::string> snapshot() {
    return test::instanceSnapshot(wrapper->getCollector(), wrapper->getParamRegistry(), wrapper->getInterfaceBase(),
                                  params);
  }

private:
  std::optional<test::CScratchStores> stores;
  std::unique_ptr<CFuzzWrapper> wrapper;
  std::vector<std::string> params;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20))
    return 0;
  CWrapperInstance& instance = fuzz::lasting<CWrapperInstance>();
  static const Bytes initial = instance.getState();
  const std::vector<std::string> before = instance.snapshot();
  if (!instance.setState(data, size)) {
    check(instance.snapshot() == before, "a refused state changed the instance");
    return 0;
  }
  fuzz::checkStateRoundTrip([&] { return instance.getState(); },
                            [&](const Bytes& bytes) { return instance.setState(bytes.data(), bytes.size()); },
                            initial);
  return 0;
}
