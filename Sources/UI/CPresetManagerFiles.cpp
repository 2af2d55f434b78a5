#include "UI/CPresetManager.h"

#include <algorithm>

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBlock.h"
#include "Core/CAttrMap.h"
#include "Core/CError.h"
#include "Core/CWriteSeqBuffer.h"
#include "UI/CFileDialog.h"
#include "UI/CFileDialogRequest.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"

namespace orv {

namespace {

// "path" followed by "filename"; empty without a file name.
CString chosenFile(CAttrMap& data) {
  CString name;
  CString folder;
  data.getText("filename", name);
  if (name.isEmpty())
    return name;
  data.getText("path", folder);
  return folder + name;
}

} // namespace

// --- dialogs

CError* CPresetManager::openFileDialog(bool save, bool bank) {
  CFileDialogRequest request;
  request.mode = save ? CFileDialogRequest::kSave : CFileDialogRequest::kOpen;
  request.filters[CString(bank ? "cbf" : "cpf")] = CString(bank ? "Compressed bank files" : "Compressed preset files");
  request.lastFolderKey = CString(bank ? "defpath-bank" : "defpath-preset");
  request.resultEvent = CString(save ? (bank ? "on-bank-save" : "on-preset-save")
                                     : (bank ? "on-bank-load" : "on-preset-load"));
  if (save) {
    CTextView* list = bank ? bankList : presetList;
    const int32_t row = selectedRow(list);
    request.name = getAttrString("filename-prefix");
    if (row >= 0 && row < rowCount(list))
      request.name += list->getWrapper()->getParagraph(row).sourceText;
  }
  if (CError* err = CFileDialog::init(*this, request))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CPresetManager::onBankLoad() {
  return openFileDialog(false, true);
}

CError* CPresetManager::onBankSave() {
  return openFileDialog(true, true);
}

CError* CPresetManager::onPresetLoad() {
  return openFileDialog(false, false);
}

CError* CPresetManager::onPresetSave() {
  return openFileDialog(true, false);
}

// --- registry ids

bool CPresetManager::acceptFilePreset(CAudioPreset& preset) const {
  CString id;
  CString title;
  preset.name.splitAt(id, title);
  const CString& compat = getAttrString("preset-id-compat");
  if (!compat.isEmpty() && id == compat) {
    preset.name = registryId + ":" + title;
    return true;
  }
  return id == registryId;
}

// --- loads

CError* CPresetManager::onPerformBankLoad(CAttrMap& data) {
  const CString file = chosenFile(data);
  if (file.isEmpty())
    return nullptr;
  CAudioPresetBank bank;
  if (CError* err = bank.loadFile(file)) {
    // The user is told; the read error itself is not kept.
    CError::release(err);
    return showError("error-bank-load");
  }
  for (CAudioPreset* preset : bank.presets)
    if (preset == nullptr || !acceptFilePreset(*preset))
      return showError("error-bank-load");
  const int32_t h = std::clamp(userBankIndex(), -1, userBanks.count() - 1);
  *userBanks.insertNew(h + 1) = bank;
  pendingBankSelection = h + 1 + kFirstUserRow;
  return commitUserBanks();
}

CError* CPresetManager::onPerformPresetLoad(CAttrMap& data) {
  const CString file = chosenFile(data);
  if (file.isEmpty())
    return nullptr;
  CAudioPreset preset;
  if (CError* err = preset.loadFile(file)) {
    CError::release(err);
    return showError("error-preset-load");
  }
  if (!acceptFilePreset(preset))
    return showError("error-preset-load");
  const int32_t s = bankRow();
  if (bankList != nullptr && s == kSessionRow) {
    CAudioInterfaceClient* client = listeningClient();
    if (client != nullptr && !client->activatePreset(registryListenerId, -1, preset))
      return showError("error-preset-type");
    return nullptr;
  }
  CAudioPresetBank* bank = bankList == nullptr || s >= kFirstUserRow ? userBank(userBankIndex()) : nullptr;
  if (bank == nullptr)
    return nullptr;
  const int32_t k = rowCount(presetList) > 0 ? selectedRow(presetList) : -1;
  if (k >= bank->presets.count())
    return nullptr;
  *bank->presets.insertNew(k + 1) = preset;
  pendingPresetSelection = k + 1;
  return commitUserBanks();
}

// --- saves

CError* CPresetManager::onPerformBankSave(CAttrMap& data) {
  const CString file = chosenFile(data);
  if (file.isEmpty())
    return nullptr;
  const int32_t u = userBankIndex();
  if (const CAudioPresetBank* bank = userBank(u)) {
    CWriteSeqBuffer buffer;
    if (CError* err = bank->save(buffer))
      logAndRelease(ORV_ERROR(err, getFullName()));
    CByteArray bytes;
    buffer.getData(bytes);
    if (CError* err = writeBankFile(file, bytes))
      return ORV_ERROR(err, getFullName());
    return nullptr;
  }
  const bool factory = u == kFactoryRow - kFirstUserRow;
  if (u != kSessionRow - kFirstUserRow && !factory)
    return nullptr;
  CAudioInterfaceClient* client = listeningClient();
  if (client == nullptr)
    return nullptr;
  int32_t id = -1;
  CPresetManagerRequest& request = makeRequest(id);
  request.saveBankToFile = true;
  request.filePath = file;
  client->requestBank(registryListenerId, id, factory);
  return nullptr;
}

CError* CPresetManager::onPerformPresetSave(CAttrMap& data) {
  const CString file = chosenFile(data);
  const int32_t r = rowCount(presetList) > 0 ? selectedRow(presetList) : -1;
  if (file.isEmpty() || r < 0)
    return nullptr;
  const int32_t u = userBankIndex();
  if (u < 0) {
    CAudioInterfaceClient* client = listeningClient();
    if (client == nullptr)
      return nullptr;
    int32_t id = -1;
    CPresetManagerRequest& request = makeRequest(id);
    request.savePresetToFile = true;
    request.filePath = file;
    client->requestPreset(registryListenerId, id, u == kFactoryRow - kFirstUserRow, r, -1);
    return nullptr;
  }
  const CAudioPresetBank* bank = userBank(u);
  if (bank == nullptr || r >= bank->presets.count() || bank->presets[r] == nullptr)
    return nullptr;
  CWriteSeqBuffer buffer;
  if (CError* err = bank->presets[r]->save(buffer))
    logAndRelease(ORV_ERROR(err, getFullName()));
  CByteArray bytes;
  buffer.getData(bytes);
  if (CError* err = writePresetFile(file, bytes))
    return ORV_ERROR(err, getFullName());
  return nullptr;
}

CError* CPresetManager::writeBankFile(const CString& path, const CByteArray& bytes, bool* written) {
  return writeFile(path, bytes, CAudioPresetBank::kBlockId, "error-bank-save", written);
}

CError* CPresetManager::writePresetFile(const CString& path, const CByteArray& bytes, bool* written) {
  return writeFile(path, bytes, CAudioPreset::kBlockId, "error-preset-save", written);
}

CError* CPresetManager::writeFile(const CString& path, const CByteArray& bytes, uint32_t blockId,
                                  const char* errorCommand, bool* written) {
  if (written != nullptr)
    *written = false;
  // Through a temporary file beside the target: a failure leaves the old file.
  CAudioPresetBlock block(blockId);
  block.record = bytes;
  if (CError* err = block.saveFile(path)) {
    CError::release(err);
    return showError(errorCommand);
  }
  if (written != nullptr)
    *written = true;
  return nullptr;
}

} // namespace orv
