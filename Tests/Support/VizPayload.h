#pragma once

// A "viz-data" payload read back into plain values: the head, the groups
// and their meter records (the only kind the product makes).

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Audio/CAudioVizData.h"
#include "Audio/CAudioVizDataMeter.h"
#include "Core/CInputStream.h"
#include "Core/CString.h"
#include "Core/StreamTestStreams.h"
#include "Support/TestText.h"

namespace orv::test {

// One record of a payload: its group's source name and the fields a test
// tells records apart by.
struct CVizSeen {
  std::string source;
  int32_t kind = -1;
  int32_t element = 0;
  int32_t group = 0;
  int32_t slot = 0;
  double time = 0.0;
  double average = 0.0;
  double peak = 0.0;
  int32_t channel = 0;
};

struct CVizPayload {
  double head = 0.0;
  // Group sizes in payload order, with their sources.
  std::vector<std::pair<std::string, int32_t>> groups;
  std::vector<CVizSeen> records;
  std::vector<int32_t> elements() const {
    std::vector<int32_t> out;
    for (const CVizSeen& r : records)
      out.push_back(r.element);
    return out;
  }
};

// Reads a "viz-data" payload group by group (the records through the
// record factory).
inline CVizPayload readVizPayload(CInputStream& in) {
  CVizPayload p;
  EXPECT_EQ(takeMessage(in.read(&p.head, 8)), "");
  for (;;) {
    int32_t count = 0;
    if (!takeMessage(in.read(&count, 4)).empty()) {
      ADD_FAILURE() << "payload without its end";
      return p;
    }
    if (count == 0)
      return p;
    CString source;
    EXPECT_EQ(takeMessage(in.readString(source)), "");
    p.groups.emplace_back(str(source), count);
    for (int32_t i = 0; i < count; ++i) {
      int32_t kind = 0;
      int32_t size = 0;
      EXPECT_EQ(takeMessage(in.read(&kind, 4)), "");
      EXPECT_EQ(takeMessage(in.read(&size, 4)), "");
      EXPECT_EQ(kind, CAudioVizData::kMeter);
      EXPECT_EQ(size, CAudioVizDataMeter::kBytes);
      CAudioVizDataMeter m;
      EXPECT_EQ(takeMessage(m.read(in)), "");
      p.records.push_back(CVizSeen{str(source), kind, m.element, m.group, m.slot, m.time, m.averageLevel, m.peakLevel,
                                 m.channel});
    }
  }
}

} // namespace orv::test
