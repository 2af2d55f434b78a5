// The warm-up at resume: every process of the graph made once and run, the
// delay lines' memory made resident, so that the audio thread later finds
// what it needs in the instance's pools.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "Audio/CAudioBufferPool.h"
#include "Audio/CAudioEnv.h"
#include "Audio/CAudioExtParam.h"
#include "Audio/CAudioExtParamList.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamDef.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioProcessBase.h"
#include "Audio/CAudioVizDataMeter.h"
#include "Audio/CAudioWrapper.h"
#include "Audio/Processes/CModInterpDelayDef.h"
#include "Audio/Processes/CModMeterDef.h"
#include "Audio/Processes/CModMeterModule.h"
#include "Core/CArray.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CPtrArray.h"

namespace orv {

namespace {

// Maps the memory pages under [at, at + bytes) writable and resident in
// one call; false when the kernel cannot (no MADV_POPULATE_WRITE).
bool populate(void* at, size_t bytes) noexcept {
#ifdef MADV_POPULATE_WRITE
  static const uintptr_t pageBytes = uintptr_t(sysconf(_SC_PAGESIZE));
  const uintptr_t first = reinterpret_cast<uintptr_t>(at) & ~(pageBytes - 1);
  const uintptr_t end = (reinterpret_cast<uintptr_t>(at) + bytes + pageBytes - 1) & ~(pageBytes - 1);
  return madvise(reinterpret_cast<void*>(first), end - first, MADV_POPULATE_WRITE) == 0;
#else
  (void)at;
  (void)bytes;
  return false;
#endif
}

// The page length a delay line of the product uses when its definition
// gives none ("block-size").
constexpr int32_t kDefaultPageLength = 8100;
constexpr int32_t kSettleBlocks = 4;
// The reserve of small pool blocks left in the instance's front.
constexpr uint64_t kSmallReserveBytes = 256;
constexpr int32_t kSmallReserveCount = 64;
constexpr int32_t kMeterRecordReserve = 1024;
// The page table's inline capacity (CDSPModDelayBase).
constexpr int32_t kPageTableInline = 8;
// Silence after the sweep, longer than any cross-fade ("xfade-length") the
// sweep starts, so that its fades also end the way a block ends them (the
// reset after it would stand at the restored values either way).
constexpr double kSettleSeconds = 0.1;
constexpr double kSweep[] = {0.0, 0.5, 1.0};
constexpr double kAllTogether[] = {0.0, 1.0, 0.5, 0.0};

void collectDelayDefs(const CObject* object, CArray<const CModInterpDelayDef*, 8>& out) {
  if (object == nullptr)
    return;
  for (int32_t i = 0; i < object->getChildCount(); ++i) {
    const CObject* child = object->getChild(i);
    if (const auto* def = dynamic_cast<const CModInterpDelayDef*>(child))
      out.add(def);
    collectDelayDefs(child, out);
  }
}

int32_t countMeterDefs(const CObject* object) {
  int32_t n = 0;
  for (int32_t i = 0; object != nullptr && i < object->getChildCount(); ++i) {
    const CObject* child = object->getChild(i);
    n += dynamic_cast<const CModMeterDef*>(child) != nullptr ? 1 : 0;
    n += countMeterDefs(child);
  }
  return n;
}

// The default of the definition's local "block-size", or the product's.
int32_t pageLengthOf(const CModInterpDelayDef* def) {
  const auto* size = dynamic_cast<const CAudioParamDef*>(def->findObject(CString("block-size")));
  const double* d = size != nullptr ? size->getInfo().defaultStorage.getDefaultElement(0) : nullptr;
  const double v = d != nullptr && std::isfinite(*d) ? *d : kDefaultPageLength;
  return std::clamp(int32_t(std::lround(v)), 64, 1 << 20);
}

} // namespace

void CAudioWrapper::warmUp() {
  ORV_ASSERT_NOT_AUDIO_THREAD();
  const double savedTime = env->time;
  // The sweep reports nothing to the host.
  const int32_t hostCount = extParamList != nullptr ? extParamList->getCount() : 0;
  for (int32_t i = 0; i < hostCount; ++i)
    extParamList->getEntry(i)->setHostBridge(nullptr);
  reserveDelayMemory();
  // The meters come alive when an editor listens, on the audio thread: the
  // history ring of each meter module per internal channel waits in the
  // pool.
  if (rootObject != nullptr)
    bufferPool->reserve(int64_t(CModMeterModule::kMaxHistory) * int64_t(sizeof(double)),
                        countMeterDefs(rootObject->findObject(CString("shared::audio.modMain"))) *
                            std::max(intChannelCount, 1));
  // The sweep's changes fade, so that the modules a fade needs are made.
  processContext.setAtRest(false);
  // Each host-visible parameter through its range, one at a time, and back:
  // the processes its switches make exist once, and their modules and
  // spares stay in the pools. Shorter sub-blocks borrow the block buffers
  // of the longest (the pool's lending lists), so one length serves a host
  // block cut at any event offset.
  // Then all of them together, from one end to the other and back: a host
  // may flip every switch in one block, and that rebuild holds the
  // processes of both settings at once.
  CArray<CAudioExtParam*, 8> swept;
  CPtrArray<CByteArray> saved;
  for (int32_t i = 0; extParamList != nullptr && i < extParamList->getCount(); ++i) {
    CAudioExtParam* entry = extParamList->getEntry(i);
    CAudioParam* param = entry->getParam();
    // A selector of presets would switch programs.
    if (param == nullptr || param->getInfo() == nullptr || param->getEnumRegistry() != nullptr)
      continue;
    swept.add(entry);
    param->saveValues(*saved.addNew(), nullptr, -1);
  }
  auto restore = [&](int32_t k) {
    logAndRelease(swept[k]->getParam()->load(*saved[k], nullptr, false, CAudioParamChangeContext(), -1, -1, true));
  };
  CAudioBlockData silent;
  silent.frames = kWarmUpFrames;
  processBlock(silent);
  for (int32_t k = 0; k < swept.count(); ++k) {
    for (double v : kSweep) {
      swept[k]->setNormalized(v);
      processBlock(silent);
    }
    restore(k);
    processBlock(silent);
  }
  for (double v : kAllTogether) {
    for (CAudioExtParam* entry : swept)
      entry->setNormalized(v);
    processBlock(silent);
  }
  for (int32_t k = 0; k < swept.count(); ++k)
    restore(k);
  processBlock(silent);
  silent.frames = kWarmUpFrames;
  const int32_t settle = kSettleBlocks + int32_t(std::ceil(kSettleSeconds * env->sampleRate / kWarmUpFrames));
  for (int32_t k = 0; k < settle; ++k)
    processBlock(silent);
  resetGraph();
  env->time = savedTime;
  for (int32_t i = 0; i < hostCount; ++i)
    extParamList->getEntry(i)->setHostBridge(this);
}

void CAudioWrapper::reserveDelayMemory() {
  CObject* mainDef = rootObject != nullptr ? rootObject->findObject(CString("shared::audio.modMain")) : nullptr;
  CArray<const CModInterpDelayDef*, 8> defs;
  collectDelayDefs(mainDef, defs);
  const double rate = env->sampleRate;
  // Lines set up at this rate from here on keep that much past input.
  processContext.reservedDelaySeconds.store(kReservedDelaySeconds, std::memory_order_relaxed);
  processContext.reservedDelayRate.store(rate, std::memory_order_relaxed);
  CArray<double*, 8> pages;
  for (const CModInterpDelayDef* def : defs) {
    const int32_t pageLength = pageLengthOf(def);
    const int64_t perLine = int64_t(std::ceil(kReservedDelaySeconds * rate / pageLength)) + 3;
    // One line per internal channel at most.
    const int64_t wanted = perLine * intChannelCount;
    for (int64_t k = 0; k < wanted; ++k) {
      double* page = bufferPool->getSamples(pageLength);
      // Made resident: mapped in one call, which costs less than a fault
      // per memory page, else written once. A line fills a page it takes,
      // so the contents do not matter.
      if (!populate(page, size_t(pageLength) * sizeof(double)))
        std::memset(page, 0, size_t(pageLength) * sizeof(double));
      pages.add(page);
    }
  }
  for (double* page : pages)
    CAudioBufferPool::release(page);
  // A line's page table grows along the array's capacities; a glide can
  // take every line to the reserved length in one block. A block of each
  // capacity up to that length, per line, waits in the instance's front.
  COrvMemAllocator::CFrontScope front(&allocatorFront);
  CArray<void*, 64> tables;
  for (const CModInterpDelayDef* def : defs) {
    const int32_t perLine = int32_t(std::ceil(kReservedDelaySeconds * rate / pageLengthOf(def))) + 3;
    // From no storage and from the inline elements.
    for (int32_t from : {0, kPageTableInline})
      for (int32_t c = from; c < perLine;) {
        c = arrayGrowCapacity(c, c + 1);
        if (c <= kPageTableInline)
          continue;
        for (int32_t line = 0; line < intChannelCount; ++line)
          tables.add(COrvMemAllocator::allocate(uint64_t(c) * sizeof(double*)));
      }
  }
  for (void* table : tables)
    COrvMemAllocator::free(table);
  // Small objects the audio thread makes later and the main thread frees
  // (visualisation records posted for other instances) find a reserve of
  // each small class in the front.
  CArray<void*, 64> small;
  for (uint64_t bytes = 16; bytes <= kSmallReserveBytes; bytes += 16)
    for (int32_t k = 0; k < kSmallReserveCount; ++k)
      small.add(COrvMemAllocator::allocate(bytes));
  // The meters' records, 30 a second per channel and meter, pile up while
  // an editor opens and before it takes them.
  for (int32_t k = 0; k < kMeterRecordReserve; ++k)
    small.add(COrvMemAllocator::allocate(sizeof(CAudioVizDataMeter)));
  for (void* block : small)
    COrvMemAllocator::free(block);
}

} // namespace orv
