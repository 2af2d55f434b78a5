#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CClassInfo.h"
#include "Core/CMap.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Core/CStringArray.h"
#include "Core/CUpdateNotifier.h"
#include "Platform/CRecursiveMutex.h"

namespace orv {

class CAudioParam;
class CAudioParamChange;
class CAudioParamCollector;
struct CAudioParamChangeContext;

// Tag "audio:param-registry": gathers the parameters of an instance whose
// full names begin with one dotted prefix (attribute "hierarchy" plus ".")
// and keeps presets for them. Its parameters are bound by the collector.
class CAudioParamRegistry : public CObject, public CUpdateNotifier {
public:
  CAudioParamRegistry() noexcept;
  ~CAudioParamRegistry() override;

  static CObject* create() { return new CAudioParamRegistry(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  // Reads the attributes; a bad "def-name-remap" part or a missing
  // collector fails.
  CError* init() override;
  // Registers with the collector.
  CError* initChilds() override;
  // Leaves the parameters' naming lists and the collector.
  void deinit() override;

  // True, and the binding recorded, when the full name is longer than the
  // prefix and begins with it.
  bool bindParam(const CString& fullName, CAudioParam* param);
  bool bindParam(CAudioParam* param);
  // The collector's post-binding step.
  void initInstanceName();
  // Every change of the parameter whose information names this registry.
  virtual void onEnumeratedChange(const CAudioParamChange& change, const CAudioParamChangeContext& context);

  // Moves the recorded bindings into the parameter map.
  void flushBindings();
  // The bound parameter of a key (full name without the prefix), or null.
  CAudioParam* findBoundParam(const CString& key);
  int32_t getBoundCount();

  const CString& getHierarchyPrefix() const noexcept { return hierarchyPrefix; }
  const CStringArray& getRemapFrom() const noexcept { return remapFrom; }
  const CStringArray& getRemapTo() const noexcept { return remapTo; }
  bool getIsEnumerated() const noexcept { return isEnumerated; }
  bool getIsMaster() const noexcept { return isMaster; }
  const CString& getId() const noexcept { return id; }
  CAudioParamCollector* getCollector() const noexcept { return collector; }
  CAudioParam* getPresetNameParam() const noexcept { return presetNameParam; }

  // Without a data set (tests): the prefix and flags as init would set them.
  void setUp(CAudioParamCollector* owner, const CString& hierarchy, bool enumerated);

private:
  struct CBinding {
    CAudioParam* param = nullptr;
    CString fullName;
  };

  CError* parseRemaps(const CString& text);

  CString hierarchyPrefix;
  // Pairs: remapFrom[i] -> remapTo[i].
  CStringArray remapFrom;
  CStringArray remapTo;
  bool isEnumerated = false;
  bool isElementEnum = false;
  bool isMaster = false;
  bool isGlobalParamStorable = false;
  CString id;
  CAudioParamCollector* collector = nullptr;
  CString presetNaming;
  CAudioParam* presetNameParam = nullptr;
  CAudioParam* groupNamesParam = nullptr;
  bool isRegistered = false;
  plat::CRecursiveMutex paramMapMutex;
  CMap<CString, CAudioParam*> paramMap;
  plat::CRecursiveMutex pendingMutex;
  CArray<CBinding, 4>* pendingBindings = nullptr;
};

} // namespace orv
