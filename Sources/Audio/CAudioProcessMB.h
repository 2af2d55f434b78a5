#pragma once

#include <cstdint>

#include "Audio/CAudioProcessBase.h"
#include "Core/CArray.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Platform/CThreadRole.h"

namespace orv {

class CError;

// A multiband process ("is-multiband"): splits its inputs into frequency
// bands and runs one copy of its own definition ("mod") per band; the
// destinations add the bands up by their combo mode. The band filters are
// definitions the data names: "multiband-lp" (the low part), the optional
// complementary "multiband-hp" (then the bands form a cascade, each band
// taking the high part of the one before) and the optional "multiband-pre"
// behind each low part of a cascade. Each is made per band and input port
// with the band index as its element, so that it reads its own crossover.
// The count follows "multiband-count-param" and the crossovers of
// "multiband-freq-param" that rise and lie below half the rate. Ports of
// "multiband-pt-ports" reach every band unfiltered.
//
// Inputs reach the band processes by port forwards and the bands deliver
// straight to the destinations. Re-planning keeps the bands it can: only
// bands beyond a new count, and the last band of a cascade (wired
// differently), are rebuilt.
//
// init where the process is made; planning and blocks on the audio thread.
class CAudioProcessMB : public CAudioProcessBase {
public:
  // Band processes of one kind, by input port number (null where none).
  using CPortProcesses = CArray<CAudioProcessBase*, 4>;

  struct CBand : public COrvMemAllocator {
    int32_t index = 0;
    // Wired as the last band (its wiring differs from an inner band's).
    bool last = false;
    // By input port number: 1 while the band is wired for it.
    CArray<uint8_t, 4> portFlags;
    CPortProcesses pre;
    CPortProcesses lp;
    CPortProcesses hp;
    CAudioProcessBase* mod = nullptr;
  };

  CAudioProcessMB();
  // Destroys the bands with their processes.
  ~CAudioProcessMB() override;

  [[nodiscard]] CError* init() override;
  ORV_REALTIME void reset() override;
  ORV_REALTIME void prepare() override;
  ORV_REALTIME void process() override;
  ORV_REALTIME void disconnectAll() override;

  // --- state read by tests
  int32_t getBandCount() const noexcept { return bands.count(); }
  const CBand* getBand(int32_t i) const noexcept { return bands[i]; }
  int32_t getProcessCount() const noexcept { return processList.count(); }
  CAudioProcessBase* getProcessAt(int32_t i) const noexcept { return processList[i]; }
  int32_t getPassThroughPortCount() const noexcept { return passThroughPorts.count(); }
  int32_t getPassThroughPort(int32_t i) const noexcept { return passThroughPorts[i]; }

private:
  ORV_REALTIME void plan();
  // The bands the count and the crossovers give (at least one).
  ORV_REALTIME int32_t plannedBands() const noexcept;
  ORV_REALTIME void rebuildPortMask();
  ORV_REALTIME void wireBand(CBand* band, bool adding);
  ORV_REALTIME void wirePort(CBand* band, int32_t port);
  ORV_REALTIME void unwirePort(CBand* band, int32_t port);
  ORV_REALTIME void setBandCount(int32_t count);
  ORV_REALTIME void appendBand(bool last);
  ORV_REALTIME void removeLastBand();
  ORV_REALTIME void rebuildProcessList();
  ORV_REALTIME bool isPassThrough(int32_t port) const noexcept;
  // A band process of definition at name for band element; null when its
  // creation failed (the error waits for the main thread).
  ORV_REALTIME CAudioProcessBase* makeProcess(const CAudioProcessDefBase* definition, const CString& name,
                                              int32_t bandElement);
  ORV_REALTIME static void destroyProcess(CAudioProcessBase*& process);
  ORV_REALTIME void report(CError* error) noexcept;

  CString lpName;
  CString hpName;
  CString preName;
  CString modName;
  const CSlot* freqSlot = nullptr;
  const CSlot* countSlot = nullptr;
  CArray<CAudioProcessBase*, 8> processList;
  CArray<uint8_t, 4> portMask;
  CPtrArray<CBand> bands;
  const CAudioProcessDefBase* preDef = nullptr;
  const CAudioProcessDefBase* lpDef = nullptr;
  const CAudioProcessDefBase* hpDef = nullptr;
  CArray<int32_t, 4> passThroughPorts;
  // A plan the collector's lookups refused: retried at the next block.
  bool planPending = false;
};

} // namespace orv
