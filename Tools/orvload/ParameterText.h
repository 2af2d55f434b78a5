#pragma once

#include <string>

#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace orvload {

// A plug-in's text (at most 128 characters) in ASCII, '?' for each other
// character.
std::string ascii(const Steinberg::Vst::TChar* text);

// Sets the controller's parameter titled title by its text, as a user types
// it: getParamValueByString, then setParamNormalized. Its id and the
// normalised value in id and value when given. False with the reason: no
// parameter of that title (the titles listed) or a text that is no value of
// it (its range shown).
bool setParameterByText(Steinberg::Vst::IEditController* controller, const std::string& title,
                        const std::string& text, std::string& error, Steinberg::Vst::ParamID* id = nullptr,
                        Steinberg::Vst::ParamValue* value = nullptr);

} // namespace orvload
