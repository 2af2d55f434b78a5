#pragma once

// One module process "m" at "plugin.m" driven by hand: its slots bound to
// test parameters "plugin.<name>" through remaps, sources on its ports and a
// sink on its output; the module of each holder at hand.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Audio/CAudioProcessTerminalBase.h"
#include "Audio/ProcessTestSupport.h"

namespace orv::test {

class CModuleFixture : public CProcessFixture {
protected:
  using Attrs = CDataSetBuilder::Attrs;

  // A slot: its allocation index and name; the parameter "plugin.<name>"
  // with one default per group.
  struct CSlotSpec {
    int32_t index;
    std::string name;
    std::vector<double> groups;
    bool allGroups = false;
  };

  // Builds and creates the process of tag; slots of specs; fails the test
  // on any error.
  void build(const std::string& tag, const std::vector<CSlotSpec>& specs, Attrs attrs = {}) {
    std::vector<std::string> children;
    for (const CSlotSpec& s : specs) {
      Attrs alloc = {{"param-name", s.name}, {"index", std::to_string(s.index)}};
      if (s.allGroups)
        alloc.push_back({"use-all-groups", "true"});
      children.push_back(b.child("audio:param-alloc", 'a' + std::to_string(s.index), b.element(alloc)));
      children.push_back(b.child("audio:param-remap", 'r' + std::to_string(s.index),
                                 b.element({{"orig", s.name}, {"new", "/plugin." + s.name}})));
    }
    attrs.insert(attrs.begin(), {"bypass-state-id", "-1"});
    ASSERT_EQ(errorLines(load(b.finish(b.element({}, {b.child(tag, "m", b.element(attrs, children))})))),
              std::vector<std::string>{});
    for (const CSlotSpec& s : specs) {
      std::vector<std::vector<double>> groups;
      for (double v : s.groups)
        groups.push_back({v});
      params.push_back(define("plugin." + s.name, groups));
    }
    applyChanges();
    ASSERT_EQ(create("m", "plugin.m"), std::vector<std::string>{});
    out = sink();
    graph->connectInput(out, 0, 0);
  }
  // A source on port of the process: channel c of layout carries value(c, t).
  CTestSource* feed(const std::vector<CAudioChannelDesc>& layout, CTestSource::Value value, int32_t port = 0,
                    double rate = 44100.0) {
    CTestSource* s = source(layout, rate);
    s->value = std::move(value);
    s->connectInput(graph.get(), port, 0);
    return s;
  }
  // Every source runs frames samples per block.
  void frames(int32_t n) {
    for (auto& s : sources)
      s->frames = n;
  }
  void change(size_t param, double v, int32_t group = 0) {
    set(params[param], v, group);
    applyChanges();
  }
  // The output of channel i over blocks blocks, joined.
  std::vector<double> run(int32_t blocks, size_t channel = 0) {
    std::vector<double> all;
    for (int32_t i = 0; i < blocks; ++i) {
      block();
      all.insert(all.end(), out->seen[channel].begin(), out->seen[channel].end());
    }
    return all;
  }
  CAudioProcessTerminalBase* terminal() { return dynamic_cast<CAudioProcessTerminalBase*>(graph.get()); }
  template <class T>
  const T* module(int32_t holder = 0) {
    return static_cast<const T*>(terminal()->getHolder(holder)->module);
  }

  CDataSetBuilder b;
  std::vector<CAudioParam*> params;
  CTestSink* out = nullptr;
};

// |x| <= 2^-42 everywhere and not all zeros: the modules' silence.
inline bool isDenormNoise(const std::vector<double>& v) {
  bool anyNonZero = false;
  for (double x : v) {
    if (!(x >= -0x1p-42 && x <= 0x1p-42))
      return false;
    anyNonZero = anyNonZero || x != 0.0;
  }
  return anyNonZero;
}

} // namespace orv::test
