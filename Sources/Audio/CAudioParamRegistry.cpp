#include "Audio/CAudioParamRegistry.h"

#include <mutex>

#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamChangeList.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamData.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamRegistryPresetCheck.h"
#include "Audio/CAudioParamUndo.h"
#include "Audio/CAudioParamUndoData.h"
#include "Audio/CAudioPresetBank.h"
#include "Audio/CAudioPresetBankList.h"
#include "Audio/CAudioRoutingInfoProvider.h"
#include "Core/CAppData.h"
#include "Core/CAppDataGlobal.h"
#include "Core/CAppDataLocal.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CLog.h"
#include "Core/CMemoryReader.h"
#include "Core/COutputStream.h"
#include "Platform/CThreadRole.h"

namespace orv {

namespace {

using CGuard = std::lock_guard<CAudioParam::CLayerMutex>;
using CPendingGuard = std::lock_guard<plat::CRecursiveMutex>;

// The name after the first ":", or the whole name without one.
CString namePart(const CString& fullName) {
  const int32_t colon = fullName.find(CString(":"));
  return colon < 0 ? fullName : fullName.mid(colon + 1);
}

// Holds the collector's batch while a registry operation writes values, so
// the host hears of them when the operation has finished.
class CBatchHold {
public:
  explicit CBatchHold(CAudioParamCollector* c) noexcept : collector(c) {
    if (collector != nullptr)
      collector->enterHold();
  }
  ~CBatchHold() {
    if (collector != nullptr)
      collector->leaveBatch(1);
  }
  CBatchHold(const CBatchHold&) = delete;
  CBatchHold& operator=(const CBatchHold&) = delete;

private:
  CAudioParamCollector* collector;
};

// The caller's deferred list, or a list of the operation's own that goes to
// the audio side in one piece when the operation finishes.
class COwnDeferredList {
public:
  COwnDeferredList(CAudioParamCollector* c, CAudioParamChangeContext& context) noexcept : collector(c) {
    if (context.deferred == nullptr && !context.immediate) {
      own = orvNew<CAudioParamChangeList>();
      context.deferred = own;
    }
  }
  ~COwnDeferredList() { finish(); }
  COwnDeferredList(const COwnDeferredList&) = delete;
  COwnDeferredList& operator=(const COwnDeferredList&) = delete;

