#pragma once

// A plain model of the product's echo, written without any library code: the
// independent model the graph tests compare with, and the base line of the
// echo benchmark.
//
// What it models, at fixed parameter values (no glides, no cross-fades):
//   - the echo process on two internal channels L and R; line 0 (LEFT) takes
//     channel 0 and line 1 (RIGHT) channel 1;
//   - the feedback ring of round(fs × 0.011609977324263039) samples per line,
//     read before the lines run and written at their end;
//   - the pan of (input + feedback) per channel with the panning of that
//     channel's line: near side 1, far side 0.5 + 0.5·cos(π·|p|), centre
//     below |p| 0.0001;
//   - per line: oscillator (rotation recurrence, from phase 0 at the first
//     sample) and tremolo, before the filter or on the line's output; the
//     two-pass state-variable filter with drive; the feedback gain and the
//     feedback delay of round(min(period time − 0.011609977, 12) × fs)
//     samples; the output delay of round(min(delay time, 12) × fs) samples
//     and the delay gain (integer delays, at least 1 sample);
//   - wet gain on the lines' outputs plus dry gain (or dry mute) on the input.
// Times come from the tempo as the parameter filters derive them: base time
// 60 / (bpm × num / den), each line's delay, period and tremolo period being
// fractions of it.
//
// Blocks longer than the ring are cut to min(512, ring), as the wrapper cuts
// them; the result does not depend on the block lengths. Not modelled: mono
// input, routing, force mono, group solo, bypass, the meters, the gains'
// mute and invert, denormal noise, parameter changes while running.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

namespace orv::test {

// One echo line's parameters as stored (gains linear, percentages as
// fractions). The defaults are the factory preset "Default".
struct CEchoLineSettings {
  double delay = 1.0;          // "delay", fraction of the base time
  double period = 1.0;         // "period"
  double feedback = 0.251189;  // "feedback"
  double panning = -1.0;       // "panning", -1 … 1
  double gain = 1.0;           // "gain"
  bool filterOn = false;       // "flt-enable"
  double filterType = 0;       // "flt-type": high, band, low, notch, peak
  double filterFreq = 1000;    // "flt-freq", Hz
  double filterQ = 0.1;        // "flt-q"
  double filterDrive = 0.5;    // "flt-drive", fraction
  bool tremoloOn = false;      // "trem-enable"
  int tremoloPos = 0;          // "trem-pos": 0 before the filter, 1 on the output
  double tremoloPeriod = 1.0;  // "trem-period", fraction of the base time
  double tremoloDepth = 0.1;   // "trem-depth", linear
};

struct CEchoSettings {
  double bpm = 140;
  int multNum = 4;
  int multDen = 4;
  double dryGain = 1.0;
  bool dryMute = false;
  double wetGain = 0.501187;
  CEchoLineSettings lines[2] = {CEchoLineSettings{}, [] {
                                  CEchoLineSettings right;
                                  right.panning = 1.0;
                                  return right;
                                }()};

  // The factory presets "Default" and "Stereo Ping-Pong".
  static CEchoSettings defaultPreset() { return CEchoSettings{}; }
  static CEchoSettings stereoPingPong() {
    CEchoSettings s;
    s.lines[0].panning = 1.0;
    s.lines[1].panning = -1.0;
    return s;
  }
  // Both lines' filters (low-pass 1000 Hz, q 0.1, drive 50 %) and tremolos
  // on: line 0's before the filter, line 1's on the output.
  static CEchoSettings filtersAndTremolosOn() {
    CEchoSettings s;
    for (int k = 0; k < 2; ++k) {
      CEchoLineSettings& l = s.lines[k];
      l.filterOn = true;
      l.filterType = 2;
      l.filterFreq = 1000;
      l.filterQ = 0.1;
      l.filterDrive = 0.5;
      l.tremoloOn = true;
      l.tremoloPos = k;
    }
    return s;
  }

  double baseTime() const { return 60.0 / (bpm * (double(multNum) / double(multDen))); }
};

template <typename T>
class CEchoReference {
public:
  static constexpr double kRingSeconds = 0.011609977324263039;
  static constexpr double kFeedbackTimeModifier = -0.011609977;
  static constexpr int kMaxBlock = 512;

  CEchoReference(double sampleRate, const CEchoSettings& settings) : fs(sampleRate), s(settings) {
    ring = roundSamples(fs * kRingSeconds);
    block = std::max(1, std::min(kMaxBlock, ring));
    const double base = s.baseTime();
    for (int k = 0; k < 2; ++k)
      lines[k].configure(fs, base, s.lines[k], ring, block);
    panPairs();
  }

