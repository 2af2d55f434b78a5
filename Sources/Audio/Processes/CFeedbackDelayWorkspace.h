#pragma once

#include <cstdint>

#include "Audio/CDCDAWContextWorkspace.h"
#include "Core/CMap.h"
#include "Core/CString.h"
#include "Platform/CThreadRole.h"

namespace orv {

class CPagedTable;

// The feedback rings of one plug-in instance, by ring name (the reader's
// full name) and channel: a writer late in the graph stores its input, the
// reader early in it returns what was stored one ring length before, so a
// loop closes without a cycle in the graph. Lives under key 65520 of the
// instance's table; rings keep their addresses until the table goes.
class CFeedbackDelayWorkspace : public CDCDAWContextWorkspace {
public:
  static constexpr int32_t kKey = 65520;
  // 512 samples at 44.1 kHz.
  static constexpr double kRingSeconds = 0.011609977324263039;
  // The longest sub-block the graph runs.
  static constexpr int32_t kMaxBlockFrames = 512;

  struct CRing {
    int32_t length = 0;
    int32_t writePosition = 0;
    int32_t readPosition = 0;
    // A pool buffer of length samples.
    double* samples = nullptr;
  };

  explicit CFeedbackDelayWorkspace(CPagedTable* owner) noexcept : table(owner) {}
  // Gives the rings' buffers back to the pool.
  ~CFeedbackDelayWorkspace() override;

  // The workspace of the table, made on first use.
  ORV_REALTIME static CFeedbackDelayWorkspace* acquire(CPagedTable* context);
  // The ring of that name and channel, made (empty) on first use.
  ORV_REALTIME CRing* findRing(const CString& name, int32_t channel);
  // The ring that "id" names relative to the process at processName ("" is
  // the process itself, each "^" one level up), for channel.
  ORV_REALTIME static CRing* resolveRing(CPagedTable* context, const CString& id, const CString& processName,
                                         int32_t channel);

  // round(fs x 512 / 44100), halves away from zero.
  static int32_t ringLength(double fs) noexcept;
  // Gives ring a buffer of length samples (when its length differs), then
  // zeros it and rewinds both positions.
  ORV_REALTIME void sizeRing(CRing& ring, int32_t length) noexcept;
  ORV_REALTIME static void clearRing(CRing& ring) noexcept;
  // Copies n samples out at the read position, or in at the write position.
  ORV_REALTIME static void read(CRing& ring, double* out, int32_t n) noexcept;
  ORV_REALTIME static void write(CRing& ring, const double* in, int32_t n) noexcept;

  // The shortest ring sized so far (0 without one); looked for again only
  // after a ring changed its length.
  ORV_REALTIME int32_t getShortestRing() const noexcept;
  // The longest block a graph of the table may run at rate fs so that every
  // loop stays exact: min(512, the ring length at fs, the shortest ring).
  ORV_REALTIME static int32_t maxBlockFrames(const CPagedTable* context, double fs) noexcept;

private:
  CPagedTable* table;
  CMap<CString, CMap<int32_t, CRing>> rings;
  mutable int32_t shortest = 0;
  mutable bool shortestKnown = false;
};

} // namespace orv
