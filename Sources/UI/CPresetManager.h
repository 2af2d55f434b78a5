#pragma once

#include <cstdint>

#include "Audio/CAudioPresetBank.h"
#include "Audio/CParamInterfaceRegistryListener.h"
#include "Core/CMap.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/CStringArray.h"
#include "Core/CTarget.h"
#include "UI/CPresetManagerListListener.h"
#include "UI/CPresetManagerRequest.h"
#include "UI/Controls/CWinDrag.h"

namespace orv {

class CAppData;
class CAttrMap;
class CAudioInterfaceClient;
class CByteArray;
class CClassInfo;
class CError;
class CParamGroupSelector;
class CTextView;
class CValueList;
class CView;

// "ui:preset-manager": the panel of a preset window. The bank list shows
// "Session Bank" (the registry's programs), "Factory ROM" and the user banks
// the manager keeps in the application-data entry "store-name"; the preset
// list the titles of the selected bank, the current program marked in the
// session bank. It hears the registry "param-registry" through
// "interface-client" and asks it for presets and banks by request id.
//
// User banks are shared: every edit saves the whole list at once and
// refreshes the lists from memory; the store's notification then reloads
// every manager of the process ("shared-banks-update"). Without a bank list
// the preset list shows user bank 0.
//
// Sources: CPresetManager.cpp (object, lists, registry, activation,
// requests), CPresetManagerEdit.cpp (user banks and presets, the default
// preset, the store), CPresetManagerFiles.cpp (preset and bank files).
// Main thread only.
class CPresetManager : public CWinDrag, public CParamInterfaceRegistryListener {
public:
  enum Button : int32_t {
    kBankAdd,
    kBankDelete,
    kBankLoad,
    kBankSave,
    kPresetAdd,
    kPresetDelete,
    kPresetReplace,
    kPresetLoad,
    kPresetSave,
    kPresetActivate,
    kPresetSetDefault,
    kButtonCount
  };
  // Bank-list rows before the user banks.
  static constexpr int32_t kSessionRow = 0;
  static constexpr int32_t kFactoryRow = 1;
  static constexpr int32_t kFirstUserRow = 2;

  CPresetManager() noexcept;
  ~CPresetManager() override;

  [[nodiscard]] CError* init() override;
  [[nodiscard]] CError* initChilds() override;
  void deinit() override;

  // --- registry listener
  void onRegistryConnected() override {}
  void onRegistryUpdate(bool factoryBank, const CString& registryId, const CStringArray& names,
                        int32_t current) override;
  [[nodiscard]] CError* onPresetData(int32_t requestId, const CAudioPreset& preset) override;
  [[nodiscard]] CError* onBankData(int32_t requestId, const CAudioPresetBank& bank) override;
  // The request is dropped; a save waiting for it shows its write error.
  [[nodiscard]] CError* onRequestFailed(int32_t requestId, bool isPreset, const CString& reason) override;

  // --- events, in the order of the class table
  [[nodiscard]] virtual CError* onBankAdd(CAttrMap& data);
  [[nodiscard]] virtual CError* onBankCanRename();
  [[nodiscard]] virtual CError* onBankDelete();
  [[nodiscard]] virtual CError* onBankLoad();
  [[nodiscard]] virtual CError* onBankRename();
  [[nodiscard]] virtual CError* onBankSave();
  [[nodiscard]] virtual CError* onBankSort();
  [[nodiscard]] virtual CError* onPerformBankLoad(CAttrMap& data);
  [[nodiscard]] virtual CError* onPerformBankSave(CAttrMap& data);
  [[nodiscard]] virtual CError* onPerformPresetLoad(CAttrMap& data);
  [[nodiscard]] virtual CError* onPerformPresetSave(CAttrMap& data);
  [[nodiscard]] virtual CError* onPresetActivate();
  [[nodiscard]] virtual CError* onPresetAdd(CAttrMap& data);
  [[nodiscard]] virtual CError* onPresetCanRename();
  [[nodiscard]] virtual CError* onPresetDelete();
  [[nodiscard]] virtual CError* onPresetLoad();
  [[nodiscard]] virtual CError* onPresetRename(CAttrMap& data);
  [[nodiscard]] virtual CError* onPresetReplace();
  [[nodiscard]] virtual CError* onPresetSave();
  [[nodiscard]] virtual CError* onPresetSetDefault();
  // The list refresh.
  [[nodiscard]] virtual CError* onPresetUpdate();
  [[nodiscard]] virtual CError* onSharedBanksUpdate();

