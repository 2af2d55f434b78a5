#include "ParameterText.h"

namespace orvload {

using namespace Steinberg;
using namespace Steinberg::Vst;

namespace {

// The value's text with the parameter's units; "?" when it has none.
std::string valueText(IEditController* c, const ParameterInfo& info, ParamValue value) {
  String128 text{};
  if (c->getParamStringByValue(info.id, value, text) != kResultTrue)
    return "?";
  std::string out = ascii(text);
  if (info.units[0] != 0) {
    out += ' ';
    out += ascii(info.units);
  }
  return out;
}

} // namespace

std::string ascii(const TChar* text) {
  std::string out;
  for (int i = 0; i < 128 && text[i] != 0; ++i)
    out.push_back(text[i] < 128 ? char(text[i]) : '?');
  return out;
}

bool setParameterByText(IEditController* controller, const std::string& title, const std::string& text,
                        std::string& error, ParamID* id, ParamValue* value) {
  const int32 count = controller->getParameterCount();
  std::string titles;
  for (int32 i = 0; i < count; ++i) {
    ParameterInfo info{};
    if (controller->getParameterInfo(i, info) != kResultTrue)
      continue;
    const std::string name = ascii(info.title);
    if (name != title) {
      titles += (titles.empty() ? "" : ", ") + name;
      continue;
    }
    String128 wide{};
    for (size_t k = 0; k < text.size() && k < 127; ++k)
      wide[k] = char16(static_cast<unsigned char>(text[k]));
    ParamValue normalized = 0;
    if (controller->getParamValueByString(info.id, wide, normalized) != kResultTrue) {
      error = "\"" + text + "\" is no value of \"" + title + "\" (" + valueText(controller, info, 0.0) + " to " +
              valueText(controller, info, 1.0) + ")";
      return false;
    }
    controller->setParamNormalized(info.id, normalized);
    if (id != nullptr)
      *id = info.id;
    if (value != nullptr)
      *value = normalized;
    return true;
  }
  error = "no parameter named \"" + title + "\"; the parameters are " + titles;
  return false;
}

} // namespace orvload
