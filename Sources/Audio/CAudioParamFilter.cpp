#include "Audio/CAudioParamFilter.h"

#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamStorage.h"
#include "Core/CError.h"
#include "Core/CMap.h"
#include "Core/CObject.h"
#include "Core/CStringArray.h"

namespace orv {

namespace {

// Filters read and write one double per element.
bool isFilterable(const CAudioParam& param) noexcept {
  const CAudioParamStorage& values = param.getValues();
  if (!values.hasFormat || values.dataType != CAudioParamFormat::kFloat || values.elementSize != 1)
    return false;
  const CAudioParamInfo* info = param.getInfo();
  return info == nullptr || (info->dataType == CAudioParamFormat::kFloat && info->elementSize == 1);
}

CAudioParamFormat formatOf(const CAudioParamFilter::CParamAccess& access) noexcept {
  return access.info != nullptr ? access.info->getFormat() : access.values->getFormat();
}

// Releases the locks of accesses count - 1 down to 0.
void releaseAccesses(CAudioParamFilter::CParamAccess* accesses, int32_t count) noexcept {
  for (int32_t i = count - 1; i >= 0; --i)
    accesses[i].lock.unlock();
}

} // namespace

double CAudioParamFilter::CParamAccess::valueAt(int32_t group, int32_t element) const noexcept {
  const CAudioParamStorage& s = *values;
  const int32_t g = s.isSingleGroup ? 0 : group;
  if (g >= 0 && g < s.getGroupCount() && element >= 0 && element < s.getElementCount(g))
    return s.getGroup(g)[element];
  const double* d = s.getDefaultElement(element);
  return d != nullptr ? *d : 0.0;
}

CAudioParamFilter::~CAudioParamFilter() {
  if (!attached)
    return;
  CAudioParam::CLock locks[kMaxParams];
  const int32_t n = sources.count();
  for (int32_t i = 0; i < n; ++i)
    locks[i].acquire(sources[i], nullptr);
  for (int32_t i = 0; i < n; ++i)
    sources[i]->removeFilter(this, locks[i]);
  for (int32_t i = n - 1; i >= 0; --i)
    locks[i].unlock();
  attached = false;
}

CError* CAudioParamFilter::init(CObject* def, CAudioParamCollector* owner, const CStringArray& srcNames,
                                const CStringArray& dstNames) {
  definition = def;
  collector = owner;
  const int32_t n = srcNames.count();
  if (n < getSrcCount())
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CAudioParamFilter_init_NotEnoughSrcParams Not enough source parameters %1 defined in the param filter (required %2).",
                     CString::fromInt(n), CString::fromInt(getSrcCount()));
  if (n >= kMaxParams + 1)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CAudioParamFilter_init_TooManySrcParams Too many source parameters %1 defined in the param filter.",
                     CString::fromInt(n));
  const int32_t m = dstNames.count();
  if (m < getDstCount())
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CAudioParamFilter_init_NotEnoughDstParams Not enough destination parameters %1 defined in the param filter (required %2).",
                     CString::fromInt(m), CString::fromInt(getDstCount()));
  if (m >= kMaxParams + 1)
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CAudioParamFilter_init_TooManyDstParams Too many destination parameters %1 defined in the param filter.",
                     CString::fromInt(m));
  if (collector == nullptr)
    return ORV_ERROR(nullptr, emptyString, "@orvstr_CAudioParamFilter_init_NoCollector No parameter collector given.");
  sources.clear();
  destinations.clear();
  for (int32_t i = 0; i < n; ++i)
    sources.add(collector->getParamRemapped(*srcNames[i]));
  for (int32_t j = 0; j < m; ++j)
    destinations.add(collector->getParamRemapped(*dstNames[j]));
  // The chain lock keeps the filter lists still while they are walked.
  collector->lockChains();
  const CAudioParam* loop = findLoop();
  collector->unlockChains();
  if (loop != nullptr) {
    const CString name = loop->getName();
    sources.clear();
    destinations.clear();
    return ORV_ERROR(nullptr, emptyString,
                     "@orvstr_CAudioParamFilter_init_Loop The destinations of the param filter lead back to its source parameter '%1'.",
                     name);
  }
  for (CAudioParam* p : sources)
    p->setChained();
  for (CAudioParam* p : destinations)
    p->setChained();
  return nullptr;
}

