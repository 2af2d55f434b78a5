#pragma once

#include <cstdint>

#include "Audio/CAudioParam.h"
#include "Core/CArray.h"
#include "Core/CCheckedObject.h"
#include "Core/COrvMemAllocator.h"

namespace orv {

class CAudioParamCollector;
class CAudioParamInfo;
class CAudioParamStorage;
class CError;
class CObject;
class CStringArray;

// Derives destination parameters from source parameters: every write of a
// source reaches onSourceChange, which writes the destinations through their
// own write path (never recorded for undo), so their listeners, the audio
// side and their own filters follow. Not an object of the tree; made by a
// filter definition and owned by a process. The parameters belong to the
// collector.
//
// Filters work on numeric parameters of one component per element; while
// any of their parameters has no value format, or another one, they write
// nothing. Every parameter of a filter belongs to the collector's filter
// chains, whose lock is the collector's one chain lock (see
// CAudioParam::CLock), so two threads never propagate through a chain at
// once and never wait on each other's parameters.
class CAudioParamFilter : public CCheckedObject, public CAudioParam::CDownstream {
public:
  // Most sources and most destinations.
  static constexpr int32_t kMaxParams = 9;

  // A locked parameter as apply and compute see it.
  struct CParamAccess {
    CAudioParam* param = nullptr;
    CAudioParamInfo* info = nullptr;
    CAudioParamStorage* values = nullptr;
    CAudioParam::CLock lock;

    // The stored value at (group, element), else the defaults row's element
    // (its element 0 when the row is shorter); 0 without either. A
    // single-group parameter has one value for every group.
    double valueAt(int32_t group, int32_t element) const noexcept;
  };

  CAudioParamFilter() noexcept = default;
  virtual ~CAudioParamFilter();
  CAudioParamFilter(const CAudioParamFilter&) = delete;
  CAudioParamFilter& operator=(const CAudioParamFilter&) = delete;

  // Checks the name counts and binds the parameters (through the
  // collector's remaps; unknown names make empty parameters). A destination
  // that leads back to a source through filters is refused.
  [[nodiscard]] virtual CError* init(CObject* definition, CAudioParamCollector* owner, const CStringArray& srcNames,
                       const CStringArray& dstNames);
  // The least numbers of sources and destinations the kind uses.
  virtual int32_t getSrcCount() const { return 1; }
  virtual int32_t getDstCount() const { return 1; }
  // Writes the destinations for a change of a source. The base computes
  // every element of the change's run (longer when the change truncates a
  // longer source group) and writes each destination once.
  virtual void apply(CParamAccess* src, int32_t srcCount, CParamAccess* dst, int32_t dstCount,
                     const CAudioParamChange& change, const CAudioParamChangeContext& context);
  // The destination values of one element into out (room for kMaxParams);
  // returns how many were produced. Destinations beyond keep their value.
  virtual int32_t compute(const CParamAccess* src, int32_t srcCount, int32_t group, int32_t element, double* out);

  // Attaches to the sources and computes the destinations from their
  // present values. Once, after init succeeded.
  void recompute();
  // A source was written; lock is the writer's lock of that source. Takes
  // the locks of the other parameters and runs apply, unless a parameter
  // has no value format or one that filters do not handle.
  ORV_REALTIME void onSourceChange(CAudioParam::CLock& lock, const CAudioParamChange& change,
                      const CAudioParamChangeContext& context) override;

  static void* operator new(std::size_t n) { return COrvMemAllocator::allocate(n); }
  static void operator delete(void* p) noexcept {
    if (p)
      COrvMemAllocator::free(p);
  }

  const CArray<CAudioParam*, 8>& getSources() const noexcept { return sources; }
  const CArray<CAudioParam*, 8>& getDestinations() const noexcept { return destinations; }
  CObject* getDefinition() const noexcept { return definition; }
  bool isAttached() const noexcept { return attached; }

protected:
  // The source that writing a destination reaches again through the
  // filters attached so far, or null.
  const CAudioParam* findLoop() const;

  // Set by recompute; the destructor then detaches from the sources.
  bool attached = false;
  CObject* definition = nullptr;
  CAudioParamCollector* collector = nullptr;
  CArray<CAudioParam*, 8> sources;
  CArray<CAudioParam*, 8> destinations;
};

} // namespace orv
