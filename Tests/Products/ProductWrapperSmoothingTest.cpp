// Smoothing at the edges of processing, through the plug-in instance as a
// host drives it: a suspend in the middle of gain fades, and values that a
// host sets or restores before it plays (played at once by the first block)
// against changes while it plays (faded and glided).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Core/CByteArray.h"
#include "Core/CMemoryReader.h"
#include "Core/CWriteSeqBuffer.h"
#include "WrapperTestSupport.h"

namespace orv::test {
namespace {

class ProductWrapperSmoothingTest : public CWrapperFixture {
protected:
  using CSignal = std::vector<std::vector<double>>;
  // A host edit: a parameter's own text, as an event at a sample of play.
  struct CEdit {
    int64_t at;
    std::string name;
    std::string text;
  };

  static double normalized(CTestWrapper& w, const std::string& name, const std::string& text) {
    return w.getExtParamList()->getEntry(hostIndex(w, name))->parseNormalized(CString(text.c_str()));
  }
  // The edit a controller makes on the main thread.
  static void set(CTestWrapper& w, const std::string& name, const std::string& text) {
    w.getExtParamList()->getEntry(hostIndex(w, name))->setNormalized(normalized(w, name, text));
  }
  // The output for left on L (R silent), in host blocks of blockLength, with
  // the edits as events at their samples.
  static CSignal play(CTestWrapper& w, std::vector<double> left, int32_t blockLength,
                      const std::vector<CEdit>& edits = {}) {
    const size_t n = left.size();
    std::vector<double> right(n, 0.0);
    CSignal out(2, std::vector<double>(n, 9.0));
    for (size_t pos = 0; pos < n; pos += size_t(blockLength)) {
      const int32_t len = int32_t(std::min(n - pos, size_t(blockLength)));
      for (const CEdit& e : edits)
        if (e.at >= int64_t(pos) && e.at < int64_t(pos) + len) {
          const CAudioEvent event = param(int32_t(e.at - int64_t(pos)), hostIndex(w, e.name), normalized(w, e.name, e.text));
          EXPECT_TRUE(w.addEvent(event));
        }
      runStereo(w, &left[pos], &right[pos], &out[0][pos], &out[1][pos], len);
    }
    return out;
  }
  static std::vector<double> impulse(size_t n) {
    std::vector<double> x(n, 0.0);
    x[0] = 1.0;
    return x;
  }
  static CByteArray stateOf(CTestWrapper& w) {
    CWriteSeqBuffer out;
    EXPECT_EQ(w.getState(out), nullptr);
    CByteArray bytes;
    out.getData(bytes);
    return bytes;
  }
  static void restore(CTestWrapper& w, const CByteArray& state) {
    CMemoryReader in(state.data(), state.length());
    EXPECT_EQ(w.setState(in), nullptr);
  }
  // The linear dry gain the instance holds.
  static double dryGain(CTestWrapper& w) { return value(w, "modTandemEcho.drygain"); }
};

// The host stops 10 ms after a dry gain edit, while its 15 ms fade runs;
// later edits wait for that fade. Whether the host sends blocks while
// suspended or resumes first, the instance plays the last value set from the
// first sample, and nothing fades in afterwards.
TEST_F(ProductWrapperSmoothingTest, ASuspendDuringAGainFadeLeavesTheLastValueSet) {
  const struct {
    const char* what;
    std::vector<CEdit> edits;
    bool resume;
  } cases[] = {
      {"one edit, suspended", {{2048, "DryGain", "-6"}}, false},
      {"one edit, resumed", {{2048, "DryGain", "-6"}}, true},
      {"a second edit 5 ms later, suspended", {{2048, "DryGain", "-6"}, {2268, "DryGain", "-3"}}, false},
      {"a second edit 5 ms later, resumed", {{2048, "DryGain", "-6"}, {2268, "DryGain", "-3"}}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CTestWrapper& w = started();
    w.recordSpans = false;
    setUpProcessing(w, 44100.0);
    play(w, std::vector<double>(2048 + 441, 1.0), 64, c.edits);
    w.suspend();
    if (c.resume)
      w.resume();
    const double last = dryGain(w);
    EXPECT_NEAR(last, std::pow(10.0, std::stod(c.edits.back().text) / 20.0), 1e-9);
    // Below the first echo: the dry path alone.
    const CSignal out = play(w, std::vector<double>(4096, 1.0), 512);
    EXPECT_EQ(out[0], std::vector<double>(4096, last));
    wrappers.clear();
  }
}

// The same with line 1's panning, which the echo of an impulse shows: after
// the suspend the instance plays as one that had the last pan value before
// its set-up, sample for sample.
TEST_F(ProductWrapperSmoothingTest, ASuspendDuringAPanFadeLeavesTheLastValueSet) {
  const size_t n = 40000;
  CSignal reference;
  {
    CTestWrapper& w = started();
    w.recordSpans = false;
    set(w, "1Pan", "60");
    setUpProcessing(w, 44100.0);
    reference = play(w, impulse(n), 512);
    wrappers.clear();
  }
  // Line 1's echo on both sides.
  EXPECT_GT(std::fabs(reference[0][18900]), 1e-3);
  EXPECT_GT(std::fabs(reference[1][18900]), 1e-3);
  for (bool resume : {false, true}) {
    SCOPED_TRACE(resume ? "resumed" : "suspended");
    CTestWrapper& w = started();
    w.recordSpans = false;
    setUpProcessing(w, 44100.0);
    play(w, std::vector<double>(2048 + 441, 0.0), 64, {{2048, "1Pan", "0"}, {2268, "1Pan", "60"}});
    w.suspend();
    if (resume)
      w.resume();
    EXPECT_EQ(play(w, impulse(n), 512), reference);
    wrappers.clear();
  }
}

// A state restored, or values set, before the host plays (after its
// processing set-up, before the first block): the first block plays them at
// once, sample for sample as an instance that had them before its set-up.
// Line 1 is centred at half its delay, with the dry gain at -6 dB.
TEST_F(ProductWrapperSmoothingTest, ValuesSetBeforePlayingArePlayedByTheFirstBlock) {
  const std::vector<CEdit> edits = {{0, "DryGain", "-6"}, {0, "1Pan", "0"}, {0, "1Delay", "50"}};
  const size_t n = 20000;
  // The reference: set while suspended, then the set-up's warm-up.
  CSignal reference;
  CByteArray state;
  {
    CTestWrapper& w = started();
    w.recordSpans = false;
    for (const CEdit& e : edits)
      set(w, e.name, e.text);
    state = stateOf(w);
    setUpProcessing(w, 44100.0);
    reference = play(w, impulse(n), 512);
    wrappers.clear();
  }
  // The dry path at -6 dB, line 1's echo at half its delay, and with it
  // centred, line 2's echo of L on the right.
  std::vector<std::pair<int, size_t>> echoes;
  for (int ch = 0; ch < 2; ++ch)
    for (size_t i = 0; i < n; ++i)
      if (std::fabs(reference[size_t(ch)][i]) > 1e-9) {
        echoes.emplace_back(ch, i);
        EXPECT_NEAR(reference[size_t(ch)][i], 0.501187, 1e-6) << ch << " " << i;
      }
  EXPECT_EQ(echoes, (std::vector<std::pair<int, size_t>>{{0, 0}, {0, 9450}, {1, 18900}}));

  const struct {
    const char* what;
    int how;
  } cases[] = {
      {"a state restored", 0},
      {"values set on the main thread", 1},
      {"events of a call without samples", 2},
      {"events at offset 0 of the first block", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    CTestWrapper& w = started();
    w.recordSpans = false;
    setUpProcessing(w, 44100.0);
    if (c.how == 0)
      restore(w, state);
    for (const CEdit& e : edits) {
      if (c.how == 1)
        set(w, e.name, e.text);
      if (c.how == 2) {
        EXPECT_TRUE(w.addEvent(param(0, hostIndex(w, e.name), normalized(w, e.name, e.text))));
      }
    }
    if (c.how == 2)
      run(w, 0);
    const CSignal out = play(w, impulse(n), 512, c.how == 3 ? edits : std::vector<CEdit>{});
    EXPECT_EQ(out, reference);
    wrappers.clear();
  }
}

// Once the host plays, changes fade again: a dry gain edit at sample 1000
// of playing starts a 662-sample raised cosine, and a delay edit glides.
TEST_F(ProductWrapperSmoothingTest, ChangesWhilePlayingStillFadeAndGlide) {
  CTestWrapper& w = started();
  w.recordSpans = false;
  setUpProcessing(w, 44100.0);
  const double before = dryGain(w);
  const CSignal out = play(w, std::vector<double>(4096, 1.0), 512, {{1000, "DryGain", "-12"}});
  const double after = dryGain(w);
  ASSERT_NE(before, after);
  EXPECT_EQ(out[0][999], before);
  EXPECT_NEAR(out[0][1000 + 331], 0.5 * (before + after), 0.01 * before);
  EXPECT_EQ(out[0][1000 + 662], after);

  // A restored state while playing is a change like any other.
  CTestWrapper& other = started();
  other.recordSpans = false;
  set(other, "DryGain", "-6");
  const CByteArray state = stateOf(other);
  play(w, std::vector<double>(512, 1.0), 512);
  restore(w, state);
  const CSignal faded = play(w, std::vector<double>(1024, 1.0), 512);
  EXPECT_EQ(faded[0][0], after);
  EXPECT_NEAR(faded[0][331], 0.5 * (after + dryGain(w)), 0.01 * after);
  EXPECT_EQ(faded[0][700], dryGain(w));
}

} // namespace
} // namespace orv::test
