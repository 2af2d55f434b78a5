#include "Audio/CParamInterfaceRegistryListener.h"

namespace orv {

void CParamInterfaceRegistryListener::onRegistryUpdate(bool factoryBank, const CString& registryId,
                                                       const CStringArray& names, int32_t current) {
  (void)factoryBank;
  (void)registryId;
  (void)names;
  (void)current;
}

CError* CParamInterfaceRegistryListener::onPresetData(int32_t requestId, const CAudioPreset& preset) {
  (void)requestId;
  (void)preset;
  return nullptr;
}

CError* CParamInterfaceRegistryListener::onBankData(int32_t requestId, const CAudioPresetBank& bank) {
  (void)requestId;
  (void)bank;
  return nullptr;
}

CError* CParamInterfaceRegistryListener::onRequestFailed(int32_t requestId, bool isPreset, const CString& reason) {
  (void)requestId;
  (void)isPreset;
  (void)reason;
  return nullptr;
}

} // namespace orv