  // --- the user-bank store
  // Replaces the user banks by the stored entry (read from its file when
  // forceRead) and refreshes. No entry changes nothing; a bad entry keeps
  // the banks read before the failure and returns the error.
  [[nodiscard]] CError* loadUserBanks(bool forceRead);
  // Saves the user banks; the store notifies every listener of the entry.
  [[nodiscard]] CError* saveUserBanks();
  [[nodiscard]] CError* storeDefaultPreset(const CByteArray& presetBytes);

  // --- files: one "abnk" or "aprs" block holding bytes, written through a
  // temporary file; a failure runs "error-bank-save" or "error-preset-save"
  // and leaves the old file. written tells whether the file was replaced.
  [[nodiscard]] CError* writeBankFile(const CString& path, const CByteArray& bytes, bool* written = nullptr);
  [[nodiscard]] CError* writePresetFile(const CString& path, const CByteArray& bytes, bool* written = nullptr);

  int32_t getRegistryListenerId() const noexcept { return registryListenerId; }
  int32_t getCurrentProgram() const noexcept { return currentProgram; }
  const CString& getRegistryId() const noexcept { return registryId; }
  const CStringArray& getSessionNames() const noexcept { return sessionNames; }
  const CStringArray& getFactoryNames() const noexcept { return factoryNames; }
  const CPtrArray<CAudioPresetBank>& getUserBanks() const noexcept { return userBanks; }
  const CMap<int32_t, CPresetManagerRequest*, true>& getRequests() const noexcept { return requests; }
  CTextView* getBankList() const noexcept { return bankList; }
  CTextView* getPresetList() const noexcept { return presetList; }
  CView* getButton(Button b) const noexcept { return buttons[b]; }

  static CObject* create();
  static void registerEvents(CClassInfo* info);

protected:
  // The rows a list shows; its no-items row counts as none.
  static int32_t rowCount(CTextView* list);
  static int32_t selectedRow(CTextView* list);
  // Selects the row and scrolls it into view.
  static void selectRow(CTextView* list, int32_t row);
  // The value list named by the list's "text-source", or null.
  static CValueList* valueListOf(CTextView* list);
  // The selected bank-list row (0 without a bank list).
  int32_t bankRow() const;
  // The selected user bank (bank row - 2; 0 without a bank list).
  int32_t userBankIndex() const;
  CAudioPresetBank* userBank(int32_t index) const;
  CAudioInterfaceClient* listeningClient();
  // The group selector's active group, or -1.
  int32_t activeGroup() const;
  // The store of the user banks and the default preset.
  CAppData& store() const;

  void fillTitles(int32_t row, CStringArray& titles, bool& isSession) const;
  void updateButtons();
  [[nodiscard]] CError* restoreSelection();
  void saveSelection();

  // A new request record under the next id.
  CPresetManagerRequest& makeRequest(int32_t& id);
  // Puts an arriving preset into the user bank its request names.
  [[nodiscard]] CError* storeArrivedPreset(const CPresetManagerRequest& request, const CAudioPreset& preset);
  // A user-bank edit: save, and refresh from memory at once.
  [[nodiscard]] CError* commitUserBanks();
  [[nodiscard]] CError* writeFile(const CString& path, const CByteArray& bytes, uint32_t blockId,
                                  const char* errorCommand, bool* written);
  // Renames a preset of another registry per "preset-id-compat"; false when
  // its id is neither.
  bool acceptFilePreset(CAudioPreset& preset) const;
  [[nodiscard]] CError* openFileDialog(bool save, bool bank);
  [[nodiscard]] CError* showError(const char* command);

  CMap<int32_t, CPresetManagerRequest*, true> requests;
  CTextView* bankList = nullptr;
  CView* buttons[kButtonCount] = {};
  int32_t registryListenerId = -1;
  int32_t currentProgram = -1;
  CStringArray factoryNames;
  CTarget<CAudioInterfaceClient*> interfaceClient;
  bool checkRoutingCompatibility = false;
  bool globalData = false;
  bool midSide = false;
  bool sidechain = false;
  int32_t requestCounter = -1;
  bool renameNewBank = false;
  bool renameNewPreset = false;
  int32_t pendingPresetSelection = -1;
  CParamGroupSelector* groupSelector = nullptr;
  CString registryId;
  CTextView* presetList = nullptr;
  CPtrArray<CAudioPresetBank> userBanks;
  CPresetManagerListListener storeListener;
  CStringArray sessionNames;
  // A bank row to select at the next refresh (-1: none).
  int32_t pendingBankSelection = -1;
  CString storeName;
};

} // namespace orv
