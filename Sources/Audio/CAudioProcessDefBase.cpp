#include "Audio/CAudioProcessDefBase.h"

#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamDef.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamRemapDef.h"
#include "Audio/CAudioParamSharedStorage.h"
#include "Audio/CAudioProcessBase.h"
#include "Audio/CAudioProcessContext.h"
#include "Audio/CAudioVizCollector.h"
#include "Core/CError.h"

namespace orv {

CAudioProcessDefBase::~CAudioProcessDefBase() = default;

CError* CAudioProcessDefBase::init() {
  if (CError* error = CObject::init())
    return ORV_ERROR(error, getFullName());
  isMultiband = getAttrBool("is-multiband");
  multibandFreqParam = getAttrString("multiband-freq-param");
  multibandCountParam = getAttrString("multiband-count-param");
  isStacked = getAttrBool("is-stacked");
  stackParam = getAttrString("stack-param");
  stackIndexShift = getAttrInt("stack-index-shift");
  isChannelStack = getAttrBool("is-channel-stack");
  isSmoothUpdate = getAttrBool("is-smooth-update");
  isTerminalWhole = getAttrBool("is-terminal-whole");
  isPrototype = getAttrBool("is-prototype");
  isOutOfOrder = getAttrBool("is-outoforder");
  bypassStateId = getAttrInt("bypass-state-id");
  isCompInput = getAttrBool("is-comp-input");
  xfadeLength = getAttrDouble("xfade-length");
  const CString& combo = getAttrString("input-combo-mode");
  inputComboMode = combo == "avg" ? kComboAvg : combo == "max" ? kComboMax : kComboSum;
  if (stackIndexShift < 0)
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CAudioProcessDefBase_init_InvalidStackIndexShift Invalid stack index shift value '%1' "
                     "specified.",
                     CString::fromInt(stackIndexShift));
  return nullptr;
}

CError* CAudioProcessDefBase::registerTree(CAudioProcessBase* owner, const CString& path) const {
  CAudioProcessContext* context = owner->getContext();
  if (context != nullptr && context->vizCollector != nullptr)
    registerVizSources(*static_cast<CAudioVizCollector*>(context->vizCollector), path);
  CAudioParamCollector* collector = context != nullptr ? context->collector : nullptr;
  if (collector == nullptr)
    return nullptr;
  for (const CAudioParamRemapDef* remap : remaps) {
    if (CError* error = remap->enterRemaps(*collector, path))
      return ORV_ERROR(error, getFullName());
    for (const CAudioParamRemapDef::CRemap& rule : remap->getRemaps())
      owner->getRemapNames().add(CAudioParamRemapDef::resolveName(rule.orig, path));
  }
  registerGlobalParams(*collector, path);
  for (const CSharedStorageEntry& entry : sharedStorages)
    entry.def->addTo(*collector, path + entry.name);
  for (const CFilterEntry& entry : filters)
    if (CError* error = owner->addParamFilterAt(entry.def, path + entry.prefix))
      return ORV_ERROR(error, getFullName());
  if (isMultiband) {
    if (CError* error = registerInner(owner, path + ".mod"))
      return ORV_ERROR(error);
    const char* const kBands[][2] = {{"multiband-lp", ".lp"}, {"multiband-hp", ".hp"}, {"multiband-pre", ".pre"}};
    for (const auto& band : kBands)
      if (const CAudioProcessDefBase* bandDef = findProcessDef(band[0]))
        if (CError* error = bandDef->registerInner(owner, path + band[1]))
          return ORV_ERROR(error);
    return nullptr;
  }
  if (const CArray<CAudioProcessDefBase*, 8>* subs = getSubProcesses())
    for (const CAudioProcessDefBase* sub : *subs)
      if (CError* error = sub->registerTree(owner, path + "." + sub->getShortName()))
        return ORV_ERROR(error);
  return nullptr;
}

CError* CAudioProcessDefBase::registerInner(CAudioProcessBase* owner, const CString& path) const {
  CAudioProcessContext* context = owner->getContext();
  if (context == nullptr || context->collector == nullptr)
    return nullptr;
  registerGlobalParams(*context->collector, path);
  if (const CArray<CAudioProcessDefBase*, 8>* subs = getSubProcesses())
    for (const CAudioProcessDefBase* sub : *subs)
      if (CError* error = sub->registerTree(owner, path + "." + sub->getShortName()))
        return ORV_ERROR(error);
  return nullptr;
}

void CAudioProcessDefBase::registerGlobalParams(CAudioParamCollector& collector, const CString& path) const {
  for (const CParamEntry& entry : params) {
    const CAudioParamInfo& info = entry.def->getInfo();
    const CString full = path + entry.name;
    if ((info.isGlobal || info.isStorable || info.isPersistent) && !collector.isRemapped(full))
      collector.getParam(full)->setInfo(const_cast<CAudioParamInfo*>(&info), nullptr, CAudioParamChangeContext());
  }
}

const CAudioProcessDefBase* CAudioProcessDefBase::findProcessDef(const char* attrName) const {
  const CString& path = getAttrString(attrName);
  return path.isEmpty() ? nullptr : dynamic_cast<const CAudioProcessDefBase*>(findObject(path));
}

CError* CAudioProcessDefBase::createProcess(const CAudioProcessDefBase* definition, CAudioProcessBase*& slot,
                                            const CString& fullName, CAudioProcessContext* context, int32_t group,
                                            int32_t element, CAudioBufferPool* pool, bool noStack, bool noMultiband,
                                            ERegistration registration) {
  CAudioProcessBase* process = definition->isMultiband && !noMultiband ? newMultibandProcess()
                                : definition->isStacked && !noStack    ? newStackProcess()
                                                                       : definition->newProcess();
  process->setUp(fullName, definition, definition, definition->inputComboMode, definition->isCompInput, context, pool,
                 group, element + definition->stackIndexShift);
  if (noStack || noMultiband) {
    // The inner instances of a stack or a multiband process: the outer
    // process registered everything.
  } else if (registration == kRegisterTree) {
    if (CError* error = definition->registerTree(process, fullName)) {
      delete process;
      return ORV_ERROR(error, definition->getFullName());
    }
  } else {
    // The names stay known to the process; the graph's root registered them.
    for (const CAudioParamRemapDef* remap : definition->remaps)
      for (const CAudioParamRemapDef::CRemap& rule : remap->getRemaps())
        process->getRemapNames().add(CAudioParamRemapDef::resolveName(rule.orig, fullName));
  }
  process->regParams();
  delete slot;
  slot = process;
  if (CError* error = process->init())
    return ORV_ERROR(error, definition->getFullName());
  return nullptr;
}

} // namespace orv
