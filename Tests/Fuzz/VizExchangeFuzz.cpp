// The visualisation exchange's readers over arbitrary bytes: "viz-data"
// (byte 0 even) or "export-slot-names" (odd), read twice when bit 1 is set
// so that waiting records meet a second message, with listeners on the
// slots "meter" and "scope" (one of them leaving in its callback). A stream
// without position for bit 7; the rest is the data.

#include <cstdint>

#include "Audio/CAudioVizData.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "FuzzSupport.h"
#include "ObjectFuzzSupport.h"
#include "UI/CVizExchange.h"
#include "UI/CVizListener.h"

using namespace orv;

namespace {

using orv::fuzz::check;
using orv::fuzz::CPlainReader;

class CFuzzListener : public CVizListener {
public:
  void onVizInactive() override {}
  void onVizData(const CString& slot, const CAudioVizData& record) override {
    check(!slot.isEmpty(), "a record without its slot");
    check(record.refCount > 0, "a released record");
    if (leaveOnData && getVizHost() != nullptr)
      getVizHost()->removeListener(this);
  }
  bool leaveOnData = false;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20))
    return 0;
  static const bool registered = [] {
    CCreatorRegistry::instance().clear();
    orv::fuzz::registerTag("ui:viz-exchange", &CVizExchange::create, &CVizExchange::registerEvents);
    return true;
  }();
  (void)registered;
  CObject* root = CObject::create();
  root->initRoot(nullptr);
  CObject* made = nullptr;
  CError::release(root->addChild(made, CString("ui:viz-exchange"), CString("viz"), false));
  auto* exchange = dynamic_cast<CVizExchange*>(made);
  check(exchange != nullptr, "no exchange");
  CFuzzListener stays;
  CFuzzListener leaves;
  leaves.leaveOnData = true;
  exchange->addListener(&stays, CString("meter"), -1, -1, -1);
  exchange->addListener(&stays, CString("scope"), 4, -1, -1);
  exchange->addListener(&leaves, CString("meter"), -1, -1, -1);

  const bool names = (data[0] & 1) != 0;
  const int rounds = (data[0] & 2) != 0 ? 2 : 1;
  for (int round = 0; round < rounds; ++round) {
    CMemoryReader positioned(data + 1, int32_t(size - 1));
    CPlainReader unpositioned(data + 1, int32_t(size - 1));
    CInputStream& in = (data[0] & 0x80) != 0 ? static_cast<CInputStream&>(unpositioned) : positioned;
    CError::release(names ? exchange->onExportSlotNames(in) : exchange->onVizData(in));
    check(exchange->getPendingCount() >= 0 && exchange->getPendingCount() <= CVizExchange::kMaxPending,
          "too many waiting records");
  }
  root->destroy();
  check(stays.getVizHost() == nullptr, "a listener still bound to a destroyed exchange");
  return 0;
}