  // Any count; in and out may be the same buffers.
  void process(const T* inL, const T* inR, T* outL, T* outR, int count) {
    for (int pos = 0; pos < count;) {
      const int n = std::min(block, count - pos);
      processBlock(inL + pos, inR + pos, outL + pos, outR + pos, n);
      pos += n;
    }
  }

  // Back to silence and phase 0.
  void reset() {
    for (CLine& line : lines)
      line.reset();
  }

  // Runs the oscillators on by n samples (as a graph warm-up would).
  void skipOscillators(int64_t n) {
    for (CLine& line : lines)
      for (int64_t i = 0; i < n; ++i)
        line.osc.next();
  }

  int ringLength() const { return ring; }
  int blockLimit() const { return block; }
  int outputDelay(int line) const { return lines[line].outDelay.delay; }
  int feedbackDelay(int line) const { return lines[line].fbDelay.delay; }
  // Samples from a line's input to its own input again.
  int loopLength(int line) const { return feedbackDelay(line) + ring; }

private:
  static int roundSamples(double x) { return int(std::round(x)); }
  // The delay modules' rule: at most 12 s, at least 1 sample.
  static int delaySamples(double seconds, double fs) {
    const int d = roundSamples(std::min(seconds, 12.0) * fs);
    return d < 2 ? 1 : d;
  }

  // Integer delay: the block is written first, then read, so any delay of
  // at least 1 sample works for blocks up to the capacity's slack.
  struct CDelay {
    std::vector<T> buf;
    size_t mask = 0, write = 0;
    int delay = 1;
    void configure(int samples, int maxBlock) {
      delay = samples;
      size_t cap = 1;
      while (cap < size_t(samples) + size_t(maxBlock))
        cap <<= 1;
      buf.assign(cap, T(0));
      mask = cap - 1;
      write = 0;
    }
    void process(const T* in, T* out, int n) {
      for (int i = 0; i < n; ++i)
        buf[(write + size_t(i)) & mask] = in[i];
      const size_t read = write + buf.size() - size_t(delay);
      for (int i = 0; i < n; ++i)
        out[i] = buf[(read + size_t(i)) & mask];
      write = (write + size_t(n)) & mask;
    }
    void reset() {
      std::fill(buf.begin(), buf.end(), T(0));
      write = 0;
    }
  };

  // The feedback ring: read at the start of a block, written at its end, so
  // each sample returns exactly its length later.
  struct CRing {
    std::vector<T> buf;
    int pos = 0;
    void read(T* out, int n) const {
      for (int i = 0, p = pos; i < n; ++i, p = p + 1 == int(buf.size()) ? 0 : p + 1)
        out[i] = buf[size_t(p)];
    }
    void write(const T* in, int n) {
      for (int i = 0; i < n; ++i, pos = pos + 1 == int(buf.size()) ? 0 : pos + 1)
        buf[size_t(pos)] = in[i];
    }
  };

  // 0.5 + 0.5·sin(phase) by the recurrence v' = 2·cos Δ·v − v_previous,
  // in double for either sample type: in float the recurrence would drift
  // far off its frequency at tremolo rates.
  struct COsc {
    double value = 0, previous = 0, step = 0, delta = 0;
    void configure(double period, double fs) {
      delta = 2.0 * std::numbers::pi * (1.0 / period) / fs;
      reset();
    }
    void reset() {
      value = 0;
      previous = -0.5 * std::sin(delta);
      step = 2.0 * std::cos(delta);
    }
    double next() {
      const double out = 0.5 + value;
      const double v = step * value - previous;
      previous = value;
      value = v;
      return out;
    }
  };

  // The two-pass state-variable filter with a cubic term on the band state.
  struct CFilter {
    T F = 0, Q = 0, D = 0, low = 0, band = 0;
    int mode = 0;
    void configure(const CEchoLineSettings& l, double fs) {
      const double f = std::min(2.0 * std::sin(std::numbers::pi * l.filterFreq / (2.0 * fs)), 0.5);
      const double q = std::min({2.0 - 2.0 * std::sqrt(std::sqrt(l.filterQ)), 2.0, 2.0 / f - f / 2.0});
      F = T(f);
      Q = T(q);
      D = T(l.filterDrive);
      const double m = std::round(l.filterType);
      mode = m >= 0 && m <= 3 ? int(m) : 4;
    }
    T pass(T x) {
      const T notch = x - Q * band;
      low = low + F * band;
      const T high = notch - low;
      band = band - D * (band * band * band) + F * high;
      switch (mode) {
      case 0: return high;
      case 1: return band;
      case 2: return low;
      case 3: return notch;
      default: return low - high;
      }
    }
    void process(T* x, int n) {
      for (int i = 0; i < n; ++i) {
        const T y1 = pass(x[i]);
        x[i] = y1 + pass(T(0));
      }
    }
  };

