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

// One started instance for the whole run, torn down at exit.
class CWrapperInstance {
public:
  static CWrapperInstance& get() {
    static CWrapperInstance* made = [] {
      auto* p = new CWrapperInstance();
      std::atexit([] { delete made; });
      return p;
    }();
    return *made;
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
  // Every defined parameter's saved values and the current program.
  std::vector<std::string> snapshot() {
    std::vector<std::string> out;
    for (const std::string& name : params) {
      CAudioParam* p = wrapper->getCollector()->findParam(CString(name.c_str()));
      if (p == nullptr)
        continue;
      CByteArray blob;
      p->saveValues(blob, nullptr, -1);
      out.emplace_back(reinterpret_cast<const char*>(blob.data()), size_t(blob.length()));
    }
    CStringArray names;
    int32_t current = -1;
    wrapper->getParamRegistry()->getPresetNames(false, names, current);
    out.push_back(std::to_string(current));
    return out;
  }

private:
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
  std::optional<test::CScratchStores> stores;
  std::unique_ptr<CFuzzWrapper> wrapper;
  std::vector<std::string> params;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20))
    return 0;
  CWrapperInstance& instance = CWrapperInstance::get();
  static const Bytes initial = instance.getState();
  const std::vector<std::string> before = instance.snapshot();
  if (!instance.setState(data, size)) {
    check(instance.snapshot() == before, "a refused state changed the instance");
    return 0;
  }
  const Bytes state = instance.getState();
  check(instance.setState(state.data(), state.size()), "the saved state does not load");
  check(instance.getState() == state, "the state changed in a round trip");
  check(instance.setState(initial.data(), initial.size()), "the first state does not load again");
  return 0;
}
