#pragma once

#include <cstdint>

#include "Audio/CAudioProcessBase.h"
#include "Core/CArray.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CPtrArray.h"
#include "Platform/CThreadRole.h"

namespace orv {

class CError;

// A stacked process ("is-stacked"): its own definition run once per group id
// of input port 0 (or once per channel with "is-channel-stack"), and as
// several levels in series when "stack-param" asks. Each copy reads the
// parameters of its group and of its level as element, so the echo lines
// run one path each. The stack feeds its copies its own resolved channels by
// reference; the last level serves its outgoing links. Copies keep their
// state across re-plans while their group, channel and level stay.
//
// init where the process is made; planning and blocks on the audio thread.
class CAudioProcessStack : public CAudioProcessBase {
public:
  // Levels at most; a larger level count is cut to it.
  static constexpr int32_t kMaxLevels = 32;

  struct CRoute : public COrvMemAllocator {
    int32_t portNumber = 0;
    CAudioPort* port = nullptr;
    int32_t channels[CAudioPort::kMaxChannels] = {};
    int32_t channelCount = 0;
  };
  struct CCopy : public COrvMemAllocator {
    // Level 0: one sink per route (null while the route carries nothing).
    CArray<CAudioLinkSink*, 4> routeSinks;
    CAudioProcessBase* process = nullptr;
  };
  struct CLevel : public COrvMemAllocator {
    CPtrArray<CCopy> copies;
  };
  struct CInstance : public COrvMemAllocator {
    int32_t groupId = 0;
    CPtrArray<CRoute> routes;
    // Channel number of each copy (-1: the one copy of a group stack).
    int32_t copyChannel[CAudioPort::kMaxChannels] = {};
    int32_t copyCount = 0;
    CPtrArray<CLevel> levels;
  };
  struct CFeed {
    CAudioLinkSink* sink = nullptr;
    CAudioChannel* const* slot = nullptr;
    int32_t channel = 0;
  };

  CAudioProcessStack();
  // Destroys the instances with their copies.
  ~CAudioProcessStack() override;

  [[nodiscard]] CError* init() override;
  ORV_REALTIME void reset() override;
  ORV_REALTIME void prepare() override;
  ORV_REALTIME void process() override;
  ORV_REALTIME void disconnectAll() override;

  // --- state read by tests
  int32_t getInstanceCount() const noexcept { return instances.count(); }
  const CInstance* getInstance(int32_t i) const noexcept { return instances[i]; }
  int32_t getProcessCount() const noexcept { return processList.count(); }
  CAudioProcessBase* getProcessAt(int32_t i) const noexcept { return processList[i]; }

private:
  ORV_REALTIME void plan();
  ORV_REALTIME void updateInstances();
  ORV_REALTIME void updateRoutes(CInstance* instance);
  ORV_REALTIME void updateCopies(CInstance* instance);
  ORV_REALTIME void updateLevels(CInstance* instance);
  ORV_REALTIME void updateSinks(CInstance* instance);
  ORV_REALTIME void rebuildLists();
  ORV_REALTIME int32_t wantedLevels(const CInstance* instance) const noexcept;
  ORV_REALTIME CCopy* makeCopy(const CInstance* instance, int32_t level);
  ORV_REALTIME void destroyCopy(CCopy* copy, bool lastLevel);
  ORV_REALTIME void destroyInstance(CInstance* instance);
  ORV_REALTIME void removeRoute(CInstance* instance, int32_t r);
  ORV_REALTIME void report(CError* error) noexcept;

  const CSlot* stackSlot = nullptr;
  // A plan refused the lookup lock; it runs at the next prepare pass.
  bool planPending = false;
  CPtrArray<CInstance> instances;
  CArray<CAudioProcessBase*, 8> processList;
  CArray<CFeed, 8> feedList;
};

} // namespace orv
