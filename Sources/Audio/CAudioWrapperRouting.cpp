// The routing update of the plug-in instance: while the routing parameters
// still hold the defaults of some channel configuration, they follow the
// host's channels.

#include <algorithm>
#include <cmath>
#include <mutex>

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamData.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamUndoData.h"
#include "Audio/CAudioWrapper.h"
#include "Core/CStringArray.h"

namespace orv {

namespace {

// The routing writes never exceed this many elements (host channels plus
// internal channels stay far below it).
constexpr int32_t kMaxRoutingValues = 40;

int32_t roundHalfAway(double v) noexcept {
  if (!std::isfinite(v))
    return 0;
  const double r = v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5);
  return r >= 2147483647.0 ? INT32_MAX : r <= -2147483648.0 ? INT32_MIN : int32_t(r);
}

// Numeric element i of group 0, rounded (the defaults row's past the group).
int32_t numberAt(const CAudioParam* p, int32_t i) noexcept {
  const CAudioParamStorage& s = p->getValues();
  if (s.getGroupCount() > 0 && i < s.getElementCount(0))
    return roundHalfAway(s.getGroup(0)[i]);
  const double* d = s.getDefaultElement(i);
  return d != nullptr ? roundHalfAway(*d) : 0;
}

bool hasKind(const CAudioParam* p, int32_t dataType) noexcept {
  return p != nullptr && p->getInfo() != nullptr && p->getInfo()->dataType == dataType;
}

// "k + 1" alone or after "G" or "G-".
bool isDefaultGroupName(const CString& name, int32_t k) {
  const CString number = CString::fromInt(k + 1);
  return name == number || name == CString("G") + number || name == CString("G-") + number;
}

bool isFirstGroupName(const CString& name) {
  static constexpr const char* kNames[] = {"1", "G1", "G-1", "MONO", "STEREO", "ALL CH", "MULTI"};
  for (const char* n : kNames)
    if (name == n)
      return true;
  return false;
}

// The parameter locks of the routing update, taken in order and released
// in reverse.
class CRoutingLocks {
public:
  ~CRoutingLocks() {
    for (int32_t i = count - 1; i >= 0; --i)
      locks[i].unlock();
  }
  CAudioParam::CLock& take(CAudioParam* p) {
    locks[count].acquire(p, nullptr);
    return locks[count++];
  }

private:
  CAudioParam::CLock locks[CAudioWrapper::kRoutingParamCount];
  int32_t count = 0;
};

void writeNumbers(CAudioParam* p, CAudioParam::CLock& lock, const double* values, int32_t n, void* source,
                  const CAudioParamChangeContext& context) {
  CAudioParamChange c;
  c.group = 0;
  c.count = n;
  c.truncate = true;
  c.source = source;
  c.setFormat(p->getValues().getFormat());
  c.values = values;
  c.items = &p->getValues().items;
  p->setValues(c, &lock, context);
}

void writeTexts(CAudioParam* p, CAudioParam::CLock& lock, const CStringArray& texts, void* source,
                const CAudioParamChangeContext& context) {
  CAudioParamData table;
  double ids[kMaxRoutingValues] = {};
  const int32_t n = std::min(texts.count(), kMaxRoutingValues);
  for (int32_t i = 0; i < n; ++i)
    ids[i] = table.addString(*texts[i]);
  CAudioParamChange c;
  c.group = 0;
  c.count = n;
  c.truncate = true;
  c.source = source;
  c.setFormat(p->getValues().getFormat());
  c.values = ids;
  c.items = &table;
  p->setValues(c, &lock, context);
}

} // namespace

void CAudioWrapper::updateRoutingInfo(CAudioParamUndoCapture* undo, CAudioParamChangeList* changes) {
  std::lock_guard<plat::CRecursiveMutex> routing(routingMutex);
  updateRouting(false, undo, changes);
}

void CAudioWrapper::updateRouting(bool force, CAudioParamUndoCapture* undo, CAudioParamChangeList* changes) {
  if (plat::CThreadRole::isAudioThread()) {
    // Parameter locks and messages are for the main thread.
    if (force)
      postNotice(kNoticeRouting);
    return;
  }
  std::lock_guard<plat::CRecursiveMutex> routing(routingMutex);
  if (force)
    isRoutingUpdatePending = true;
  else if (!isRoutingUpdatePending)
    return;
  if (!useRouting)
    return;
  runRoutingUpdate(undo, changes);
}

