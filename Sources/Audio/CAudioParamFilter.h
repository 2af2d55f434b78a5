#pragma once

#include "Audio/CAudioParam.h"
#include "Core/CArray.h"
#include "Core/CCheckedObject.h"

namespace orv {

class CAudioParamCollector;
class CObject;

// Derives destination parameters from source parameters: every write of a
// source reaches onSourceChange, which writes the destinations through their
// own write path. Not an object of the tree; made and owned by a process.
// The parameters belong to the collector.
class CAudioParamFilter : public CCheckedObject {
public:
  CAudioParamFilter() noexcept = default;
  virtual ~CAudioParamFilter();
  CAudioParamFilter(const CAudioParamFilter&) = delete;
  CAudioParamFilter& operator=(const CAudioParamFilter&) = delete;

  // A source was written; lock is the writer's lock of that source.
  virtual void onSourceChange(CAudioParam::CLock& lock, const CAudioParamChange& change,
                              const CAudioParamChangeContext& context);

  static void* operator new(std::size_t n) { return COrvMemAllocator::allocate(n); }
  static void operator delete(void* p) noexcept {
    if (p)
      COrvMemAllocator::free(p);
  }

  const CArray<CAudioParam*, 8>& getSources() const noexcept { return sources; }
  const CArray<CAudioParam*, 8>& getDestinations() const noexcept { return destinations; }

protected:
  // Attached to its sources (set once the filter has been added to them).
  bool attached = false;
  // The definition that made the filter.
  CObject* definition = nullptr;
  CAudioParamCollector* collector = nullptr;
  CArray<CAudioParam*, 8> sources;
  CArray<CAudioParam*, 8> destinations;
};

} // namespace orv
