#pragma once

// The shared definitions that every visualisation collector looks up, as
// the product's data set has them: the converter "audio.paramcvt.enum-enable"
// and the information "audio.param-enable-viz" of the "-enable" switches.
// The creators of "core:object", "audio:cvt-enum" and "audio:param" must be
// registered.

#include <string>
#include <utility>
#include <vector>

#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Support/CDataSetBuilder.h"
#include "Support/MakeChild.h"

namespace orv::test {

using CVizDefAttrs = std::vector<std::pair<std::string, std::string>>;

inline const CVizDefAttrs& vizEnableConverterAttrs() {
  static const CVizDefAttrs attrs = {{"is-discrete", "true"}, {"is-boolean", "true"}, {"state-names", "Off;On"}};
  return attrs;
}

inline const CVizDefAttrs& vizEnableParamAttrs() {
  static const CVizDefAttrs attrs = {{"element-size", "1"},
                                     {"is-global", "true"},
                                     {"converter", "shared::audio.paramcvt.enum-enable"},
                                     {"min-values", "0"},
                                     {"max-values", "1"},
                                     {"def-values", "0"}};
  return attrs;
}

// The children of the shared "audio" object, for a data set.
inline std::vector<std::string> vizDefinitionNodes(CDataSetBuilder& b) {
  return {b.child("core:object", "paramcvt",
                  b.element({}, {b.child("audio:cvt-enum", "enum-enable", b.element(vizEnableConverterAttrs()))})),
          b.child("audio:param", "param-enable-viz", b.element(vizEnableParamAttrs()))};
}

// The same made under root's "audio" (made when missing).
inline CError* addVizDefinitions(CObject* root) {
  CObject* audio = root->findChild(CString("audio"));
  if (audio == nullptr)
    if (CError* error = makeChild(root, "core:object", "audio", CVizDefAttrs(), audio))
      return error;
  CObject* converters = audio->findChild(CString("paramcvt"));
  if (converters == nullptr)
    if (CError* error = makeChild(audio, "core:object", "paramcvt", CVizDefAttrs(), converters))
      return error;
  CObject* made = nullptr;
  if (CError* error = makeChild(converters, "audio:cvt-enum", "enum-enable", vizEnableConverterAttrs(), made))
    return error;
  return makeChild(audio, "audio:param", "param-enable-viz", vizEnableParamAttrs(), made);
}

} // namespace orv::test