  void finish() noexcept {
    if (own == nullptr)
      return;
    if (collector != nullptr)
      collector->queueChanges(*own);
    orvDelete(own);
    own = nullptr;
  }

private:
  CAudioParamCollector* collector;
  CAudioParamChangeList* own = nullptr;
};

} // namespace

CAudioParamRegistry::CAudioParamRegistry() noexcept { nameListener.setOwner(this); }

CAudioParamRegistry::~CAudioParamRegistry() {
  retire();
  nameListener.setNotifier(nullptr);
  // The owned members go in reverse order of declaration.
}

// --- set-up

CError* CAudioParamRegistry::parseRemaps(const CString& text) {
  CStringArray parts;
  text.split(parts, ' ', true, true);
  for (int32_t i = 0; i < parts.count(); ++i) {
    CStringArray pieces;
    parts[i]->split(pieces, '=', true, true);
    if (pieces.count() != 2)
      return ORV_ERROR(nullptr, getFullName(),
                       "@orvstr_CAudioParamRegistry_init_InvalidRemap Invalid remapping string '%1' defined.", text);
    remapFrom.add(*pieces[0]);
    remapTo.add(*pieces[1]);
  }
  return nullptr;
}

void CAudioParamRegistry::setUpBanks() {
  factoryBank = makeOwned<CAudioPresetBank>();
  sessionBank = makeOwned<CAudioPresetBank>();
  const CString& file = getAttrString("file");
  if (!file.isEmpty()) {
    if (CError* err = factoryBank->loadFile(file)) {
      logAndRelease(ORV_ERROR(err, getFullName()));
      *factoryBank = *sessionBank;
    } else {
      *sessionBank = *factoryBank;
    }
  }
  factoryBank->name = "Factory ROM";
  sessionBank->name = "Session Bank";
  if (sessionBank->presets.count() == 0)
    sessionBank->presets.addNew()->name = id + ":Default";
  sizePresetUndo(sessionBank->presets.count());

  // No stored default preset is the usual case.
  const CString storeName("default-preset");
  CAppData& store = CAppDataLocal::instance();
  CByteArray bytes;
  CAudioPreset stored;
  CError* err = store.load(storeName, bytes, CAppData::kPresetBlockId, false);
  if (err == nullptr && bytes.length() > 0) {
    CMemoryReader in(bytes.data(), bytes.length());
    err = stored.load(in);
  }
  if (err == nullptr) {
    if (bytes.length() > 0) {
      *sessionBank->presets[0] = stored;
      hasDefaultPreset = true;
    }
    return;
  }
  // A damaged stored default gives way to the bank's first preset; the file
  // is kept beside the store for the user, never deleted.
  const CString cause = err->line(0);
  CError::release(err);
  CString kept;
  if (CError* keepErr = store.keepAside(storeName, CString(".damaged"), kept)) {
    log(CString("The stored default preset is damaged (") + cause + ") and could not be set aside (" +
        keepErr->line(0) + "); the factory default is used.");
    CError::release(keepErr);
  } else if (!kept.isEmpty()) {
    log(CString("The stored default preset is damaged (") + cause + "); it is kept as '" + kept +
        "' and the factory default is used.");
  }
}

void CAudioParamRegistry::sizePresetUndo(int32_t n) {
  while (presetUndo.count() > n)
    presetUndo.removeAt(presetUndo.count() - 1);
  while (presetUndo.count() < n)
    presetUndo.add(nullptr);
}

CError* CAudioParamRegistry::loadEnumBank() {
  const CString& storeName = getAttrString("store-name");
  if (storeName.isEmpty())
    return nullptr;
  const bool global = storeName.charAt(0) == '/';
  CAppData& store = global ? static_cast<CAppData&>(CAppDataGlobal::instance())
                           : static_cast<CAppData&>(CAppDataLocal::instance());
  CByteArray bytes;
  // No stored list leaves the registry without an enumeration bank.
  if (CError* err = store.load(global ? storeName.mid(1) : storeName, bytes, CAppData::kListBlockId, false))
    CError::release(err);
  if (bytes.length() == 0)
    return nullptr;
  CMemoryReader in(bytes.data(), bytes.length());
  COwnedPtr<CAudioPresetBank> bank = makeOwned<CAudioPresetBank>();
  bool found = false;
  if (CError* err = CAudioPresetBankList::readFirstBank(in, *bank, found))
    return ORV_ERROR(err, getFullName());
  if (found)
    enumBank = std::move(bank);
  return nullptr;
}

CError* CAudioParamRegistry::init() {
  if (CError* err = CObject::init())
    return ORV_ERROR(err, getFullName());
  hierarchyPrefix = getAttrString("hierarchy");
  hierarchyPrefix += ".";
  remapFrom.clear();
  remapTo.clear();
  const CString remapText(getAttrString("def-name-remap"));
  if (!remapText.isEmpty())
    if (CError* err = parseRemaps(remapText))
      return err;
  isMaster = getAttrBool("is-master");
  isEnumerated = getAttrBool("is-enumerated");
  isElementEnum = getAttrBool("is-element-enum");
  isGlobalParamStorable = getAttrBool("is-global-param-storable");
  id = getAttrString("id");
  hasDefaultPreset = false;
  CAudioParamCollector* found = nullptr;
  if (CError* err = findObjectByAttr(found, "param-collector", true))
    return ORV_ERROR(err, getFullName());
  collector = found;
  presetNaming = getAttrString("preset-naming");

  CGuard guard(mutex);
  currentPreset = 0;
  const CString& undoPath = getAttrString("param-undo");
  undo = undoPath.isEmpty() ? nullptr : dynamic_cast<CAudioParamUndo*>(findObject(undoPath));
  const CString& presetName = getAttrString("preset-name-param");
  presetNameParam = presetName.isEmpty() ? nullptr : collector->getParam(presetName);
  const CString& groupNames = getAttrString("group-names-param");
  groupNamesParam = groupNames.isEmpty() ? nullptr : collector->getParam(groupNames);
  if (isMaster)
    setUpBanks();
  else if (isEnumerated)
    if (CError* err = loadEnumBank())
      return err;
  return nullptr;
}

CError* CAudioParamRegistry::initChilds() {
  if (CError* err = CObject::initChilds())
    return ORV_ERROR(err, getFullName());
  if (presetNameParam != nullptr && collector != nullptr)
    nameListener.setNotifier(collector, presetNameParam);
  if (collector != nullptr && !isRegistered) {
    collector->addRegistry(this);
    isRegistered = true;
  }
  return nullptr;
}

void CAudioParamRegistry::deinit() {
  if (presetNameParam != nullptr) {
    if (!isEnumerated && !isMaster) {
      CGuard guard(paramMapMutex);
      flushBindings();
      for (auto* node = paramMap.first(); node != nullptr; node = decltype(paramMap)::next(node))
        if (node->value != presetNameParam)
          node->value->removeNamingRegistry(this);
    }
    nameListener.setNotifier(nullptr);
  }
  if (collector != nullptr && isRegistered) {
    collector->removeRegistry(this);
    isRegistered = false;
  }
  CObject::deinit();
}

void CAudioParamRegistry::setUp(CAudioParamCollector* owner, const CString& hierarchy, bool enumerated) {
  collector = owner;
  hierarchyPrefix = hierarchy;
  hierarchyPrefix += ".";
  isEnumerated = enumerated;
}

// --- binding

bool CAudioParamRegistry::bindParam(CAudioParam* param) {
  return param != nullptr && bindParam(param->getName(), param);
}

bool CAudioParamRegistry::bindParam(const CString& fullName, CAudioParam* param) {
  const int32_t n = hierarchyPrefix.length();
  if (param == nullptr || fullName.length() <= n)
    return false;
  for (int32_t i = 0; i < n; ++i)
    if (fullName.charAt(i) != hierarchyPrefix.charAt(i))
      return false;
  CPendingGuard guard(pendingMutex);
  if (pendingBindings == nullptr)
    pendingBindings = makeOwned<CArray<CBinding, 4>>();
  CBinding& binding = pendingBindings->add(CBinding());
  binding.param = param;
  binding.fullName = fullName;
  if (presetNameParam != nullptr && !isEnumerated && !isMaster && param != presetNameParam)
    param->addNamingRegistry(this);
  return true;
}

void CAudioParamRegistry::flushBindings() {
  CGuard guard(paramMapMutex);
  COwnedPtr<CArray<CBinding, 4>> taken;
  {
    CPendingGuard pending(pendingMutex);
    taken = std::move(pendingBindings);
  }
  if (taken == nullptr)
    return;
  const int32_t n = hierarchyPrefix.length();
  for (int32_t i = taken->count() - 1; i >= 0; --i) {
    const CBinding& b = (*taken)[i];
    paramMap[b.fullName.mid(n)] = b.param;
  }
}

CAudioParam* CAudioParamRegistry::findInMap(const CString& key) const noexcept {
  auto* node = paramMap.find(key);
  return node != nullptr ? node->value : nullptr;
}

CAudioParam* CAudioParamRegistry::findBoundParam(const CString& key) {
  CGuard guard(paramMapMutex);
  flushBindings();
  return findInMap(key);
}

int32_t CAudioParamRegistry::getBoundCount() {
  CGuard guard(paramMapMutex);
  flushBindings();
  return paramMap.count();
}

bool CAudioParamRegistry::isCaptured(const CAudioParamInfo* info) const noexcept {
  return info != nullptr && (info->isStorable || info->isPersistent || (isGlobalParamStorable && info->isGlobal));
}

bool CAudioParamRegistry::isApplied(const CAudioParamInfo* info, bool includePersistent) const noexcept {
  return info != nullptr &&
         (info->isStorable || (includePersistent && info->isPersistent) || (isGlobalParamStorable && info->isGlobal));
}

bool CAudioParamRegistry::resolvesApplied(CAudioParam& param, CAudioParam::CLock& lock,
                                          const CAudioParamChangeContext& context, bool includePersistent) const {
  return param.resolveInfo(remapFrom, remapTo, &lock, context) && isApplied(param.getInfo(), includePersistent);
}

// --- applying preset data

CError* CAudioParamRegistry::applyPresetData(const CAudioPreset::CEntryMap& entries, const CApplyOptions& options,
                                             const CAudioParamChangeContext& context) {
  const auto [toDefaults, includePersistent, group, element, truncateLast] = options;
  CBatchHold hold(collector);
  CGuard guard(paramMapMutex);
  flushBindings();
  CAudioParamChangeContext ctx = context;
  COwnDeferredList own(collector, ctx);

  CError* error = nullptr;
  for (const CAudioPreset::CEntryMap::CNode& entry : entries) {
    CAudioParam* param = findInMap(entry.key);
    if (param == nullptr && collector != nullptr) {
      collector->getParam(hierarchyPrefix + entry.key);
      flushBindings();
      param = findInMap(entry.key);
    }
    if (param == nullptr)
      continue;
    CAudioParam::CLock lock(param, nullptr);
    if (!resolvesApplied(*param, lock, ctx, includePersistent))
      continue;
    if (CError* err = param->load(entry.value, &lock, toDefaults, ctx, group, element, truncateLast)) {
      error = ORV_ERROR(err, getFullName());
      break;
    }
  }

  if (error == nullptr && !toDefaults) {
    // The parameters the entries do not name take what an absent state
    // stands for: their defaults.
    // Through options: a lambda may not capture the names bound above (clang 14).
    forEachBound([&](const CString& key, CAudioParam& param, CAudioParam::CLock& lock) {
      if (entries.find(key) == nullptr && resolvesApplied(param, lock, ctx, options.includePersistent))
        param.loadValues(options.group, options.element, options.truncateLast, &lock, ctx);
    });
    if (routingInfoProvider != nullptr)
      routingInfoProvider->updateRoutingInfo(ctx.undo, ctx.deferred);
  }

  // Whatever was written goes to the audio side, also after a failure, so
  // that its copies match the values.
  own.finish();
  flushBindings();
  return error;
}

CError* CAudioParamRegistry::checkPresetData(const CAudioPreset::CEntryMap& entries) {
  CGuard guard(paramMapMutex);
  flushBindings();
  for (const CAudioPreset::CEntryMap::CNode& entry : entries) {
    if (!CAudioParamRegistryPresetCheck::isValidKey(entry.key))
      return ORV_ERROR(nullptr, getFullName(),
                       "@orvstr_CAudioParamRegistry_checkPresetData_InvalidKey Invalid parameter name '%1' in preset.",
                       entry.key);
    CAudioParam* param = findInMap(entry.key);
    const CAudioParamInfo* info = nullptr;
    if (param != nullptr) {
      CAudioParam::CLock lock(param, nullptr);
      if (param->resolveInfo(remapFrom, remapTo, &lock, CAudioParamChangeContext()))
        info = param->getInfo();
    }
    if (info == nullptr)
      return ORV_ERROR(nullptr, getFullName(),
                       "@orvstr_CAudioParamRegistry_checkPresetData_UnknownParam Unknown parameter '%1' in preset.",
                       entry.key);
    if (CError* err = CAudioParamRegistryPresetCheck::checkBlob(entry.value, *info)) {
      // Its first line goes into the error returned.
      const CString reason(err->line(0));
      CError::release(err);
      return ORV_ERROR(nullptr, getFullName(),
                       "@orvstr_CAudioParamRegistry_checkPresetData_BadData Invalid data of parameter '%1' in "
                       "preset: %2",
                       entry.key, reason);
    }
  }
  return nullptr;
}

void CAudioParamRegistry::dropBadDefaultPreset() {
  CAudioPreset* first = sessionPreset(0);
  if (!hasDefaultPreset || first == nullptr)
    return;
  if (CError* err = checkPresetData(first->entries)) {
    logAndRelease(ORV_ERROR(err, getFullName()));
    if (factoryBank != nullptr && factoryBank->presets.count() > 0) {
      *first = *factoryBank->presets[0];
    } else {
      first->clear();
      first->name = id + ":Default";
    }
    hasDefaultPreset = false;
  }
}

void CAudioParamRegistry::initInstanceName() {
  if (!isMaster)
    return;
  CGuard guard(mutex);
  dropBadDefaultPreset();
  CAudioPreset* first = sessionPreset(0);
  if (first == nullptr)
    return;
  const CAudioParamChangeContext empty;
  logAndRelease(applyPresetData(first->entries, {.includePersistent = true}, empty));
  logAndRelease(applyPresetData(first->entries, {.toDefaults = true}, empty));
  if (!hasDefaultPreset)
    if (CAudioParam* name = findBoundParam(CString("instance-name")))
      name->setDefaults(0, -1, nullptr, empty, false);
}

int32_t CAudioParamRegistry::getFactoryPresetCount() {
  if (!isMaster)
    return 0;
  CGuard guard(mutex);
  const int32_t n = factoryBank != nullptr ? factoryBank->presets.count() : 0;
  return n > 1 ? n : 1;
}

// --- helpers of the preset operations

CAudioPreset* CAudioParamRegistry::sessionPreset(int32_t index) const noexcept {
  if (sessionBank == nullptr || index < 0 || index >= sessionBank->presets.count())
    return nullptr;
  return sessionBank->presets[index];
}

int32_t CAudioParamRegistry::sessionCount() const noexcept {
  return sessionBank != nullptr ? sessionBank->presets.count() : 0;
}

void CAudioParamRegistry::notifyChange(void* source) {
  CUpdateRecord record;
  record.origin = source;
  record.key = getKey(nullptr);
  notify(&record);
}

CAudioParamUndoData* CAudioParamRegistry::newRecord(const CString& label) const {
  return undo != nullptr ? new CAudioParamUndoData(label, false, -1) : nullptr;
}

CString CAudioParamRegistry::activateLabel(int32_t group) {
  CString label(presetNaming);
  label += " activate";
  if (group < 0)
    return label;
  label += " (";
  if (groupNamesParam != nullptr) {
    CAudioParam::CLock lock(groupNamesParam, nullptr);
    label += groupNamesParam->getString(0, group);
  } else {
    label += CString::fromInt64(int64_t(group) + 1);
  }
  label += ")";
  return label;
}

// --- programs

void CAudioParamRegistry::selectPreset(int32_t index, void* source) {
  ORV_ASSERT_MAIN_THREAD();
  if (!isMaster)
    return;
  CGuard guard(mutex);
  CAudioPreset* leaving = sessionPreset(currentPreset);
  CAudioPreset* entering = sessionPreset(index);
  if (entering == nullptr || index == currentPreset)
    return;
  if (leaving != nullptr)
    capturePreset(*leaving, -1);
  if (undo != nullptr && currentPreset >= 0 && currentPreset < presetUndo.count() && index < presetUndo.count())
    undo->swapHistory(presetUndo[currentPreset], presetUndo[index]);
  const CString name = namePart(entering->name);
  currentPreset = index;
  const CAudioPreset copy(*entering);
  const CAudioParamChangeContext empty;
  logAndRelease(applyPresetData(copy.entries, {}, empty));
  if (presetNameParam != nullptr)
    presetNameParam->setString(0, 0, name, source, nullptr, empty);
  notifyChange(source);
}

void CAudioParamRegistry::capturePreset(CAudioPreset& preset, int32_t group) {
  CGuard guard(mutex);
  preset.clear();
  if (isMaster) {
    if (const CAudioPreset* current = sessionPreset(currentPreset))
      if (current != &preset)
        preset.name = current->name;
  } else {
    CString name(id);
    name += ":";
    if (presetNameParam != nullptr) {
      CAudioParam::CLock lock(presetNameParam, nullptr);
      name += presetNameParam->getString(group < 0 ? 0 : group, 0);
    }
    preset.name = name;
  }
  CGuard params(paramMapMutex);
  forEachBound([&](const CString& key, CAudioParam& param, CAudioParam::CLock& lock) {
    if (!isCaptured(param.getInfo()))
      return;
    const CAudioParamStorage& values = param.getValues();
    if (group == -1 || (values.hasFormat && values.getElementCount(group) > 0))
      param.saveValues(preset.entries[key], &lock, group);
  });
}

int32_t CAudioParamRegistry::getCurrentPresetIndex() {
  CGuard guard(mutex);
  return currentPreset;
}

CString CAudioParamRegistry::getCurrentPresetName() {
  if (!isMaster)
    return CString();
  CGuard guard(mutex);
  const CAudioPreset* current = sessionPreset(currentPreset);
  return current != nullptr ? current->name : CString();
}

CString CAudioParamRegistry::getPresetName(int32_t index) {
  if (!isMaster)
    return CString();
  CGuard guard(mutex);
  const CAudioPreset* preset = sessionPreset(index);
  return preset != nullptr ? preset->name : CString();
}

void CAudioParamRegistry::getPresetNames(bool fromRom, CStringArray& names, int32_t& current) {
  names.clear();
  current = -1;
  if (!isMaster)
    return;
  CGuard guard(mutex);
  const CAudioPresetBank* bank = fromRom ? factoryBank.get() : sessionBank.get();
  if (!fromRom)
    current = currentPreset;
  if (bank != nullptr)
    for (const CAudioPreset* preset : bank->presets)
      names.add(preset->name);
}

void CAudioParamRegistry::renamePreset(int32_t index, const CString& name, void* source) {
  ORV_ASSERT_MAIN_THREAD();
  if (!isMaster)
    return;
  CGuard guard(mutex);
  CString fullName(id);
  fullName += ":";
  fullName += name;
  if (index == currentPreset) {
    setPresetName(fullName, {.recordUndo = true, .renameCurrent = true, .setNameParam = true}, source, nullptr, 0);
  } else if (CAudioPreset* preset = sessionPreset(index)) {
    preset->name = fullName;
    notifyChange(source);
  }
}

void CAudioParamRegistry::setPresetName(const CString& fullName, const CNameOptions& options, void* source,
                                        CAudioParamUndoData* record, int32_t group) {
  const auto [recordUndo, renameCurrent, setNameParam] = options;
  CGuard guard(mutex);
  const CString name(fullName);
  if (isMaster && renameCurrent)
    if (CAudioPreset* current = sessionPreset(currentPreset)) {
      current->name = name;
      notifyChange(source);
    }
  if (!setNameParam || presetNameParam == nullptr)
    return;
  CAudioParamChangeContext context;
  if (record == nullptr && recordUndo) {
    CAudioParamUndoData* own = newRecord(CString("Program name change"));
    context.undo = own;
    presetNameParam->setString(group, 0, namePart(name), this, nullptr, context);
    if (own != nullptr)
      undo->addRecord(own);
    return;
  }
  context.undo = record;
  presetNameParam->setString(group, 0, namePart(name), this, nullptr, context);
}

void CAudioParamRegistry::activateRomPreset(int32_t index) {
  ORV_ASSERT_MAIN_THREAD();
  if (!isMaster)
    return;
  CGuard guard(mutex);
  if (factoryBank == nullptr || index < 0 || index >= factoryBank->presets.count())
    return;
  CAudioParamUndoData* record = newRecord(CString("ROM preset activate"));
  logAndRelease(applyPreset(*factoryBank->presets[index], record, false, -1));
  if (record != nullptr)
    undo->addRecord(record);
}

CError* CAudioParamRegistry::applyPreset(const CAudioPreset& preset, CAudioParamUndoData* record,
                                         bool includePersistent, int32_t group) {
  CGuard guard(mutex);
  const CString name(preset.name);
  CAudioParamChangeContext context;
  context.undo = record;
  CError* err = applyPresetData(preset.entries, {.includePersistent = includePersistent, .group = group}, context);
  setPresetName(name, {.renameCurrent = true, .setNameParam = true}, this, record, group < 0 ? 0 : group);
  return err;
}

bool CAudioParamRegistry::isPresetCompatible(const CAudioPreset& preset) const noexcept {
  return preset.isCompatibleWith(id);
}

CError* CAudioParamRegistry::activatePreset(CInputStream& stream, bool includePersistent, int32_t group) {
  ORV_ASSERT_MAIN_THREAD();
  CAudioPreset preset;
  if (CError* err = preset.load(stream))
    return ORV_ERROR(err, getFullName());
  if (!isPresetCompatible(preset))
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CAudioParamRegistry_activatePreset_IncompatiblePreset Incompatible preset.");
  if (CError* err = checkPresetData(preset.entries))
    return ORV_ERROR(err, getFullName());
  CAudioParamUndoData* record = newRecord(activateLabel(group));
  CError* err = nullptr;
  {
    CGuard guard(mutex);
    err = applyPreset(preset, record, includePersistent, group);
  }
  if (record != nullptr)
    undo->addRecord(record);
  return err != nullptr ? ORV_ERROR(err, getFullName()) : nullptr;
}

CError* CAudioParamRegistry::activateBank(CInputStream& stream, bool includePersistent) {
  ORV_ASSERT_MAIN_THREAD();
  if (!isMaster)
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CAudioParamRegistry_activateBank_NonMasterRegistry Activating a bank in a non-master "
                     "registry is an error.");
  CAudioPresetBank bank;
  if (CError* err = bank.load(stream))
    return ORV_ERROR(err, getFullName());
  CGuard guard(mutex);
  const int32_t loaded = bank.presets.count();
  const int32_t n = loaded < sessionCount() ? loaded : sessionCount();
  for (int32_t i = 0; i < n; ++i)
    if (!isPresetCompatible(*bank.presets[i]))
      return ORV_ERROR(nullptr, getFullName(),
                       "@orvstr_CAudioParamRegistry_activateBank_IncompatibleBank Incompatible bank.");
  for (int32_t i = 0; i < n; ++i)
    if (CError* err = checkPresetData(bank.presets[i]->entries))
      return ORV_ERROR(err, getFullName());
  for (int32_t i = 0; i < n; ++i) {
    *sessionBank->presets[i] = *bank.presets[i];
    presetUndo[i].reset();
  }
  if (currentPreset < loaded) {
    if (undo != nullptr)
      undo->clearHistory();
    if (CError* err = applyPreset(*sessionBank->presets[currentPreset], nullptr, includePersistent, -1))
      return ORV_ERROR(err, getFullName());
  } else {
    notifyChange(this);
  }
  return nullptr;
}