void CAudioWrapper::runRoutingUpdate(CAudioParamUndoCapture* undo, CAudioParamChangeList* changes) {
  CAudioParam* const* rp = routingParams;
  const int32_t n = std::min(intChannelCount, kMaxRoutingValues);
  CRoutingLocks locks;
  CAudioParam::CLock* held[kRoutingParamCount] = {};
  for (int32_t i = 0; i < kRoutingParamCount; ++i) {
    const bool wanted = i < kMsPairs ? true : i == kMsPairs ? useMidSide : useSidechain;
    if (!wanted)
      continue;
    const int32_t kind = i <= kGroupNames ? CAudioParamFormat::kString : CAudioParamFormat::kFloat;
    if (rp[i] == nullptr)
      return;
    held[i] = &locks.take(rp[i]);
    if (!hasKind(rp[i], kind))
      return;
  }
  if (useMidSide) {
    for (int32_t i = 0; i < n; ++i)
      if (numberAt(rp[kMsPairs], i) != 0)
        return;
  }
  if (!isFirstGroupName(rp[kGroupNames]->getString(0, 0)))
    return;
  for (int32_t k = 1; k < 8; ++k)
    if (!isDefaultGroupName(rp[kGroupNames]->getString(0, k), k))
      return;
  // The muted side-chain channels: how many, the first and the last.
  int32_t cnt = 0;
  int32_t first = -1;
  int32_t last = -1;
  if (useSidechain && n > 0) {
    for (int32_t i = 0; i < n; ++i) {
      if (numberAt(rp[kSidechainMute], i) == 0)
        continue;
      ++cnt;
      first = first < 0 ? i : first;
      last = i;
    }
    if (cnt > 0 && (last - first + 1 != cnt || !areChannelLabelsSet))
      return;
    if (cnt == 0) {
      for (int32_t i = 0; i < n; ++i)
        if (numberAt(rp[kSidechain], i) != i)
          return;
    }
  }
  int32_t m = 0;
  while (m < n && numberAt(rp[kInRouting], m) != 0)
    ++m;
  for (int32_t i = 0; i < n; ++i) {
    if (numberAt(rp[kInRouting], i) != (i < m ? i + 1 : 0))
      return;
    const int32_t out = numberAt(rp[kOutRouting], i);
    const bool mutedOk = cnt > 0 && i >= first && i <= last && out == 0;
    if (out != numberAt(rp[kInRouting], i) && !mutedOk)
      return;
    if (numberAt(rp[kGrouping], i) != (i < m ? 0 : i / 2))
      return;
  }
  if (useSidechain && cnt > 0) {
    if (first != m - cnt)
      return;
    for (int32_t i = 0; i < n; ++i) {
      const int32_t want = i >= first ? i : (cnt == 1 ? first : (i < cnt ? first + i : i));
      if (i <= last && numberAt(rp[kSidechain], i) != want)
        return;
    }
  }

  const int32_t mainCount = inChannelLabels.count();
  const int32_t sideCount = sidechainChannelLabels.count();
  const int32_t total = mainCount + sideCount;
  if (mainCount == 0)
    return;
  CAudioParamChangeContext context;
  context.undo = undo;
  context.deferred = changes;

  CStringArray names;
  for (int32_t i = 0; i < total && i < kMaxRoutingValues; ++i)
    names.add(i < mainCount ? *inChannelLabels[i] : *sidechainChannelLabels[i - mainCount]);
  writeTexts(rp[kInChannelNames], *held[kInChannelNames], names, this, context);

  CStringArray groups;
  groups.add(mainCount == 2 ? "STEREO" : mainCount == 1 ? "MONO" : "MULTI");
  for (int32_t k = 1; k < 8; ++k)
    groups.add(CString("G-") + CString::fromInt(k + 1));
  writeTexts(rp[kGroupNames], *held[kGroupNames], groups, this, context);

  double values[kMaxRoutingValues] = {};
  for (int32_t i = 0; i < n; ++i)
    values[i] = i < total ? i + 1 : 0;
  writeNumbers(rp[kInRouting], *held[kInRouting], values, n, this, context);

  int32_t mutedFrom = -1;
  int32_t mutedTo = -1;
  if (useSidechain) {
    double side[kMaxRoutingValues] = {};
    double mute[kMaxRoutingValues] = {};
    if (areChannelLabelsSet && sideCount > 0 && mainCount < n) {
      const int32_t top = std::min(n, total);
      const int32_t c = top - mainCount;
      for (int32_t i = 0; i < n; ++i) {
        side[i] = i < mainCount ? (c == 1 ? mainCount : (i < c ? mainCount + i : i)) : (i < top ? i : 0);
        mute[i] = i >= mainCount && i < top ? 1 : 0;
      }
      mutedFrom = mainCount;
      mutedTo = top - 1;
    } else {
      for (int32_t i = 0; i < n; ++i)
        side[i] = i;
    }
    writeNumbers(rp[kSidechain], *held[kSidechain], side, n, this, context);
    writeNumbers(rp[kSidechainMute], *held[kSidechainMute], mute, n, this, context);
  }

  for (int32_t i = 0; i < n; ++i)
    values[i] = (i >= total || (i >= mutedFrom && i <= mutedTo && mutedFrom >= 0)) ? 0 : i + 1;
  writeNumbers(rp[kOutRouting], *held[kOutRouting], values, n, this, context);

  for (int32_t i = 0; i < n; ++i)
    values[i] = i < total ? 0 : i / 2;
  writeNumbers(rp[kGrouping], *held[kGrouping], values, n, this, context);
}

} // namespace orv
