#include "UI/CPresetManager.h"

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioPreset.h"
#include "Core/CAppData.h"
#include "Core/CAttrMap.h"
#include "Core/CAttrValue.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CWriteSeqBuffer.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"

namespace orv {

namespace {

bool readFlag(CAttrMap& data, const char* name) {
  CAttrValue* value = data.findValue(name);
  bool flag = false;
  return value != nullptr && value->getBool(flag) && flag;
}

// The text a list row holds now (an edit has already put the typed text there).
CString rowText(CTextView* list, int32_t row) {
  return list->getWrapper()->getParagraph(row).sourceText;
}

} // namespace

CError* CPresetManager::commitUserBanks() {
  // A failed save was logged by the store and notifies nobody; the lists
  // still show what memory holds.
  if (CError* err = saveUserBanks())
    CError::release(err);
  if (CError* err = onPresetUpdate())
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

// --- banks

CError* CPresetManager::onBankAdd(CAttrMap& data) {
  if (bankList == nullptr)
    return nullptr;
  const int32_t s = selectedRow(bankList);
  int32_t n = userBanks.count() + kFirstUserRow;
  if (readFlag(data, "is-insert"))
    n = s > kFirstUserRow ? s : kFirstUserRow;
  if (n - kFirstUserRow > userBanks.count())
    n = userBanks.count() + kFirstUserRow;
  CAudioPresetBank* bank = userBanks.insertNew(n - kFirstUserRow);
  bank->name = getAttrString("defbankname");
  pendingBankSelection = n;
  renameNewBank = true;
  return commitUserBanks();
}

CError* CPresetManager::onBankCanRename() {
  if (bankList == nullptr || selectedRow(bankList) < kFirstUserRow)
    return nullptr;
  if (CError* err = bankList->startParagraphEdit(-1, false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CPresetManager::onBankRename() {
  if (bankList == nullptr)
    return nullptr;
  const int32_t s = selectedRow(bankList);
  CAudioPresetBank* bank = s >= kFirstUserRow ? userBank(s - kFirstUserRow) : nullptr;
  if (bank == nullptr)
    return nullptr;
  bank->name = rowText(bankList, s);
  return commitUserBanks();
}

CError* CPresetManager::onBankDelete() {
  if (bankList == nullptr)
    return nullptr;
  const int32_t u = userBankIndex();
  if (u < 0 || userBank(u) == nullptr)
    return nullptr;
  userBanks.removeAt(u);
  return commitUserBanks();
}

CError* CPresetManager::onBankSort() {
  CAudioPresetBank* bank = userBank(userBankIndex());
  if (bank == nullptr)
    return nullptr;
  bank->sort(*bank);
  return commitUserBanks();
}

// --- presets

CError* CPresetManager::onPresetAdd(CAttrMap& data) {
  if (registryListenerId == -1 || (bankList != nullptr && bankRow() < kFirstUserRow) || registryId.isEmpty())
    return nullptr;
  if (userBanks.isEmpty())
    userBanks.addNew();
  const int32_t u = userBankIndex();
  CAudioInterfaceClient* client = listeningClient();
  if (userBank(u) == nullptr || client == nullptr)
    return nullptr;
  int32_t id = -1;
  CPresetManagerRequest& request = makeRequest(id);
  request.storeInUserBank = true;
  request.userBankIndex = u;
  request.insert = readFlag(data, "is-insert");
  client->requestPreset(registryListenerId, id, false, -1, activeGroup());
  return nullptr;
}

CError* CPresetManager::onPresetReplace() {
  if (registryListenerId == -1 || (bankList != nullptr && bankRow() < kFirstUserRow) || registryId.isEmpty())
    return nullptr;
  if (userBanks.isEmpty())
    userBanks.addNew();
  const int32_t u = userBankIndex();
  CAudioInterfaceClient* client = listeningClient();
  if (userBank(u) == nullptr || client == nullptr)
    return nullptr;
  int32_t id = -1;
  CPresetManagerRequest& request = makeRequest(id);
  request.storeInUserBank = true;
  request.userBankIndex = u;
  request.replace = true;
  client->requestPreset(registryListenerId, id, false, -1, activeGroup());
  return nullptr;
}

CError* CPresetManager::storeArrivedPreset(const CPresetManagerRequest& request, const CAudioPreset& preset) {
  CAudioPresetBank* bank = userBank(request.userBankIndex);
  if (bank == nullptr)
    return nullptr;
  const int32_t r = rowCount(presetList) > 0 ? selectedRow(presetList) : -1;
  const int32_t c = bank->presets.count();
  const bool inside = r >= 0 && r < c;
  int32_t target = c;
  bool replacing = false;
  if (request.insert && inside) {
    bank->presets.insertNew(r);
    target = r;
  } else if (request.replace && inside && bank->presets[r] != nullptr) {
    target = r;
    replacing = true;
  } else {
    bank->presets.addNew();
  }
  CAudioPreset& stored = *bank->presets[target];
  CString title = replacing ? stored.getShortName() : preset.getShortName();
  if (!replacing && title.isEmpty())
    title = getAttrString("defpresetname");
  stored.entries = preset.entries;
  stored.name = registryId + ":" + title;
  pendingPresetSelection = target;
  if (!replacing)
    renameNewPreset = true;
  return commitUserBanks();
}

CError* CPresetManager::onPresetCanRename() {
  if (bankList != nullptr && bankRow() == kFactoryRow)
    return nullptr;
  if (CError* err = presetList->startParagraphEdit(-1, false))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CPresetManager::onPresetRename(CAttrMap& data) {
  CAttrValue* value = data.findValue("paragraph-index");
  int32_t i = -1;
  if (value == nullptr || !value->getInt(i) || i < 0 || i >= rowCount(presetList))
    return nullptr;
  const CString title = rowText(presetList, i);
  const int32_t s = bankRow();
  if (bankList != nullptr && s == kSessionRow) {
    if (CAudioInterfaceClient* client = listeningClient())
      client->renamePreset(registryListenerId, i, title);
    // The new name shows when the registry reports it.
    return onPresetUpdate();
  }
  CAudioPresetBank* bank = bankList == nullptr || s >= kFirstUserRow ? userBank(userBankIndex()) : nullptr;
  if (bank == nullptr || i >= bank->presets.count() || bank->presets[i] == nullptr)
    return onPresetUpdate();
  CAudioPreset& preset = *bank->presets[i];
  preset.name = preset.getPrefix() + ":" + title;
  return commitUserBanks();
}

CError* CPresetManager::onPresetDelete() {
  if (bankList != nullptr && bankRow() < kFirstUserRow)
    return nullptr;
  CAudioPresetBank* bank = userBank(userBankIndex());
  const int32_t r = selectedRow(presetList);
  if (bank == nullptr || r < 0 || r >= bank->presets.count())
    return nullptr;
  bank->presets.removeAt(r);
  return commitUserBanks();
}

CError* CPresetManager::onPresetSetDefault() {
  const int32_t r = selectedRow(presetList);
  if (r < 0 || r >= rowCount(presetList))
    return nullptr;
  const int32_t s = bankRow();
  if (bankList != nullptr && s < kFirstUserRow) {
    CAudioInterfaceClient* client = listeningClient();
    if (client == nullptr)
      return nullptr;
    int32_t id = -1;
    makeRequest(id).setDefault = true;
    client->requestPreset(registryListenerId, id, s == kFactoryRow, r, -1);
    return nullptr;
  }
  const CAudioPresetBank* bank = userBank(userBankIndex());
  if (bank == nullptr || r >= bank->presets.count() || bank->presets[r] == nullptr)
    return nullptr;
  CWriteSeqBuffer buffer;
  if (CError* err = bank->presets[r]->save(buffer))
    logAndRelease(ORV_ERROR(err, getFullName()));
  CByteArray bytes;
  buffer.getData(bytes);
  if (CError* err = storeDefaultPreset(bytes))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CPresetManager::storeDefaultPreset(const CByteArray& presetBytes) {
  if (CError* err = store().save(CString("default-preset"), presetBytes, this, CAppData::kPresetBlockId))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

// --- the store

CError* CPresetManager::onSharedBanksUpdate() {
  logAndRelease(loadUserBanks(false));
  return nullptr;
}

CError* CPresetManager::loadUserBanks(bool forceRead) {
  if (storeName.isEmpty())
    return nullptr;
  CByteArray bytes;
  if (CError* err = store().load(storeName, bytes, CAppData::kListBlockId, forceRead))
    return ORV_ERROR(err, getFullName());
  if (bytes.isEmpty())
    return nullptr;
  userBanks.clear();
  CMemoryReader reader(bytes.data(), bytes.length());
  int32_t count = 0;
  CError* failed = reader.read(&count, 4);
  // Banks are appended as they are read: a count beyond the bytes ends at
  // the first bank that does not read, and no count allocates ahead.
  for (int32_t i = 0; failed == nullptr && i < count; ++i) {
    CAudioPresetBank bank;
    failed = bank.load(reader);
    if (failed == nullptr)
      *userBanks.addNew() = std::move(bank);
  }
  // The lists show what memory holds, also after a bad entry.
  CError* refreshed = onPresetUpdate();
  if (failed != nullptr) {
    logAndRelease(refreshed);
    return ORV_ERROR(failed, getFullName());
  }
  return refreshed != nullptr ? ORV_ERROR(refreshed, getFullName()) : nullptr;
}

CError* CPresetManager::saveUserBanks() {
  if (storeName.isEmpty())
    return nullptr;
  CWriteSeqBuffer buffer;
  const int32_t count = userBanks.count();
  if (CError* err = buffer.write(&count, 4))
    return ORV_ERROR(err, getFullName());
  for (const CAudioPresetBank* bank : userBanks) {
    const CAudioPresetBank empty;
    if (CError* err = (bank != nullptr ? bank : &empty)->save(buffer))
      logAndRelease(ORV_ERROR(err, getFullName()));
  }
  CByteArray bytes;
  buffer.getData(bytes);
  if (CError* err = store().save(storeName, bytes, this, CAppData::kListBlockId))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

} // namespace orv
