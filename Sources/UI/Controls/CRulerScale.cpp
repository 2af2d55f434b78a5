#include "UI/Controls/CRulerScale.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <locale.h>

#include "UI/CParamBridge.h"
#include "UI/CUIParam.h"

namespace orv {

namespace {

constexpr double kEps = 2.2204461e-16;

bool isEqual(double a, double b) noexcept {
  return std::fabs(a - b) <= kEps * (std::fabs(a) + std::fabs(b));
}

bool isZero(double x) noexcept {
  return std::fabs(x) <= kEps * std::fabs(x);
}

// printf of one double without the C locale's decimal mark.
void formatNumber(char* out, size_t size, const char* format, double value) noexcept {
  static const locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", locale_t(0));
  const locale_t previous = cLocale != locale_t(0) ? uselocale(cLocale) : locale_t(0);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
  std::snprintf(out, size, format, value);
#pragma GCC diagnostic pop
  if (previous != locale_t(0))
    uselocale(previous);
}

} // namespace

bool CRulerScale::isValidFormat(const CString& format) noexcept {
  if (format.isWide())
    return false;
  int32_t conversions = 0;
  const int32_t n = format.length();
  for (int32_t i = 0; i < n; ++i) {
    if (format.charAt(i) != '%')
      continue;
    ++i;
    if (i < n && format.charAt(i) == '%')
      continue;
    while (i < n && (format.charAt(i) == '-' || format.charAt(i) == '+' || format.charAt(i) == ' ' ||
                     format.charAt(i) == '#' || format.charAt(i) == '0'))
      ++i;
    while (i < n && format.charAt(i) >= '0' && format.charAt(i) <= '9')
      ++i;
    if (i < n && format.charAt(i) == '.') {
      ++i;
      while (i < n && format.charAt(i) >= '0' && format.charAt(i) <= '9')
        ++i;
    }
    if (i >= n)
      return false;
    const uint32_t c = format.charAt(i);
    if (c != 'f' && c != 'e' && c != 'g')
      return false;
    ++conversions;
  }
  return conversions == 1 || n == 0;
}

double CRulerScale::normalized(double value, bool withPower) const noexcept {
  double t = 0.0;
  if (isLog) {
    if (min > 0.0 && max > 0.0 && value > 0.0) {
      const double range = std::log(max / min);
      if (!isZero(range))
        t = std::log(value / min) / range;
    }
  } else if (!isZero(max - min)) {
    t = (value - min) / (max - min);
  }
  const bool hasPower = std::fabs(power - 1.0) > kEps * std::fabs(power) + kEps;
  if (withPower && hasPower)
    t = t >= 0.0 ? std::pow(t, power) : 0.0;
  return t;
}

double CRulerScale::valueToPosition(bool isInverted, bool isAbsolute, double value) const noexcept {
  double t = normalized(value, true);
  if (isInverted)
    t = 1.0 - t;
  const double h = (endPos - maxPos) * (isWaveform ? 0.5 : 1.0);
  double r = isAbsolute ? std::min(0.0, h) + maxPos : 0.0;
  if (maxPos < endPos)
    r += h * (1.0 - t);
  else
    r -= h * t;
  return r;
}

CValueList* CRulerScale::getTitles() const {
  if (titles.getOwner() == nullptr)
    return nullptr;
  return titles.get();
}

int32_t CRulerScale::markCount() const noexcept {
  int32_t n = 0;
  for (const auto& kind : marks)
    n += kind.count();
  return n;
}

CString CRulerScale::formatLabel(bool isLog, const CString& format, const CValueList* list, double value, double min,
                                 double max) {
  if (list != nullptr) {
    const double range = max - min;
    double f = isZero(range) ? 0.0 : (value - min) / range;
    f = std::clamp(f, 0.0, 1.0);
    const int32_t count = list->titles.count();
    const double i = std::round(double(count - 1) * f);
    if (count == 0 || i < 0.0 || i > double(count - 1))
      return CString();
    return *list->titles[int32_t(i)];
  }
  if (format.isEmpty() || !isValidFormat(format))
    return CString();
  bool thousands = false;
  if (isLog && value > 999.9) {
    value *= 0.001;
    thousands = true;
  }
  char text[64];
  formatNumber(text, sizeof text, format.narrowData(), value);
  CString out(text);
  if (out == "-0")
    out = "0";
  if (thousands)
    out += "k";
  return out;
}

CString CRulerScale::labelText(double value) const {
  if (const CValueList* list = isBuilding ? builtTitles : getTitles())
    return formatLabel(isLog, labelFormat, list, value, min, max);
  if (scaleParam != nullptr) {
    const double t0 = normalized(value, false);
    const double v = scaleParam->getBridge() != nullptr ? scaleParam->normToPlain(0, t0) : 0.0;
    return formatLabel(isLog, labelFormat, nullptr, v, 0.0, 1.0);
  }
  return formatLabel(isLog, labelFormat, nullptr, value, min, max);
}

bool CRulerScale::rangeHasZero() const noexcept {
  return std::min(min, max) <= 0.0 && 0.0 <= std::max(min, max);
}

void CRulerScale::addMark(int32_t kind, double position, uint8_t flag) {
  marks[kind].add(CRulerMark{position, flag});
}

void CRulerScale::addLabel(double position, double value) {
  labels.add(CRulerLabel{position, labelText(value)});
  labelValues.add(value);
}

void CRulerScale::buildLabels(bool isVertical) {
  for (auto& kind : marks)
    kind.clear();
  labels.clear();
  labelValues.clear();
  span = endPos - maxPos;
  spanStart = span > 0.0 ? maxPos : endPos;
  if (isWaveform)
    span *= 0.5;
  if (min == 0.0 && max == 0.0)
    return;
  // The titles are looked up once for the whole build.
  builtTitles = getTitles();
  isBuilding = true;
  buildFromInputs(isVertical);
  isBuilding = false;
  builtTitles = nullptr;
}

void CRulerScale::buildFromInputs(bool isVertical) {
  if (isZero(span)) {
    labels.add(CRulerLabel{maxPos, labelText(max)});
    return;
  }
  if (lineCount >= 2)
    buildLineCount();
  else if (isLabelsLinear)
    buildList();
  else
    buildStepped(isVertical);
}

CString CRulerScale::lineCountText(double a) const {
  CString text;
  if (lineCountParam == nullptr)
    return text;
  CParamBridge* bridge = lineCountParam->getBridge();
  if (bridge == nullptr)
    return text;
  const int32_t element = lineCountParam->getGroupCount() == 2 ? 1 : 0;
  bridge->formatValue(text, element, 0, a);
  return text;
}

void CRulerScale::buildLineCount() {
  double a0 = 0.0;
  double s = 1.0 / double(lineCount - 1);
  bool first = true;
  CArray<CRulerLabel> level;
  while (true) {
    // Lines less than a pixel apart would place nothing new (and a huge
    // line count would never end a level).
    if (s * std::fabs(span) < 1.0)
      return;
    level.clear();
    bool overflow = false;
    for (int32_t k = 0;; ++k) {
      const double a = a0 + double(k) * s;
      if (!(a < 1.0001))
        break;
      const double p = (1.0 - a) * span + maxPos;
      if (p < visibleFrom - 0.1 || p > visibleTo + 0.1)
        continue;
      level.add(CRulerLabel{p, lineCountText(a)});
      if (labels.count() + level.count() > lineCount) {
        overflow = true;
        break;
      }
    }
    if (overflow)
      return;
    for (const CRulerLabel& label : level) {
      labels.add(label);
      addMark(first ? 1 : 0, label.position, 0);
    }
    if (labels.count() >= lineCount)
      return;
    if (first) {
      a0 = s / 2.0;
      first = false;
    } else {
      a0 /= 2.0;
      s /= 2.0;
    }
  }
}

void CRulerScale::buildList() {
  const CValueList* list = builtTitles;
  if (list == nullptr)
    return;
  const int32_t n = list->titles.count();
  if (n == 0)
    return;
  if (n == 1) {
    labels.add(CRulerLabel{maxPos + 0.5 * span, labelText(min)});
    return;
  }
  const double minGap = windowScale * labelSize;
  const double first = maxPos;
  const double last = maxPos + span;
  double previous = 0.0;
  for (int32_t i = 0; i < n; ++i) {
    const double f = double(i) / double(n - 1);
    const double p = maxPos + span * f;
    const bool isEnd = i == 0 || i == n - 1;
    if (!isEnd && isHideOverlappingLabels &&
        !(std::fabs(p - previous) >= minGap && std::fabs(p - first) >= minGap && std::fabs(p - last) >= minGap))
      continue;
    labels.add(CRulerLabel{p, labelText(min + (max - min) * f)});
    previous = p;
  }
}

void CRulerScale::buildStepped(bool isVertical) {
  const int32_t endKind = isLog ? 1 : 3;
  addMark(endKind, maxPos, 0);
  addLabel(maxPos, max);
  if (isWaveform) {
    addMark(endKind, endPos, 0);
    addLabel(endPos, max);
  }
  addMark(endKind, maxPos + span, 0);
  addLabel(maxPos + span, min);
  if (!isLog && rangeHasZero()) {
    const double p0 = relPos(0.0);
    addMark(endKind, spanStart + p0, 0);
    const double gap = 0.5 * labelSize * windowScale;
    if (std::fabs(p0 - relPos(min)) > gap && std::fabs(p0 - relPos(max)) > gap)
      addLabel(spanStart + p0, 0.0);
    if (isWaveform)
      addMark(endKind, endPos - (spanStart + p0) + maxPos, 0);
  }
  if (stepping.isEmpty())
    return;
  for (CRulerStep& entry : stepping)
    for (int32_t i = 0; i < 3; ++i)
      if (entry.isRelative[i])
        entry.step[i] = entry.fraction[i] * (max - min);
  const CRulerStep* chosen = &stepping.last();
  const double posMax = relPos(max);
  for (const CRulerStep& entry : stepping) {
    if (std::fabs(posMax - relPos(max - entry.step[1])) > minLabelStep * windowScale) {
      chosen = &entry;
      break;
    }
  }
  const CRulerStep entry = *chosen;
  const int32_t keep = labels.count();
  for (int32_t pass = 0; pass < 3; ++pass)
    steppedPass(isVertical, entry.step[2 - pass], pass);
  if (!labelFormat.matchesWildcard(CString("*.*")) || labelFormat.matchesWildcard(CString("*.0f")))
    pruneLabels(keep);
  if (isWaveform) {
    const int32_t end = labels.count();
    for (int32_t i = keep; i < end; ++i) {
      const CRulerLabel mirrored{endPos - labels[i].position + maxPos, labels[i].text};
      labels.add(mirrored);
    }
  }
}

void CRulerScale::steppedPass(bool isVertical, double step, int32_t pass) {
  double lastHairline = 2.0 * span;
  double lastLabel = 2.0 * span;
  if (isLog) {
    static constexpr double kDecades[] = {1000.0, 100.0, 10.0, 1.0};
    bool below = false;
    auto visit = [&](double c) {
      if (!below && c < max) {
        below = true;
        if (std::fabs(relPos(c) - relPos(max)) <= windowScale * labelSize)
          return;
      }
      steppedCandidate(isVertical, c, pass, lastHairline, lastLabel);
    };
    for (int32_t n = 100; n >= 1; --n)
      visit(double(n) * 10000.0);
    for (double j : kDecades)
      for (int32_t n = 9; n >= 1; --n)
        if (!(j == 1.0 && n == 1))
          visit(double(n) * j);
    return;
  }
  if (isZero(step) || !std::isfinite(step))
    return;
  const double f = max >= min ? std::fabs(step) : -std::fabs(step);
  const double candidates = std::fabs(max / f - min / f) + 2.0;
  if (!(candidates <= kMaxCandidates))
    return;
  for (double m = std::round(max / f) + 1.0;; m -= 1.0) {
    const double c = m * f;
    if (!isEqual(c, max) && (f > 0.0 ? c > max : c < max))
      continue;
    if (isEqual(c, min) || (f > 0.0 ? c < min : c > min))
      break;
    steppedCandidate(isVertical, c, pass, lastHairline, lastLabel);
  }
}

void CRulerScale::steppedCandidate(bool isVertical, double c, int32_t pass, double& lastHairline,
                                   double& lastLabel) {
  const double lo = std::min(min, max);
  const double hi = std::max(min, max);
  if (isEqual(c, min) || isEqual(c, max) || isZero(c) || c < lo || c > hi)
    return;
  const double p = relPos(c);
  const double posMax = relPos(max);
  const double posMin = relPos(min);
  const double posZero = rangeHasZero() ? relPos(0.0) : -1e20;
  const double at = spanStart + p;
  const int32_t kind = isLog ? 1 : 2 - pass;

  bool hairline = std::fabs(p - lastHairline) > 2.0 && std::fabs(p - posZero) > 3.0 &&
                  std::fabs(p - posMax) > 3.0 && std::fabs(p - posMin) > 3.0;
  if (hairline && pass > 0 && isHideOverlappingLabels) {
    for (const CRulerMark& m : marks[2])
      if (std::fabs(m.position + 1.0 - at) < 2.0) {
        hairline = false;
        break;
      }
  }
  if (hairline && isVertical && at > maxPos + span)
    hairline = false;
  if (hairline) {
    const uint8_t flag = pass == 2 ? 1 : 0;
    addMark(kind, at, flag);
    if (isWaveform)
      addMark(kind, endPos - at + maxPos, flag);
    lastHairline = p;
  }

  if (pass == 2)
    return;
  const double u = windowScale * labelSize;
  if (!(std::fabs(p - lastLabel) > u && std::fabs(p - posMax) > u && std::fabs(p - posMin) > u &&
        std::fabs(p - posZero) > u))
    return;
  if (pass == 1 && isHideOverlappingLabels) {
    for (const CRulerLabel& label : labels)
      if (std::fabs(label.position - at) < u)
        return;
  }
  addLabel(at, c);
  lastLabel = p;
}

void CRulerScale::pruneLabels(int32_t keep) {
  const int32_t n = labels.count();
  CArray<CRulerLabel> kept;
  for (int32_t i = 0; i < keep && i < n; ++i)
    kept.add(labels[i]);
  for (int32_t i = keep; i < n; ++i) {
    const CString text = labels[i].text;
    if (text.isEmpty())
      continue;
    bool isEndText = false;
    for (int32_t k = 0; k < keep && k < n; ++k)
      if (labels[k].text == text) {
        isEndText = true;
        break;
      }
    if (isEndText)
      continue;
    bool ok = false;
    double x = text.toDouble(&ok);
    if (!ok)
      x = -999.0;
    int32_t best = -1;
    double bestDistance = 999.0;
    for (int32_t j = i; j < n; ++j) {
      if (labels[j].text != text)
        continue;
      const double d = j < labelValues.count() ? std::fabs(labelValues[j] - x) : 999.0;
      if (d < bestDistance) {
        bestDistance = d;
        best = j;
      }
    }
    if (best >= 0)
      kept.add(labels[best]);
    for (int32_t j = i; j < n; ++j)
      if (labels[j].text == text)
        labels[j].text = CString();
  }
  labels = kept;
}

} // namespace orv