  struct CLine {
    CEchoLineSettings set;
    T feedbackGain = 0, gain = 0, depthFactor = 0;
    CRing ringBuf;
    CDelay fbDelay, outDelay;
    COsc osc;
    CFilter filter;
    std::vector<T> input, lfo, scratch, output;

    void configure(double fs, double base, const CEchoLineSettings& l, int ring, int block) {
      set = l;
      feedbackGain = T(l.feedback);
      gain = T(l.gain);
      depthFactor = T(1.0 - l.tremoloDepth);
      ringBuf.buf.assign(size_t(ring), T(0));
      fbDelay.configure(delaySamples(base * l.period + kFeedbackTimeModifier, fs), block);
      outDelay.configure(delaySamples(base * l.delay, fs), block);
      osc.configure(base * l.tremoloPeriod, fs);
      filter.configure(l, fs);
      for (std::vector<T>* v : {&input, &lfo, &scratch, &output})
        v->assign(size_t(block), T(0));
    }
    void reset() {
      std::fill(ringBuf.buf.begin(), ringBuf.buf.end(), T(0));
      ringBuf.pos = 0;
      fbDelay.reset();
      outDelay.reset();
      osc.reset();
      filter.low = filter.band = T(0);
    }
    void tremolo(T* x, int n) const {
      for (int i = 0; i < n; ++i)
        x[i] = (T(1) - lfo[size_t(i)] * depthFactor) * x[i];
    }
    // input holds the panned input plus feedback; fills output.
    void run(int n) {
      T* u = input.data();
      for (int i = 0; i < n; ++i)
        lfo[size_t(i)] = T(osc.next());
      if (set.tremoloOn && set.tremoloPos == 0)
        tremolo(u, n);
      if (set.filterOn)
        filter.process(u, n);
      for (int i = 0; i < n; ++i)
        scratch[size_t(i)] = u[i] * feedbackGain;
      fbDelay.process(scratch.data(), scratch.data(), n);
      ringBuf.write(scratch.data(), n);
      outDelay.process(u, output.data(), n);
      for (int i = 0; i < n; ++i)
        output[size_t(i)] = output[size_t(i)] * gain;
      if (set.tremoloOn && set.tremoloPos != 0)
        tremolo(output.data(), n);
    }
  };

  // Gains of channel j (panned by line j) towards line 0 and line 1.
  void panPairs() {
    for (int j = 0; j < 2; ++j) {
      const double p = s.lines[j].panning;
      double left = 1, right = 1;
      if (std::fabs(p) >= 0.0001) {
        const double w = 0.5 - 0.5 * std::cos(std::numbers::pi * std::fabs(p) + std::numbers::pi);
        (p >= 0 ? left : right) = w;
      }
      pan[j][0] = T(left);
      pan[j][1] = T(right);
    }
  }

  void processBlock(const T* inL, const T* inR, T* outL, T* outR, int n) {
    CLine& a = lines[0];
    CLine& b = lines[1];
    a.ringBuf.read(a.input.data(), n);
    b.ringBuf.read(b.input.data(), n);
    for (int i = 0; i < n; ++i) {
      const T ch0 = inL[i] + a.input[size_t(i)];
      const T ch1 = inR[i] + b.input[size_t(i)];
      a.input[size_t(i)] = pan[0][0] * ch0 + pan[1][0] * ch1;
      b.input[size_t(i)] = pan[0][1] * ch0 + pan[1][1] * ch1;
    }
    a.run(n);
    b.run(n);
    const T wet = T(s.wetGain), dry = T(s.dryGain);
    for (int i = 0; i < n; ++i) {
      const T l = wet * a.output[size_t(i)], r = wet * b.output[size_t(i)];
      outL[i] = s.dryMute ? l : l + dry * inL[i];
      outR[i] = s.dryMute ? r : r + dry * inR[i];
    }
  }

  double fs;
  CEchoSettings s;
  int ring = 0;
  int block = 1;
  CLine lines[2];
  T pan[2][2] = {};
};

} // namespace orv::test
