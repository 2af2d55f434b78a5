#pragma once

#include <cstdint>

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamBinder.h"
#include "Audio/CAudioParamEnumTarget.h"
#include "Audio/CAudioParamRegistryNameListener.h"
#include "Audio/CAudioParamRegistryNameOwner.h"
#include "Audio/CAudioParamUndoHistory.h"
#include "Audio/CAudioPreset.h"
#include "Core/CArray.h"
#include "Core/CClassInfo.h"
#include "Core/CMap.h"
#include "Core/CObject.h"
#include "Core/COwnedPtr.h"
#include "Core/CString.h"
#include "Core/CStringArray.h"
#include "Core/CUpdateNotifier.h"
#include "Platform/CRecursiveMutex.h"

namespace orv {

class CAudioParamChange;
class CAudioParamCollector;
class CAudioParamUndo;
class CAudioParamUndoData;
class CAudioPresetBank;
class CAudioRoutingInfoProvider;
class CInputStream;
class COutputStream;
struct CAudioParamChangeContext;

// Tag "audio:param-registry": gathers the parameters of an instance whose
// full names begin with one dotted prefix (attribute "hierarchy" plus ".")
// and keeps presets for them. A preset stores the storable and persistent
// parameters, and the global ones with "is-global-param-storable". The
// master registry ("is-master") also holds the factory bank "Factory ROM"
// read from "file" and the "Session Bank" of programs, each program with its
// own parked undo history. Every registry keeps an A/B shadow preset.
//
// Listeners attached without a channel hear of bank and program changes;
// the record's origin is the source that the operation was given.
//
// Operations run on the main thread. Lock order (see CAudioParam): the
// registry mutex, the undo mutex, the collector's batch hold, the
// parameter-map mutex, each parameter's lock, the collector's mutex, the
// pending-bindings mutex. The preset-name listener, which runs under the
// name parameter's lock, renames the current program through a deferred
// task, once its thread holds no lock of the parameter layer.
class CAudioParamRegistry : public CObject,
                            public CUpdateNotifier,
                            public CAudioParamBinder,
                            public CAudioParamEnumTarget,
                            public CAudioParamRegistryNameOwner {
public:
  CAudioParamRegistry() noexcept;
  ~CAudioParamRegistry() override;

  static CObject* create() { return new CAudioParamRegistry(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  // Reads the attributes and sets up the banks; a bad "def-name-remap"
  // part, a missing collector or an unreadable stored enumeration bank
  // fails.
  [[nodiscard]] CError* init() override;
  // Attaches the preset-name listener and registers with the collector.
  [[nodiscard]] CError* initChilds() override;
  // Leaves the parameters' naming lists, the notifier and the collector.
  void deinit() override;

  // --- binding

  // True, and the binding recorded, when the full name is longer than the
  // prefix and begins with it.
  bool bindParam(const CString& fullName, CAudioParam* param) override;
  bool bindParam(CAudioParam* param);
  // Moves the recorded bindings into the parameter map.
  void flushBindings();
  // The bound parameter of a key (full name without the prefix), or null.
  CAudioParam* findBoundParam(const CString& key);
  int32_t getBoundCount();

  // How applyPresetData writes entries.
  struct CApplyOptions {
    // Into the default values in place of the values.
    bool toDefaults = false;
    // Persistent parameters too.
    bool includePersistent = false;
    // One group (-1: all) and in it one element (-1: all); truncateLast
    // ends the group after that element.
    int32_t group = -1;
    int32_t element = -1;
    bool truncateLast = false;
  };
  // Writes preset entries into the parameters: their values (parameters
  // the entries lack return to their defaults) or, with toDefaults, their
  // default values. Changes go to the audio side in one list unless the
  // context brings its own list or asks for immediate changes. The first
  // failing parameter load ends it and is returned.
  [[nodiscard]] CError* applyPresetData(const CAudioPreset::CEntryMap& entries, const CApplyOptions& options,
                          const CAudioParamChangeContext& context);
  // Checks entries from outside before anything is applied: every key is a
  // plain dotted name of a parameter of this registry that has a
  // definition, and every blob reads whole in that parameter's format.
  [[nodiscard]] CError* checkPresetData(const CAudioPreset::CEntryMap& entries);
  // The collector's post-binding step: the master registry applies session
  // preset 0 as values and as defaults.
  void initInstanceName() override;
  // The number of factory presets, at least 1, on the master; else 0.
  int32_t getFactoryPresetCount();

  // --- presets and programs

  // Makes Session Bank preset index the current program: the program left
  // takes the live values and parks the live undo history.
  void selectPreset(int32_t index, void* source);
  // Fills preset from the live parameters (group -1: all groups).
  void capturePreset(CAudioPreset& preset, int32_t group);
  int32_t getCurrentPresetIndex();
  CString getCurrentPresetName();
  CString getPresetName(int32_t index);
  void getPresetNames(bool fromRom, CStringArray& names, int32_t& current);
  // name is without the id prefix; renaming the current program is undoable.
  void renamePreset(int32_t index, const CString& name, void* source);
  // What setPresetName names.
  struct CNameOptions {
    // Without a given record, the name parameter's change is recorded for
    // undo on its own.
    bool recordUndo = false;
    // The master's current program takes the name.
    bool renameCurrent = false;
    // The preset-name parameter takes the name (in group).
    bool setNameParam = false;
  };
  void setPresetName(const CString& fullName, const CNameOptions& options, void* source, CAudioParamUndoData* record,
                     int32_t group);
  void activateRomPreset(int32_t index);
  // Applies preset's values and names the current program after it. Errors
  // of applying are returned; the naming happens all the same.
  [[nodiscard]] CError* applyPreset(const CAudioPreset& preset, CAudioParamUndoData* record, bool includePersistent,
                      int32_t group);
  // A preset record from outside (host state, editor, file): read, tested
  // for this registry's id, checked whole, then applied as one undo record.
  // Any failure changes nothing and is returned.
  [[nodiscard]] CError* activatePreset(CInputStream& stream, bool includePersistent, int32_t group);
  bool isPresetCompatible(const CAudioPreset& preset) const noexcept;
  // A bank record from outside replaces the leading Session Bank presets.
  [[nodiscard]] CError* activateBank(CInputStream& stream, bool includePersistent);
  // Writes a preset record: a Factory ROM preset, a Session Bank preset (-1
  // for the current one, refreshed from the live values first), or the live
  // state on a registry that is not the master.
  [[nodiscard]] CError* acquirePreset(bool fromRom, int32_t index, int32_t group, COutputStream& stream);
  [[nodiscard]] CError* acquireBank(bool fromRom, COutputStream& stream);
  // The current program's live state; persistent parameters are written
  // into every other Session Bank preset as well.
  void captureBankPreset(CAudioPreset& preset);
  // A preset record from outside becomes the default values of the
  // parameters it lists; no current value changes.
  [[nodiscard]] CError* applyPresetStream(CInputStream& stream);
  // The master names its current program after the preset-name parameter;
  // an unchanged name notifies nobody. Takes the registry mutex: for a
  // thread that holds no parameter lock.
  void renameCurrentFromParam() override;
  // An editor edit of param: the presets of the registries that name
  // themselves after it are marked "User" within the edit's undo record.
  void markUserEdited(CAudioParam& param, CAudioParam::CLock& lock, int32_t group, CAudioParamUndoData* record);

  // --- A/B, master reset, enumeration

  void updateShadowPreset();
  void exchangeShadowPreset();
  // Every storable parameter and the preset name return to their defaults
  // in one undo record "Master reset".
  void masterReset();
  // A change of a selector parameter whose information names this registry.
  void onEnumeratedChange(const CAudioParamChange& change, const CAudioParamChangeContext& context) override;
  // Defaults into one group (one element, or all with -1) of the stored
  // parameters.
  void applyDefaultValues(const CAudioParamChangeContext& context, int32_t group, int32_t element,
                          bool truncateLast);

  void setRoutingInfoProvider(CAudioRoutingInfoProvider* provider) noexcept { routingInfoProvider = provider; }

  // Tells the listeners of a bank or program change.
  void notifyChange(void* source);

  const CString& getHierarchyPrefix() const noexcept override { return hierarchyPrefix; }
  const CString& getRegistryName() const noexcept override { return getFullName(); }
  const CStringArray& getRemapFrom() const noexcept { return remapFrom; }
  const CStringArray& getRemapTo() const noexcept { return remapTo; }
  bool getIsEnumerated() const noexcept override { return isEnumerated; }
  bool getIsMaster() const noexcept override { return isMaster; }
  bool getHasDefaultPreset() const noexcept { return hasDefaultPreset; }
  const CString& getId() const noexcept { return id; }
  const CString& getPresetNaming() const noexcept { return presetNaming; }
  CAudioParamCollector* getCollector() const noexcept { return collector; }
  CAudioParamUndo* getUndo() const noexcept { return undo; }
  CAudioParam* getPresetNameParam() const noexcept { return presetNameParam; }
  CAudioParam* getGroupNamesParam() const noexcept { return groupNamesParam; }
  // Read under the registry mutex (or while nothing else runs).
  const CAudioPresetBank* getFactoryBank() const noexcept { return factoryBank.get(); }
  const CAudioPresetBank* getSessionBank() const noexcept { return sessionBank.get(); }
  const CAudioPreset* getShadowPreset() const noexcept { return shadowPreset.get(); }
  const CAudioPresetBank* getEnumBank() const noexcept { return enumBank.get(); }
  CAudioParam::CLayerMutex& getMutex() noexcept { return mutex; }

  // Without a data set (tests): the prefix and flags as init would set them.
  void setUp(CAudioParamCollector* owner, const CString& hierarchy, bool enumerated);

private:
  struct CBinding {
    CAudioParam* param = nullptr;
    CString fullName;
  };

  [[nodiscard]] CError* parseRemaps(const CString& text);
  void setUpBanks();
  [[nodiscard]] CError* loadEnumBank();
  // The capture rule (storable, persistent, or global with the registry's
  // flag) and the apply rule (persistent only when asked).
  bool isCaptured(const CAudioParamInfo* info) const noexcept;
  bool isApplied(const CAudioParamInfo* info, bool includePersistent) const noexcept;
  // Under paramMapMutex.
  CAudioParam* findInMap(const CString& key) const noexcept;
  // The one walk of the capture, apply and reset loops: visit(key, param,
  // lock) for each bound parameter, under its own lock. Under paramMapMutex.
  template <class Visit>
  void forEachBound(Visit&& visit) {
    flushBindings();
    for (auto* node = paramMap.first(); node != nullptr; node = decltype(paramMap)::next(node)) {
      CAudioParam::CLock lock(node->value, nullptr);
      visit(node->key, *node->value, lock);
    }
  }
  // resolveInfo, then the apply rule.
  bool resolvesApplied(CAudioParam& param, CAudioParam::CLock& lock, const CAudioParamChangeContext& context,
                       bool includePersistent) const;
  CAudioParamUndoData* newRecord(const CString& label) const;
  CString activateLabel(int32_t group);
  // A Session Bank preset, or null.
  CAudioPreset* sessionPreset(int32_t index) const noexcept;
  int32_t sessionCount() const noexcept;
  // Marks this registry's preset name "User" for an edit of param.
  void markUser(CAudioParam& param, int32_t group, CAudioParamUndoData* record);
  // The stored default preset, when it does not fit the parameters, gives
  // way to the factory's first preset.
  void dropBadDefaultPreset();
  // One empty slot per Session Bank preset; surplus histories are deleted.
  void sizePresetUndo(int32_t n);

  CString hierarchyPrefix;
  // Pairs: remapFrom[i] -> remapTo[i].
  CStringArray remapFrom;
  CStringArray remapTo;
  bool isEnumerated = false;
  bool isElementEnum = false;
  bool isMaster = false;
  bool isGlobalParamStorable = false;
  bool hasDefaultPreset = false;
  CString id;
  CAudioParamCollector* collector = nullptr;
  CString presetNaming;
  CAudioParamUndo* undo = nullptr;
  COwnedPtr<CAudioPresetBank> factoryBank;
  mutable CAudioParam::CLayerMutex mutex;
  COwnedPtr<CAudioPresetBank> sessionBank;
  COwnedPtr<CAudioPreset> shadowPreset;
  COwnedPtr<CAudioParamUndoHistory> shadowUndo;
  int32_t currentPreset = 0;
  CAudioParam* presetNameParam = nullptr;
  CAudioParam* groupNamesParam = nullptr;
  CAudioParamRegistryNameListener nameListener;
  bool isRegistered = false;
  CAudioParam::CLayerMutex paramMapMutex;
  CMap<CString, CAudioParam*> paramMap;
  // One slot per Session Bank preset; empty while its preset is current.
  CArray<COwnedPtr<CAudioParamUndoHistory>, 8> presetUndo;
  plat::CRecursiveMutex pendingMutex;
  COwnedPtr<CArray<CBinding, 4>> pendingBindings;
  COwnedPtr<CAudioPresetBank> enumBank;
  CAudioRoutingInfoProvider* routingInfoProvider = nullptr;
};

} // namespace orv