const CAudioParam* CAudioParamFilter::findLoop() const {
  CMap<const CAudioParam*, int32_t> seen;
  CArray<const CAudioParam*, 16> stack;
  for (const CAudioParam* p : destinations)
    stack.add(p);
  while (!stack.isEmpty()) {
    const CAudioParam* p = stack.last();
    stack.removeAt(stack.count() - 1);
    if (sources.indexOf(const_cast<CAudioParam*>(p)) >= 0)
      return p;
    if (seen.find(p) != nullptr)
      continue;
    seen[p] = 0;
    for (int32_t i = 0; i < p->getFilterCount(); ++i) {
      // Only filters feed on parameters.
      const auto* next = static_cast<const CAudioParamFilter*>(p->getFilter(i));
      if (next == this)
        continue;
      for (const CAudioParam* d : next->destinations)
        stack.add(d);
    }
  }
  return nullptr;
}

void CAudioParamFilter::recompute() {
  if (attached || sources.isEmpty())
    return;
  CAudioParam::CLock srcLocks[kMaxParams];
  CAudioParam::CLock dstLocks[kMaxParams];
  const int32_t n = sources.count();
  const int32_t m = destinations.count();
  for (int32_t i = 0; i < n; ++i)
    srcLocks[i].acquire(sources[i], nullptr);
  for (int32_t j = 0; j < m; ++j)
    dstLocks[j].acquire(destinations[j], nullptr);
  for (int32_t i = 0; i < n; ++i)
    sources[i]->addFilter(this, srcLocks[i]);
  attached = true;
  for (int32_t j = m - 1; j >= 0; --j)
    dstLocks[j].unlock();
  for (int32_t i = n - 1; i >= 0; --i)
    srcLocks[i].unlock();
}

void CAudioParamFilter::onSourceChange(CAudioParam::CLock& lock, const CAudioParamChange& change,
                                       const CAudioParamChangeContext& context) {
  CParamAccess src[kMaxParams];
  CParamAccess dst[kMaxParams];
  const int32_t n = sources.count();
  const int32_t m = destinations.count();
  const auto prepare = [&lock](CParamAccess& access, CAudioParam* param) {
    access.param = param;
    access.lock.acquire(param, param == lock.param ? &lock : nullptr);
    access.info = param->getInfo();
    access.values = &param->getValues();
    return isFilterable(*param);
  };
  for (int32_t i = 0; i < n; ++i) {
    if (!prepare(src[i], sources[i])) {
      releaseAccesses(src, i + 1);
      return;
    }
  }
  for (int32_t j = 0; j < m; ++j) {
    if (!prepare(dst[j], destinations[j])) {
      releaseAccesses(dst, j + 1);
      releaseAccesses(src, n);
      return;
    }
  }
  CAudioParamChangeContext derived;
  derived.deferred = context.deferred;
  derived.immediate = context.immediate;
  derived.fromAudio = context.fromAudio;
  apply(src, n, dst, m, change, derived);
  releaseAccesses(dst, m);
  releaseAccesses(src, n);
}

void CAudioParamFilter::apply(CParamAccess* src, int32_t srcCount, CParamAccess* dst, int32_t dstCount,
                              const CAudioParamChange& change, const CAudioParamChangeContext& context) {
  const int32_t g = change.group == CAudioParamChange::kWholeStorage ? 0 : change.group;
  const int32_t start = change.start;
  int32_t n = change.count > 0 ? change.count : 0;
  if (change.truncate) {
    int32_t longest = 0;
    for (int32_t i = 0; i < srcCount; ++i) {
      const CAudioParamStorage& s = *src[i].values;
      if (g < s.getGroupCount() && s.getElementCount(g) > longest)
        longest = s.getElementCount(g);
    }
    if (longest > start + n)
      n = longest - start;
  }
  // Destination j's run at [j * n, (j + 1) * n).
  CArray<double, 8> values;
  values.setCount(n * dstCount);
  double out[kMaxParams];
  for (int32_t e = 0; e < n; ++e) {
    const int32_t produced = compute(src, srcCount, g, start + e, out);
    for (int32_t j = 0; j < dstCount; ++j)
      values[j * n + e] = j < produced ? out[j] : dst[j].valueAt(g, start + e);
  }
  for (int32_t j = 0; j < dstCount; ++j) {
    CAudioParamChange write = change;
    write.count = n;
    write.setFormat(formatOf(dst[j]));
    write.values = n > 0 ? values.items() + int64_t(j) * n : nullptr;
    dst[j].param->setValues(write, &dst[j].lock, context);
  }
}

int32_t CAudioParamFilter::compute(const CParamAccess* src, int32_t srcCount, int32_t group, int32_t element,
                                   double* out) {
  (void)src;
  (void)srcCount;
  (void)group;
  (void)element;
  (void)out;
  return 0;
}

} // namespace orv
