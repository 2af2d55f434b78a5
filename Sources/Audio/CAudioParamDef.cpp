#include "Audio/CAudioParamDef.h"

#include "Audio/CAudioParamDefValues.h"
#include "Audio/CAudioParamFormat.h"
#include "Core/CError.h"
#include "Core/CStringArray.h"

namespace orv {

CAudioParamDef::~CAudioParamDef() = default;

CError* CAudioParamDef::init() {
  if (CError* error = CObject::init())
    return ORV_ERROR(error, getFullName());

  const int32_t elementSize = getAttrInt("element-size");
  if (elementSize < 1)
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CAudioParamDef_init_InvalidElementSize Invalid element size %1 specified.",
                     getAttrString("element-size"));
  info.elementSize = elementSize;

  const CString& dataType = getAttrString("data-type");
  if (dataType == "string")
    info.dataType = CAudioParamFormat::kString;
  else if (dataType == "raw")
    info.dataType = CAudioParamFormat::kRaw;
  else
    info.dataType = CAudioParamFormat::kFloat;
  if (info.dataType != CAudioParamFormat::kFloat && elementSize >= 2)
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CAudioParamDef_init_ElementSizeStr Invalid element size %1 for non-float data specified.",
                     CString::fromInt(elementSize));

  info.isSingleGroup = getAttrBool("is-single-group");
  info.isSingleElement = getAttrBool("is-single-element");
  info.isPersistent = getAttrBool("is-persistent");
  info.isStorable = !info.isPersistent && getAttrBool("is-storable");
  info.isGlobal = info.isPersistent || info.isStorable || getAttrBool("is-global");

  info.visualName = getAttrString("visual-name");
  info.fullName = getFullName();
  info.registryName = getAttrString("param-registry");

  // One name per component. The first empty one already fails the
  // resolution below, so the names stop there and an absurd element size
  // costs nothing.
  info.converterNames.clear();
  info.converterNames.add(getAttrString("converter"));
  for (int32_t i = 2; i <= elementSize && !info.converterNames[info.converterNames.count() - 1]->isEmpty(); ++i)
    info.converterNames.add(getAttrString(CString("converter") + CString::fromInt(i)));
  info.converters.clear();
  if (CError* error = info.parseConverterNames())
    return ORV_ERROR(error, getFullName());

  if (CError* error = info.parseMinMaxValues(getAttrString("min-values"), getAttrString("max-values")))
    return ORV_ERROR(error, getFullName());

  if (CError* error = info.parseStateNames(getFullName(), getAttrString("state-names")))
    return ORV_ERROR(error, getFullName());

  readSwitches();

  if (CError* error = CAudioParamDefValues::parseDefValues(info.defaultStorage, getAttrString("def-values"), info))
    return ORV_ERROR(error, getFullName());
  if (info.defaultStorage.getGroupCount() < 1)
    return ORV_ERROR(nullptr, getFullName(), "@orvstr_CAudioParamDef_init_NoDefValues No default values specified.");
  return nullptr;
}

void CAudioParamDef::readSwitches() {
  info.switchValues.clear();
  info.switchNames.clear();
  const CString& valuesText = getAttrString("switch-values");
  if (valuesText.isEmpty())
    return;
  CStringArray pieces;
  valuesText.split(pieces, ',', true, true);
  for (int32_t i = 0; i < pieces.count(); ++i) {
    bool ok = false;
    const double value = pieces[i]->toDouble(&ok);
    if (!ok) {
      info.switchValues.clear();
      return;
    }
    info.switchValues.add(value);
  }
  if (info.switchValues.count() == 0)
    return;
  getAttrString("switch-names").split(info.switchNames, ',', true, true);
  while (info.switchNames.count() < info.switchValues.count())
    info.switchNames.add(CString());
}

} // namespace orv
