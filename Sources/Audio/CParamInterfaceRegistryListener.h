#pragma once

#include <cstdint>

#include "Core/CCheckedObject.h"

namespace orv {

class CAudioPreset;
class CAudioPresetBank;
class CError;
class CString;
class CStringArray;

// What an editor object implements to hear about one parameter registry
// (its banks, presets and requested data) through the parameter-interface
// client.
class CParamInterfaceRegistryListener : public CCheckedObject {
public:
  CParamInterfaceRegistryListener() noexcept = default;
  virtual ~CParamInterfaceRegistryListener() = default;
  CParamInterfaceRegistryListener(const CParamInterfaceRegistryListener&) = delete;
  CParamInterfaceRegistryListener& operator=(const CParamInterfaceRegistryListener&) = delete;

  // Right after "listen-registry" went out for this listener.
  virtual void onRegistryConnected() = 0;
  // The names of one bank; current is -1 for the factory bank and for
  // registries other than the master.
  virtual void onRegistryUpdate(bool factoryBank, const CString& registryId, const CStringArray& names,
                                int32_t current);
  // Answers to requestPreset and requestBank.
  [[nodiscard]] virtual CError* onPresetData(int32_t requestId, const CAudioPreset& preset);
  [[nodiscard]] virtual CError* onBankData(int32_t requestId, const CAudioPresetBank& bank);
  // The audio side could not give the preset (isPreset) or bank asked for
  // (an index outside the bank, a bank of a registry that has none); reason
  // is its error's message. Default: nothing.
  [[nodiscard]] virtual CError* onRequestFailed(int32_t requestId, bool isPreset, const CString& reason);
};

} // namespace orv
