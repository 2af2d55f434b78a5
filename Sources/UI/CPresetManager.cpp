#include "UI/CPresetManager.h"

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioPreset.h"
#include "Core/CAppData.h"
#include "Core/CAppDataGlobal.h"
#include "Core/CAppDataLocal.h"
#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CWriteSeqBuffer.h"
#include "UI/CParamGroupSelector.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CValueList.h"
#include "UI/Controls/CControlCreator.h"

namespace orv {

namespace {

const char kSelectionName[] = "preset-manager-selection";

// The title of a full preset name: the text after its first ":".
CString titleOf(const CString& fullName) {
  CString prefix;
  CString title;
  fullName.splitAt(prefix, title);
  return title;
}

} // namespace

CPresetManager::CPresetManager() noexcept {
  storeListener.setOwner(this);
}

CPresetManager::~CPresetManager() {
  // Before the names go: a save may still be notifying.
  storeListener.setNotifier(nullptr);
}

CObject* CPresetManager::create() {
  return CControlCreator<CPresetManager>::create();
}

CError* CPresetManager::init() {
  if (CError* err = CWinDrag::init())
    return ORV_ERROR(err, getFullName());
  checkRoutingCompatibility = getAttrBool("is-check-routing-compatibility");
  midSide = getAttrBool("is-mid-side");
  sidechain = getAttrBool("is-sidechain");
  interfaceClient.init(this, CString(), CString(), nullptr, CString("interface-client"));
  interfaceClient.isRequired = true;
  if (CError* err = findObjectByAttr(groupSelector, CString("group-selector"), false))
    return ORV_ERROR(err, getFullName());
  globalData = getAttrBool("is-global-data");
  // The file dialogs' results come in the manager's own name.
  const CString& self = getFullName();
  listenObject(self, CString("on-bank-load"), CString("perform-bank-load"));
  listenObject(self, CString("on-bank-save"), CString("perform-bank-save"));
  listenObject(self, CString("on-preset-load"), CString("perform-preset-load"));
  listenObject(self, CString("on-preset-save"), CString("perform-preset-save"));
  return nullptr;
}

CError* CPresetManager::initChilds() {
  if (CError* err = CWinDrag::initChilds())
    return ORV_ERROR(err, getFullName());
  bankList = dynamic_cast<CTextView*>(findObject(CString(".") + getAttrString("bank-list-path")));
  presetList = dynamic_cast<CTextView*>(findObject(CString(".") + getAttrString("preset-list-path")));
  if (presetList == nullptr)
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CPresetManager_initChilds_NoPresetList No preset list view found.");
  const CString selected("selected-paragraph-changed");
  const CString update("preset-update");
  listenObject(presetList->getFullName(), selected, update);
  if (bankList != nullptr) {
    listenObject(bankList->getFullName(), selected, update);
    listenObject(bankList->getFullName(), CString("paragraph-text-changed"), CString("bank-rename"));
  }
  listenObject(presetList->getFullName(), CString("paragraph-dbl-clicked"), CString("preset-activate"));
  listenObject(presetList->getFullName(), CString("paragraph-text-changed"), CString("preset-rename"));

  static const char* const kBankButtons[] = {"add", "delete", "load", "save"};
  static const char* const kPresetButtons[] = {"add", "delete", "replace", "load", "save", "activate", "set-default"};
  const CString bankPath = CString(".") + getAttrString("bank-buttons-path") + ".";
  const CString presetPath = CString(".") + getAttrString("preset-buttons-path") + ".";
  int32_t b = 0;
  for (const char* name : kBankButtons)
    buttons[b++] = dynamic_cast<CView*>(findObject(bankPath + name));
  for (const char* name : kPresetButtons)
    buttons[b++] = dynamic_cast<CView*>(findObject(presetPath + name));

  const CString& registry = getAttrString("param-registry");
  if (!registry.isEmpty()) {
    if (CAudioInterfaceClient* client = interfaceClient.get())
      client->addRegistryListener(registry, this, registryListenerId);
  }
  storeName = getAttrString("store-name");
  if (!storeName.isEmpty()) {
    const CObject* bridgeOwner = findEventBridge();
    storeListener.setPostTarget(bridgeOwner != nullptr ? bridgeOwner->getEventBridge() : nullptr, getFullName(),
                                CObject::getListenerId());
    storeListener.setNotifier(&store(), &storeName);
  }
  logAndRelease(loadUserBanks(true));
  if (CError* err = onPresetUpdate())
    return ORV_ERROR(err, getFullName());
  if (bankList != nullptr) {
    if (CError* err = restoreSelection())
      return ORV_ERROR(err, getFullName());
  }
  return nullptr;
}

void CPresetManager::deinit() {
  if (bankList != nullptr && presetList != nullptr)
    saveSelection();
  storeListener.setNotifier(nullptr);
  storeListener.setPostTarget(nullptr, CString(), -1);
  if (registryListenerId != -1) {
    if (CAudioInterfaceClient* client = interfaceClient.get())
      client->removeRegistryListener(registryListenerId);
    registryListenerId = -1;
  }
  // Open requests end with their window.
  requests.clear();
  CWinDrag::deinit();
}

// --- lists

int32_t CPresetManager::rowCount(CTextView* list) {
  if (list == nullptr || list->hasNoItems() || list->getWrapper() == nullptr)
    return 0;
  return list->getWrapper()->getParagraphCount();
}

int32_t CPresetManager::selectedRow(CTextView* list) {
  if (list == nullptr || list->getWrapper() == nullptr)
    return -1;
  return list->getWrapper()->getSelectedRow();
}

void CPresetManager::selectRow(CTextView* list, int32_t row) {
  if (list == nullptr || list->getWrapper() == nullptr)
    return;
  list->getWrapper()->setSelectedParagraph(row);
  list->keepSelectionInView();
  list->invalidate();
}

CValueList* CPresetManager::valueListOf(CTextView* list) {
  if (list == nullptr)
    return nullptr;
  const CString& path = list->getAttrString("text-source");
  return path.isEmpty() ? nullptr : dynamic_cast<CValueList*>(list->findObject(path));
}

int32_t CPresetManager::bankRow() const {
  return bankList != nullptr ? selectedRow(bankList) : kSessionRow;
}

int32_t CPresetManager::userBankIndex() const {
  return bankList != nullptr ? selectedRow(bankList) - kFirstUserRow : 0;
}

CAudioPresetBank* CPresetManager::userBank(int32_t index) const {
  return index >= 0 && index < userBanks.count() ? userBanks[index] : nullptr;
}

CAudioInterfaceClient* CPresetManager::listeningClient() {
  return registryListenerId != -1 ? interfaceClient.get() : nullptr;
}

int32_t CPresetManager::activeGroup() const {
  return groupSelector != nullptr ? groupSelector->getActiveGroup() : -1;
}

CAppData& CPresetManager::store() const {
  if (globalData)
    return CAppDataGlobal::instance();
  return CAppDataLocal::instance();
}

void CPresetManager::fillTitles(int32_t row, CStringArray& titles, bool& isSession) const {
  isSession = false;
  if (row >= kFirstUserRow) {
    const CAudioPresetBank* bank = userBank(row - kFirstUserRow);
    if (bank == nullptr)
      return;
    for (const CAudioPreset* preset : bank->presets) {
      CString title = preset != nullptr ? preset->getShortName() : CString();
      if (checkRoutingCompatibility && preset != nullptr && !preset->checkRoutingParams(midSide, sidechain))
        title = CString("(n/a) ") + title;
      titles.add(title);
    }
    return;
  }
  if (registryListenerId == -1)
    return;
  const CStringArray& names = row == kFactoryRow ? factoryNames : sessionNames;
  for (int32_t i = 0; i < names.count(); ++i)
    titles.add(titleOf(*names[i]));
  isSession = row == kSessionRow;
}

CError* CPresetManager::onPresetUpdate() {
  CValueList* presetValues = valueListOf(presetList);
  if (presetValues == nullptr)
    return nullptr;
  presetList->getWrapper()->setActiveParagraph(-1);
  CStringArray titles;
  bool isSession = false;
  CValueList* bankValues = valueListOf(bankList);
  if (bankValues != nullptr) {
    CStringArray names;
    names.add("Session Bank");
    names.add("Factory ROM");
    for (const CAudioPresetBank* bank : userBanks)
      names.add(bank != nullptr ? bank->name : CString());
    if (CError* err = bankValues->setValues(names))
      return ORV_ERROR(err, getFullName());
    if (pendingBankSelection >= 0) {
      selectRow(bankList, pendingBankSelection);
      pendingBankSelection = -1;
    }
    if (CError* err = bankList->clampSelectedParagraph(false))
      return ORV_ERROR(err, getFullName());
    fillTitles(selectedRow(bankList), titles, isSession);
  } else {
    fillTitles(kFirstUserRow, titles, isSession);
  }
  if (CError* err = presetValues->setValues(titles))
    return ORV_ERROR(err, getFullName());
  if (CError* err = presetList->clampSelectedParagraph(false))
    return ORV_ERROR(err, getFullName());
  const int32_t rows = rowCount(presetList);
  if (isSession && currentProgram >= 0 && currentProgram < rows) {
    presetList->getWrapper()->setActiveParagraph(currentProgram);
    presetList->invalidate();
  }
  if (pendingPresetSelection >= 0 && rows > 0) {
    if (pendingPresetSelection < rows)
      selectRow(presetList, pendingPresetSelection);
    pendingPresetSelection = -1;
  }
  updateButtons();
  const int32_t s = bankRow();
  const bool sortHidden = presetList->hasNoItems() || (bankList != nullptr && s < kFirstUserRow) || rows < 2;
  if (CError* err = setAttrInt(CString("is-sort-button-hidden"), sortHidden ? 1 : 0, true))
    return ORV_ERROR(err, getFullName());
  if (renameNewBank) {
    renameNewBank = false;
    if (bankList != nullptr) {
      if (CError* err = bankList->startParagraphEdit(-1, true))
        return ORV_ERROR(err, getFullName());
    }
  }
  if (renameNewPreset) {
    renameNewPreset = false;
    if (CError* err = presetList->startParagraphEdit(-1, true))
      return ORV_ERROR(err, getFullName());
  }
  return nullptr;
}

void CPresetManager::updateButtons() {
  const int32_t s = bankRow();
  const bool userShown = bankList == nullptr || s > kFactoryRow;
  const bool factoryShown = bankList != nullptr && s == kFactoryRow;
  const int32_t r = selectedRow(presetList);
  const bool presetSelected = r != -1 && rowCount(presetList) > 0;
  const bool offCurrent = s == kSessionRow && r != presetList->getWrapper()->getActiveParagraph();
  bool disabled[kButtonCount] = {};
  disabled[kBankDelete] = !userShown;
  disabled[kPresetAdd] = !userShown;
  disabled[kPresetDelete] = !userShown || !presetSelected;
  disabled[kPresetReplace] = !userShown || !presetSelected;
  disabled[kPresetLoad] = factoryShown || (!userShown && !presetSelected) || offCurrent;
  disabled[kPresetSave] = !presetSelected;
  disabled[kPresetActivate] = !presetSelected;
  disabled[kPresetSetDefault] = !presetSelected;
  for (int32_t b = 0; b < kButtonCount; ++b) {
    if (buttons[b] == nullptr)
      continue;
    if (CError* err = buttons[b]->setDisabled(disabled[b]))
      logAndRelease(ORV_ERROR(err, getFullName()));
  }
}

// --- selection memory

void CPresetManager::saveSelection() {
  const CString text = CString::fromInt(selectedRow(bankList)) + " " + CString::fromInt(selectedRow(presetList));
  logAndRelease(CAppDataLocal::instance().saveString(CString(kSelectionName), text, this));
}

CError* CPresetManager::restoreSelection() {
  const CString text = CAppDataLocal::instance().loadString(CString(kSelectionName), CString());
  CStringArray parts;
  text.split(parts, ' ', false, true);
  if (parts.count() != 2)
    return nullptr;
  const int32_t b = parts[0]->toInt(0);
  const int32_t p = parts[1]->toInt(0);
  if (b < 0 || b >= rowCount(bankList) || p < 0)
    return nullptr;
  selectRow(bankList, b);
  pendingPresetSelection = p;
  if (CError* err = onPresetUpdate())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

// --- activation

CError* CPresetManager::onPresetActivate() {
  CAudioInterfaceClient* client = listeningClient();
  if (client == nullptr)
    return nullptr;
  const int32_t r = selectedRow(presetList);
  if (r < 0 || r >= rowCount(presetList))
    return nullptr;
  const int32_t s = bankRow();
  if (bankList != nullptr && s == kFactoryRow) {
    client->activateFactoryPreset(registryListenerId, r);
  } else if (bankList != nullptr && s == kSessionRow) {
    client->setCurrentProgram(registryListenerId, r);
  } else if (const CAudioPresetBank* bank = userBank(userBankIndex())) {
    if (r < bank->presets.count() && bank->presets[r] != nullptr)
      (void)client->activatePreset(registryListenerId, activeGroup(), *bank->presets[r]);
  }
  return nullptr;
}

// --- the registry

void CPresetManager::onRegistryUpdate(bool factoryBank, const CString& id, const CStringArray& names,
                                      int32_t current) {
  registryId = id;
  if (factoryBank) {
    factoryNames = names;
  } else {
    sessionNames = names;
    currentProgram = current;
  }
  logAndRelease(onPresetUpdate());
}

CPresetManagerRequest& CPresetManager::makeRequest(int32_t& id) {
  id = ++requestCounter;
  CPresetManagerRequest*& slot = requests[id];
  if (slot == nullptr)
    slot = newOwned<CPresetManagerRequest>();
  else
    *slot = CPresetManagerRequest();
  return *slot;
}

CError* CPresetManager::onPresetData(int32_t requestId, const CAudioPreset& preset) {
  auto* node = requests.find(requestId);
  if (node == nullptr)
    return nullptr;
  const CPresetManagerRequest request = *node->value;
  if (request.storeInUserBank) {
    requests.remove(requestId);
    if (CError* err = storeArrivedPreset(request, preset))
      return ORV_ERROR(err, getFullName());
    return nullptr;
  }
  CWriteSeqBuffer buffer;
  if (CError* err = preset.save(buffer))
    logAndRelease(ORV_ERROR(err, getFullName()));
  CByteArray bytes;
  buffer.getData(bytes);
  if (request.savePresetToFile) {
    bool written = false;
    CError* err = writePresetFile(request.filePath, bytes, &written);
    // A failed write keeps the request.
    if (written)
      requests.remove(requestId);
    return err != nullptr ? ORV_ERROR(err, getFullName()) : nullptr;
  }
  if (request.setDefault)
    logAndRelease(storeDefaultPreset(bytes));
  requests.remove(requestId);
  return nullptr;
}

CError* CPresetManager::onBankData(int32_t requestId, const CAudioPresetBank& bank) {
  auto* node = requests.find(requestId);
  if (node == nullptr)
    return nullptr;
  if (!node->value->saveBankToFile) {
    requests.remove(requestId);
    return nullptr;
  }
  const CString path = node->value->filePath;
  CWriteSeqBuffer buffer;
  if (CError* err = bank.save(buffer))
    logAndRelease(ORV_ERROR(err, getFullName()));
  CByteArray bytes;
  buffer.getData(bytes);
  bool written = false;
  CError* err = writeBankFile(path, bytes, &written);
  if (written)
    requests.remove(requestId);
  return err != nullptr ? ORV_ERROR(err, getFullName()) : nullptr;
}

CError* CPresetManager::onRequestFailed(int32_t requestId, bool isPreset, const CString& reason) {
  (void)isPreset;
  (void)reason;
  auto* node = requests.find(requestId);
  if (node == nullptr)
    return nullptr;
  const bool presetSave = node->value->savePresetToFile;
  const bool bankSave = node->value->saveBankToFile;
  requests.erase(node);
  if (bankSave)
    return showError("error-bank-save");
  if (presetSave)
    return showError("error-preset-save");
  return nullptr;
}

CError* CPresetManager::showError(const char* command) {
  if (CError* err = runCommand(CString(command), nullptr))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

void CPresetManager::registerEvents(CClassInfo* info) {
  CFrame::registerEvents(info);
  ORV_BIND_EVENT_DATA(info, "bank-add", CPresetManager, onBankAdd);
  ORV_BIND_EVENT(info, "bank-can-rename", CPresetManager, onBankCanRename);
  ORV_BIND_EVENT(info, "bank-delete", CPresetManager, onBankDelete);
  ORV_BIND_EVENT(info, "bank-load", CPresetManager, onBankLoad);
  ORV_BIND_EVENT(info, "bank-rename", CPresetManager, onBankRename);
  ORV_BIND_EVENT(info, "bank-save", CPresetManager, onBankSave);
  ORV_BIND_EVENT(info, "bank-sort", CPresetManager, onBankSort);
  ORV_BIND_EVENT_DATA(info, "perform-bank-load", CPresetManager, onPerformBankLoad);
  ORV_BIND_EVENT_DATA(info, "perform-bank-save", CPresetManager, onPerformBankSave);
  ORV_BIND_EVENT_DATA(info, "perform-preset-load", CPresetManager, onPerformPresetLoad);
  ORV_BIND_EVENT_DATA(info, "perform-preset-save", CPresetManager, onPerformPresetSave);
  ORV_BIND_EVENT(info, "preset-activate", CPresetManager, onPresetActivate);
  ORV_BIND_EVENT_DATA(info, "preset-add", CPresetManager, onPresetAdd);
  ORV_BIND_EVENT(info, "preset-can-rename", CPresetManager, onPresetCanRename);
  ORV_BIND_EVENT(info, "preset-delete", CPresetManager, onPresetDelete);
  ORV_BIND_EVENT(info, "preset-load", CPresetManager, onPresetLoad);
  ORV_BIND_EVENT_DATA(info, "preset-rename", CPresetManager, onPresetRename);
  ORV_BIND_EVENT(info, "preset-replace", CPresetManager, onPresetReplace);
  ORV_BIND_EVENT(info, "preset-save", CPresetManager, onPresetSave);
  ORV_BIND_EVENT(info, "preset-set-default", CPresetManager, onPresetSetDefault);
  ORV_BIND_EVENT(info, "preset-update", CPresetManager, onPresetUpdate);
  ORV_BIND_EVENT(info, "shared-banks-update", CPresetManager, onSharedBanksUpdate);
}

} // namespace orv