CError* CAudioParamRegistry::acquirePreset(bool fromRom, int32_t index, int32_t group, COutputStream& stream) {
  CGuard guard(mutex);
  if (!isMaster) {
    CAudioPreset preset;
    capturePreset(preset, group);
    if (CError* err = preset.save(stream))
      return ORV_ERROR(err, getFullName());
    return nullptr;
  }
  const CAudioPresetBank* bank = fromRom ? factoryBank.get() : sessionBank.get();
  if (!fromRom && index == -1)
    index = currentPreset;
  if (bank == nullptr || index < 0 || index >= bank->presets.count())
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CAudioParamRegistry_acquirePreset_PresetIndexError Invalid preset index %1 specified.",
                     CString::fromInt(index));
  if (!fromRom && index == currentPreset)
    capturePreset(*sessionBank->presets[index], -1);
  if (CError* err = bank->presets[index]->save(stream))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CAudioParamRegistry::acquireBank(bool fromRom, COutputStream& stream) {
  if (!isMaster)
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CAudioParamRegistry_acquireBank_NonMasterRegistry Acquiring bank in a non-master "
                     "registry is an error.");
  CGuard guard(mutex);
  if (!fromRom)
    if (CAudioPreset* current = sessionPreset(currentPreset))
      captureBankPreset(*current);
  const CAudioPresetBank* bank = fromRom ? factoryBank.get() : sessionBank.get();
  if (bank == nullptr)
    return nullptr;
  if (CError* err = bank->save(stream))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

