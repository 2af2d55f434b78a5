#pragma once

#include <cstdint>

#include "Audio/CAudioProcessBase.h"
#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Platform/CThreadRole.h"

namespace orv {

class CAudioProcessBypassStateDef;
class CAudioProcessDefBase;
class CAudioProcessLinkStateDef;
class CError;

// The composite process of an "audio:process-def": named sub-processes
// linked to each other and to the composite's own ports. A rebuild turns
// the link definitions (and the automatic chain) into connections, leaves
// out what an active bypass state removes, keeps an instance of a
// sub-process only while a link touches it, and orders the live instances
// so that each runs after its sources. "audio:modNode" sub-processes are
// link nodes: links through them go to their sources, and they have no
// instance.
//
// Rebuilds run on the audio thread inside the block; they look parameters
// up under the collector's mutex taken by try-lock. A refused try-lock
// keeps the old links for the block and retries at the next one.
class CAudioProcess : public CAudioProcessBase {
public:
  struct CEntry;
  struct CLinkEntry {
    // Null: the composite's own input.
    CEntry* source = nullptr;
    int32_t sourcePort = 0;
    int32_t destinationPort = 0;
    int32_t count = 0;
    int32_t previousCount = 0;
  };
  using CLinkList = CArray<CLinkEntry, 4>;
  struct CEntry {
    CString fullName;
    bool enabled = true;
    bool isNode = false;
    CAudioProcessDefBase* def = nullptr;
    CAudioProcessBase* instance = nullptr;
    CLinkList inputs;
    int32_t sortIndex = 0;
  };
  struct CLinkStateRecord {
    int32_t group = 0;
    int32_t value = -99999;
    const CAudioProcessLinkStateDef* def = nullptr;
    const CSlot* slot = nullptr;
  };
  struct CBypassRecord {
    int32_t group = 0;
    const CAudioProcessBypassStateDef* def = nullptr;
    const CSlot* slot = nullptr;
    const CSlot* andSlot = nullptr;
  };

  CAudioProcess();
  // Destroys the instances, then the entries and records.
  ~CAudioProcess() override;

  [[nodiscard]] CError* init() override;
  ORV_REALTIME void reset() override;
  ORV_REALTIME void prepare() override;
  ORV_REALTIME void process() override;
  ORV_REALTIME void disconnectAll() override;

  [[nodiscard]] CError* addProcess(CAudioProcessDefBase* definition, const CString& name);
  void addLinkState(const CAudioProcessLinkStateDef* definition);
  void addBypassState(const CAudioProcessBypassStateDef* definition);

  // Whether a record of that id exists and its test holds.
  ORV_REALTIME bool isBypassActive(int32_t id) const noexcept;

  // --- for tests and the shell
  CEntry* findEntry(const CString& name) const noexcept;
  int32_t getEntryCount() const noexcept { return entries.count(); }
  CEntry* getEntryAt(int32_t i) const noexcept { return entries[i]; }
  const CLinkList& getOwnOutputLinks() const noexcept { return ownOutputLinks; }
  int32_t getSequenceCount() const noexcept { return sequence.count(); }
  CAudioProcessBase* getSequenceAt(int32_t i) const noexcept { return sequence[i]; }
  int32_t getInstanceCount() const noexcept { return instances.count(); }
  bool isRebuildNeeded() const noexcept { return needsRebuild; }
  void requestRebuild() noexcept { needsRebuild = true; }

private:
  ORV_REALTIME void rebuild();
  void collectLinks();
  void collectChain();
  void collectStateLinks();
  void expandNode(CEntry* node, CEntry* destination, int32_t port, int32_t depth = 0);
  // Adds {source, sourcePort -> port} to the destination's inputs (null: the
  // own output).
  void addLink(CEntry* destination, CEntry* source, int32_t sourcePort, int32_t port);
  void dropUnrooted();
  void applyLinks(CEntry* destination, CLinkList& list);
  void disconnectEntry(CEntry* destination, const CLinkEntry& link);
  void connectEntry(CEntry* destination, const CLinkEntry& link);
  void acquireInstance(CEntry* entry);
  void releaseInstance(CEntry* entry);
  void sequenceInstances();
  bool isEntryBypassed(const CEntry* entry) const noexcept;
  bool isLinkBypassed(const CArray<int32_t, 4>& ids) const noexcept;
  // The entry a link end names ("*" gives null and own = true); null when
  // it names nothing usable.
  CEntry* resolveEnd(const CString& name, bool& own) const noexcept;
  // An error found on the audio thread waits for the main thread.
  void report(CError* error) noexcept;
  void reportLine(const char* text) noexcept;

  CLinkList ownOutputLinks;
  CMap<CString, CEntry*> entriesByName;
  CPtrArray<CEntry> entries;
  CPtrArray<CLinkStateRecord> linkStates;
  CPtrArray<CBypassRecord> bypassStates;
  CMap<int32_t, CBypassRecord*> bypassById;
  int32_t pendingRemovals = 0;
  bool needsRebuild = true;
  // The null key stands for the own output side.
  CMap<CEntry*, int32_t> instances;
  CArray<CAudioProcessBase*, 8> sequence;
};

} // namespace orv
