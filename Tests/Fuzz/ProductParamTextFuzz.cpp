// The host's typed texts turned into values by the converters, through the
// product's host-visible parameters. Byte 0 picks the parameter (modulo
// their count); the rest is the text, UTF-8.
// Every text gives a finite normalised value in [0, 1]; the display text of
// that value reads back to a value whose display text is the same.

#include <cmath>
#include <cstdint>

#include "Audio/CAudioExtParam.h"
#include "Audio/CAudioExtParamList.h"
#include "Core/CString.h"
#include "ProductFuzzSupport.h"

using namespace orv;

namespace {

using orv::fuzz::check;

bool isNormalized(double v) { return std::isfinite(v) && v >= 0.0 && v <= 1.0; }

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1 || size > (1u << 16))
    return 0;
  test::CPluginInstance& plugin = fuzz::CProductInstance::get().instance();
  const int32_t count = plugin.extParams->getCount();
  check(count > 0, "the product has no host-visible parameters");
  CAudioExtParam* param = plugin.extParams->getEntry(data[0] % count);

  CString text;
  text.setUTF8(reinterpret_cast<const char*>(data + 1), int32_t(size - 1));
  const double value = param->parseNormalized(text);
  check(isNormalized(value), "a text gave a value outside [0, 1]");
  const CString shown = param->formatNormalized(value);
  const double again = param->parseNormalized(shown);
  check(isNormalized(again), "a display text gave a value outside [0, 1]");
  check(param->formatNormalized(again) == shown, "a display text does not read back");

  // The host sets what it typed, then the default again.
  const double before = param->getNormalized();
  param->setNormalized(value);
  check(isNormalized(param->getNormalized()), "a set value is outside [0, 1]");
  param->setNormalized(before);
  return 0;
}
