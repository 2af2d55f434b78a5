#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CString.h"
#include "Core/CTarget.h"
#include "UI/CValueList.h"
#include "UI/Controls/CRulerLabel.h"
#include "UI/Controls/CRulerMark.h"
#include "UI/Controls/CRulerStep.h"

namespace orv {

class CUIParam;

// The value-to-position scale of a ruler: maps values of a range (linear,
// logarithmic, with an optional power curve, optionally mirrored) to pixel
// positions between maxPos (the maximum) and endPos, and lays out hairline
// marks by kind (3 ends and zero, 2 coarse, 1 middle, 0 fine steps) and
// labels for that range: evenly spaced lines ("line-count"), evenly spaced
// titles of a value list, or steps chosen from the stepping table so that
// labels do not crowd. The owner sets the inputs and reads marks, labels and
// span after buildLabels. A plain value object; main thread only.
class CRulerScale {
public:
  static constexpr int32_t kMarkKinds = 4;
  // A stepped pass with more candidates is skipped.
  static constexpr double kMaxCandidates = 1e6;

  CRulerScale() noexcept = default;
  CRulerScale(const CRulerScale&) = delete;
  CRulerScale& operator=(const CRulerScale&) = delete;

  // A position relative to the lower end of the span, or absolute.
  double valueToPosition(bool isInverted, bool isAbsolute, double value) const noexcept;
  // Rebuilds marks, labels and label values; isVertical limits stepped marks
  // to the span.
  void buildLabels(bool isVertical);
  CString labelText(double value) const;
  // A title of list, or the number in format (with "k" above 999.9 on a
  // logarithmic scale); "-0" reads "0".
  static CString formatLabel(bool isLog, const CString& format, const CValueList* list, double value, double min,
                             double max);
  // Exactly one f, e or g conversion (flags, width and precision allowed)
  // and any "%%": the only formats given a double. An empty format is allowed
  // (empty texts).
  static bool isValidFormat(const CString& format) noexcept;
  static void appendLabel(CArray<CRulerLabel>& to, const CRulerLabel& label) { to.add(label); }
  static void assignLabels(CArray<CRulerLabel>& to, const CArray<CRulerLabel>& from) { to = from; }

  // The value list behind the titles, when the target is bound and resolves.
  CValueList* getTitles() const;
  int32_t markCount() const noexcept;

  // --- inputs
  double maxPos = 0.0;
  double endPos = 0.0;
  bool isHideOverlappingLabels = true;
  bool isLabelsLinear = false;
  bool isLog = false;
  bool isWaveform = false;
  CString labelFormat;
  double labelSize = 0.0;
  int32_t lineCount = 0;
  CUIParam* lineCountParam = nullptr;
  CUIParam* scaleParam = nullptr;
  CArray<CRulerStep> stepping;
  double minLabelStep = 0.0;
  double power = 1.0;
  mutable CTarget<CValueList*> titles;
  double min = 0.0;
  double max = 1.0;
  double visibleFrom = 0.0;
  double visibleTo = 0.0;
  double windowScale = 1.0;

  // --- outputs
  CArray<CRulerMark> marks[kMarkKinds];
  CArray<CRulerLabel> labels;
  double spanStart = 0.0;
  CArray<double> labelValues;
  double span = 0.0;

private:
  // Normalised position, with or without the power curve.
  double normalized(double value, bool withPower) const noexcept;
  double relPos(double value) const noexcept { return valueToPosition(false, false, value); }
  bool rangeHasZero() const noexcept;
  void addMark(int32_t kind, double position, uint8_t flag);
  void addLabel(double position, double value);
  // buildLabels once the outputs are cleared and the range shows something.
  void buildFromInputs(bool isVertical);
  void buildLineCount();
  void buildList();
  void buildStepped(bool isVertical);
  // Pass 0 the coarse step (kind 2, labels), 1 the middle step (kind 1,
  // labels), 2 the fine step (kind 0, flag 1, no labels); kind 1 on a
  // logarithmic scale.
  void steppedPass(bool isVertical, double step, int32_t pass);
  // One candidate of a pass; last* are the pass's running positions.
  void steppedCandidate(bool isVertical, double value, int32_t pass, double& lastHairline, double& lastLabel);
  void pruneLabels(int32_t keep);
  CString lineCountText(double a) const;

  // What getTitles found at the start of buildLabels, while it runs.
  const CValueList* builtTitles = nullptr;
  bool isBuilding = false;
};

} // namespace orv