void CAudioParamRegistry::captureBankPreset(CAudioPreset& preset) {
  CGuard guard(mutex);
  const CAudioPreset* current = sessionPreset(currentPreset);
  const CString name(current != nullptr ? current->name : preset.name);
  preset.clear();
  preset.name = name;
  CGuard params(paramMapMutex);
  forEachBound([&](const CString& key, CAudioParam& param, CAudioParam::CLock& lock) {
    const CAudioParamInfo* info = param.getInfo();
    if (!isCaptured(info))
      return;
    CByteArray& blob = preset.entries[key];
    param.saveValues(blob, &lock, -1);
    if (!info->isPersistent)
      return;
    for (int32_t i = 0; i < sessionCount(); ++i)
      if (sessionBank->presets[i] != &preset)
        sessionBank->presets[i]->setEntry(key, blob);
  });
}

CError* CAudioParamRegistry::applyPresetStream(CInputStream& stream) {
  ORV_ASSERT_MAIN_THREAD();
  if (!isMaster)
    return nullptr;
  CAudioPreset preset;
  if (CError* err = preset.load(stream))
    return ORV_ERROR(err, getFullName());
  if (CError* err = checkPresetData(preset.entries))
    return ORV_ERROR(err, getFullName());
  CGuard guard(mutex);
  if (CError* err = applyPresetData(preset.entries, {.toDefaults = true}, CAudioParamChangeContext()))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

void CAudioParamRegistry::renameCurrentFromParam() {
  if (!isMaster || presetNameParam == nullptr)
    return;
  CGuard guard(mutex);
  CString name(id);
  name += ":";
  {
    CAudioParam::CLock lock(presetNameParam, nullptr);
    name += presetNameParam->getString(0, 0);
  }
  const CAudioPreset* current = sessionPreset(currentPreset);
  if (current == nullptr || current->name == name)
    return;
  setPresetName(name, {.renameCurrent = true}, this, nullptr, 0);
}

void CAudioParamRegistry::markUserEdited(CAudioParam& param, CAudioParam::CLock& lock, int32_t group,
                                         CAudioParamUndoData* record) {
  (void)lock;
  CArray<CAudioParamRegistry*, 4> registries;
  param.getNamingRegistries(registries);
  for (CAudioParamRegistry* r : registries)
    if (r != nullptr)
      r->markUser(param, group, record);
}

void CAudioParamRegistry::markUser(CAudioParam& param, int32_t group, CAudioParamUndoData* record) {
  const CAudioParamInfo* info = param.getInfo();
  if (presetNameParam == nullptr || info == nullptr || !(info->isStorable || (isGlobalParamStorable && info->isGlobal)))
    return;
  CAudioParam::CLock lock(presetNameParam, nullptr);
  const CAudioParamInfo* nameInfo = presetNameParam->getInfo();
  if (nameInfo == nullptr || nameInfo->dataType != CAudioParamFormat::kString)
    return;
  if (presetNameParam->getString(group, 0) == "User")
    return;
  CAudioParamData table;
  const double itemId = table.addString(CString("User"));
  CAudioParamChange change;
  change.group = group;
  change.start = 0;
  change.count = 1;
  change.truncate = false;
  change.source = &param;
  change.setFormat(nameInfo->getFormat());
  change.values = &itemId;
  change.items = &table;
  CAudioParamChangeContext context;
  context.undo = record;
  presetNameParam->setValues(change, &lock, context);
}

// --- A/B comparison

void CAudioParamRegistry::updateShadowPreset() {
  CGuard guard(mutex);
  if (shadowPreset == nullptr)
    shadowPreset = makeOwned<CAudioPreset>();
  capturePreset(*shadowPreset, -1);
  if (undo != nullptr)
    undo->copyHistory(shadowUndo);
}

void CAudioParamRegistry::exchangeShadowPreset() {
  CGuard guard(mutex);
  if (shadowPreset == nullptr)
    updateShadowPreset();
  COwnedPtr<CAudioPreset> live = makeOwned<CAudioPreset>();
  capturePreset(*live, -1);
  logAndRelease(applyPreset(*shadowPreset, nullptr, false, -1));
  if (undo != nullptr) {
    COwnedPtr<CAudioParamUndoHistory> parked;
    undo->swapHistory(parked, shadowUndo);
    shadowUndo = std::move(parked);
  }
  shadowPreset = std::move(live);
}

// --- master reset

void CAudioParamRegistry::masterReset() {
  ORV_ASSERT_MAIN_THREAD();
  if (!isMaster)
    return;
  CAudioParamUndoData* record = newRecord(CString("Master reset"));
  {
    CBatchHold hold(collector);
    CGuard guard(paramMapMutex);
    CAudioParamChangeList* list = orvNew<CAudioParamChangeList>();
    CAudioParamChangeContext context;
    context.undo = record;
    context.deferred = list;
    forEachBound([&](const CString&, CAudioParam& param, CAudioParam::CLock& lock) {
      const CAudioParamInfo* info = param.getInfo();
      if (info != nullptr && info->isStorable)
        param.setDefaults(-1, -1, &lock, context, false);
    });
    if (presetNameParam != nullptr)
      presetNameParam->setDefaults(-1, -1, nullptr, context, false);
    if (routingInfoProvider != nullptr)
      routingInfoProvider->updateRoutingInfo(record, list);
    if (collector != nullptr)
      collector->queueChanges(*list);
    orvDelete(list);
  }
  if (record != nullptr)
    undo->addRecord(record);
}

// --- enumerated registries

void CAudioParamRegistry::onEnumeratedChange(const CAudioParamChange& change,
                                             const CAudioParamChangeContext& context) {
  if (enumBank == nullptr)
    return;
  CAudioParamChangeContext ctx;
  ctx.deferred = context.deferred;
  ctx.immediate = context.immediate;
  const int32_t count = enumBank->presets.count();
  const bool hasValues = change.count > 0 && change.values != nullptr;
  if (!isElementEnum) {
    if (change.start != 0)
      return;
    const int32_t index = hasValues ? CAudioParamStorage::toItemId(change.values[0]) : -1;
    if (index >= 0 && index < count)
      logAndRelease(applyPresetData(enumBank->presets[index]->entries, {.group = change.group}, ctx));
    else
      applyDefaultValues(ctx, change.group, -1, false);
    return;
  }
  if (change.truncate && change.start == 0 && !hasValues) {
    applyDefaultValues(ctx, change.group, -1, false);
    return;
  }
  if (!hasValues)
    return;
  for (int32_t i = 0; i < change.count; ++i) {
    const int32_t index = CAudioParamStorage::toItemId(change.values[int64_t(i) * change.elementSize]);
    const int32_t element = change.start + i;
    const bool last = change.truncate && i == change.count - 1;
    if (index >= 0 && index < count)
      logAndRelease(
          applyPresetData(enumBank->presets[index]->entries,
                          {.group = change.group, .element = element, .truncateLast = last}, ctx));
    else
      applyDefaultValues(ctx, change.group, element, last);
  }
}

void CAudioParamRegistry::applyDefaultValues(const CAudioParamChangeContext& context, int32_t group, int32_t element,
                                             bool truncateLast) {
  CBatchHold hold(collector);
  CGuard guard(paramMapMutex);
  CAudioParamChangeContext ctx = context;
  COwnDeferredList own(collector, ctx);
  forEachBound([&](const CString&, CAudioParam& param, CAudioParam::CLock& lock) {
    if (resolvesApplied(param, lock, ctx, false))
      param.loadValues(group, element, truncateLast, &lock, ctx);
  });
  own.finish();
}

} // namespace orv
