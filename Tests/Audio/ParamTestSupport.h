#pragma once

// Helpers shared by the parameter tests: record builders and storages as
// plain vectors.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Audio/CAudioParamStorage.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CString.h"
#include "Core/CWriteSeqBuffer.h"
#include "Core/StreamTestStreams.h"
#include "Support/CAllocationWatch.h"

namespace orv::test {

// Little-endian record bytes.
class CRecord {
public:
  CRecord& i32(int32_t v) {
    appendInt32(bytes, v);
    return *this;
  }
  CRecord& f64(double v) {
    uint8_t le[8];
    std::memcpy(le, &v, 8);
    bytes.insert(bytes.end(), le, le + 8);
    return *this;
  }
  CRecord& str(const std::string& s) {
    i32(int32_t(s.size()));
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
  CRecord& blob(const Bytes& b) {
    i32(int32_t(b.size()));
    bytes.insert(bytes.end(), b.begin(), b.end());
    return *this;
  }
  Bytes bytes;
};

inline std::string narrow(const CString& s) {
  const CString n = CString::copyNarrow(s);
  return std::string(n.narrowData(), size_t(n.length()));
}

template <class T>
Bytes saveBytes(const T& thing) {
  CWriteSeqBuffer out;
  CError* err = thing.save(out);
  EXPECT_EQ(takeMessage(err), "");
  CByteArray a;
  out.getData(a);
  return Bytes(a.data(), a.data() + a.length());
}

inline Bytes saveStorage(const CAudioParamStorage& s, int32_t group = -1) {
  CWriteSeqBuffer out;
  EXPECT_EQ(takeMessage(s.save(out, group)), "");
  CByteArray a;
  out.getData(a);
  return Bytes(a.data(), a.data() + a.length());
}

inline CError* loadStorage(CAudioParamStorage& s, const Bytes& b) {
  CMemoryReader r(b.data(), int32_t(b.size()));
  return s.load(r);
}

// Groups of a float storage as vectors.
inline std::vector<std::vector<double>> groupsOf(const CAudioParamStorage& s) {
  std::vector<std::vector<double>> out;
  for (int32_t g = 0; g < s.getGroupCount(); ++g) {
    const double* v = s.getGroup(g);
    out.emplace_back(v, v + int64_t(s.getElementCount(g)) * s.elementSize);
  }
  return out;
}

// Texts of a string storage's elements.
inline std::vector<std::vector<std::string>> textsOf(const CAudioParamStorage& s) {
  std::vector<std::vector<std::string>> out;
  for (int32_t g = 0; g < s.getGroupCount(); ++g) {
    out.emplace_back();
    for (int32_t e = 0; e < s.getElementCount(g); ++e)
      out.back().push_back(narrow(s.items.getString(CAudioParamStorage::toItemId(s.getGroup(g)[e]))));
  }
  return out;
}

// Sets a storage's groups directly (values or ids).
inline void setGroups(CAudioParamStorage& s, const std::vector<std::vector<double>>& groups) {
  s.setGroupCount(0);
  s.setGroupCount(int32_t(groups.size()));
  for (size_t g = 0; g < groups.size(); ++g) {
    const int32_t n = int32_t(groups[g].size()) / s.elementSize;
    s.resizeGroup(int32_t(g), n);
    if (n > 0)
      std::memcpy(s.getGroup(int32_t(g)), groups[g].data(), groups[g].size() * sizeof(double));
  }
}

// Damaged input must not cost more than this in one block.
constexpr int64_t kSmallAllocation = 1 << 20;

inline CByteArray bytesOf(const std::string& text) {
  CByteArray a;
  a.assign(text.data(), int32_t(text.size()));
  return a;
}

// A record loaded into thing from memory; the load's error.
template <class T>
CError* loadFrom(T& thing, const Bytes& record) {
  CMemoryReader r(record.data(), int32_t(record.size()));
  return thing.load(r);
}

// A record whose count claims more than it holds, on a stream of unknown
// length: the load ends with the input, costs about the data only, and
// thing keeps what it held.
template <class T>
void expectPlainInputEnds(T& thing, const Bytes& record) {
  CPlainInput in(record);
  const Bytes before = saveBytes(thing);
  CAllocationWatch watch;
  EXPECT_EQ(takeMessage(thing.load(in)), "Plain input ended.");
  EXPECT_LT(watch.largestBytes(), kSmallAllocation);
  EXPECT_EQ(saveBytes(thing), before);
}

} // namespace orv::test
