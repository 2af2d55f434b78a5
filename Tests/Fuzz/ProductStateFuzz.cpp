// The host's state and preset streams applied to a product instance, through
// the master registry's check-then-apply path. Byte 0: bit 0 wraps the rest
// as the host's state (one "aprs" zlib block) instead of a bare preset
// record, bit 1 leaves the persistent parameters out, bit 2 applies to
// group 0 instead of every group; the rest is the stream.
// A refused stream changes nothing; an accepted one leaves a state that
// saves and loads back to the same bytes.

#include <cstdint>
#include <vector>

#include "Audio/CAudioParamRegistry.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "ProductFuzzSupport.h"

using namespace orv;

namespace {

using orv::fuzz::check;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 20))
    return 0;
  fuzz::CProductInstance& product = fuzz::CProductInstance::get();
  test::CPluginInstance& plugin = product.instance();
  static const test::Bytes initial = plugin.getState();
  const bool asState = (data[0] & 1) != 0;
  const bool persistent = (data[0] & 2) == 0;
  const int32_t group = (data[0] & 4) != 0 ? 0 : -1;

  const std::vector<std::string> before = plugin.snapshot(product.params());
  bool applied = false;
  if (asState) {
    applied = plugin.setState(test::Bytes(data + 1, data + size)).empty();
  } else {
    CMemoryReader in(data + 1, int32_t(size - 1));
    CError* err = plugin.master->activatePreset(in, persistent, group);
    applied = err == nullptr;
    CError::release(err); // a refusal is the expected answer to most inputs
  }
  if (!applied) {
    check(plugin.snapshot(product.params()) == before, "a refused stream changed the instance");
    return 0;
  }
  fuzz::checkStateRoundTrip([&] { return plugin.getState(); },
                            [&](const test::Bytes& bytes) { return plugin.setState(bytes).empty(); }, initial);
  return 0;
}
