#include "Audio/CAudioExtParam.h"

#include <cmath>

#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/Converters/CAudioParamConverter.h"
#include "Core/CArray.h"
#include "Core/CError.h"

namespace orv {

namespace {

// Beyond this an element index could make a write fill an unbounded run.
constexpr int64_t kMaxElementIndex = CAudioParamChange::kMaxRunValues;

double clampUnit(double x) noexcept {
  if (x < 0.0)
    return 0.0;
  if (x > 1.0)
    return 1.0;
  return x;
}

} // namespace

CAudioExtParam::CAudioExtParam() noexcept
  : group(0), elementIndex(0), collector(nullptr), param(nullptr), hostIndex(0), hostBridge(nullptr),
    normalizedValue(0.0) {}

CAudioExtParam::~CAudioExtParam() {
  // Before the members go: a writer on another thread may still notify.
  setNotifier(nullptr);
}

CError* CAudioExtParam::init() {
  if (CError* error = CObject::init())
    return ORV_ERROR(error, getFullName());
  unbind();
  hostBridge = nullptr;
  normalizedValue = 0.0;

  CAudioParamCollector* found = nullptr;
  if (CError* error = findObjectByAttr(found, CString("param-collector"), true))
    return ORV_ERROR(error, getFullName());

  const CString& name = getAttrString("ext-name");
  if (name.isEmpty() || name.length() > kMaxExtNameLength) {
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CAudioExtParam_attrExtName_LongName Externalized parameter name '%1' is too long",
                     name);
  }
  const int32_t readElement = getAttrInt("element-index");
  const int32_t readGroup = getAttrInt("group");
  if (readGroup < 0 || readGroup >= CAudioParamChange::kMaxGroups || readElement < 0 ||
      readElement >= kMaxElementIndex) {
    return ORV_ERROR(nullptr, getFullName(),
                     "@orvstr_CAudioExtParam_init_InvalidIndex Invalid group %1 or element index %2 of externalized "
                     "parameter '%3'.",
                     CString::fromInt(readGroup), CString::fromInt(readElement), name);
  }
  extName = name;
  elementIndex = readElement;
  group = readGroup;

  collector = found;
  param = collector->getParam(getAttrString("param-name"));
  setNotifier(collector, param);

  CAudioParam::CLock lock(param, nullptr);
  refreshNormalized(lock);
  return nullptr;
}

void CAudioExtParam::deinit() {
  unbind();
  CObject::deinit();
}

void CAudioExtParam::unbind() noexcept {
  setNotifier(nullptr);
  param = nullptr;
  collector = nullptr;
}

void CAudioExtParam::update(const CUpdateRecord* record) {
  const auto* change = static_cast<const CAudioParam::CChangeRecord*>(record);
  if (change == nullptr || change->change == nullptr || change->lock == nullptr || param == nullptr)
    return;
  const CAudioParamChange& c = *change->change;
  if (c.group != CAudioParamChange::kWholeStorage) {
    if (c.source == this || c.group != group)
      return;
    const bool written = elementIndex >= c.start && int64_t(elementIndex) < int64_t(c.start) + c.count;
    // A truncating change also drops the elements after its run.
    const bool cutOff = c.truncate && elementIndex >= c.start;
    if (!written && !cutOff)
      return;
  }
  refreshNormalized(*change->lock);
}

bool CAudioExtParam::getConverter(const CAudioParamInfo*& info,
                                  const CAudioParamConverter*& converter) const noexcept {
  info = param != nullptr ? param->getInfo() : nullptr;
  converter = info != nullptr ? info->getConverter(0) : nullptr;
  return converter != nullptr;
}

double CAudioExtParam::defaultValue(int32_t element) const noexcept {
  const double* value = param->getValues().getDefaultElement(element);
  return value != nullptr ? *value : 0.0;
}

double CAudioExtParam::publishedDefault() const noexcept {
  const CAudioParamStorage& defaults = param->getDefaults();
  if (defaults.hasFormat && defaults.getFormat() == param->getValues().getFormat() &&
      group < defaults.getGroupCount() && elementIndex < defaults.getElementCount(group))
    return defaults.getGroup(group)[int64_t(elementIndex) * defaults.elementSize];
  return defaultValue(elementIndex);
}

double CAudioExtParam::currentValue() const noexcept {
  const CAudioParamStorage& values = param->getValues();
  if (!values.hasFormat)
    return 0.0;
  if (group < values.getGroupCount() && elementIndex < values.getElementCount(group))
    return values.getGroup(group)[int64_t(elementIndex) * values.elementSize];
  return defaultValue(elementIndex);
}

void CAudioExtParam::refreshNormalized(CAudioParam::CLock& lock) {
  (void)lock;
  const CAudioParamInfo* info = nullptr;
  const CAudioParamConverter* converter = nullptr;
  if (!getConverter(info, converter))
    return;
  normalizedValue = converter->toNormalized(*info, 0, currentValue());
  if (hostBridge != nullptr)
    collector->deferNotification(hostBridge, hostIndex, normalizedValue);
}

void CAudioExtParam::writeValue(double v, CAudioParam::CLock& lock, const CAudioParamChangeContext& context) {
  const CAudioParamStorage& values = param->getValues();
  const CAudioParamFormat format = values.hasFormat ? values.getFormat() : param->getInfo()->getFormat();
  // One double per element: other formats are not written from here.
  if (format.elementSize != 1 || format.dataType != CAudioParamFormat::kFloat)
    return;
  const int32_t have = values.hasFormat ? values.getElementCount(group) : 0;

  CAudioParamChange change;
  change.group = group;
  change.truncate = false;
  change.source = this;
  change.setFormat(format);
  change.items = &values.items;
  if (elementIndex <= have) {
    change.start = elementIndex;
    change.count = 1;
    change.values = &v;
    param->setValues(change, &lock, context);
    return;
  }
  // The group is shorter: its missing elements take their defaults.
  CArray<double, 8> run;
  run.setCount(elementIndex - have + 1);
  for (int32_t e = have; e < elementIndex; ++e)
    run[e - have] = defaultValue(e);
  run.last() = v;
  change.start = have;
  change.count = run.count();
  change.values = run.items();
  param->setValues(change, &lock, context);
}

void CAudioExtParam::setNormalized(double normalized) {
  ORV_ASSERT_MAIN_THREAD();
  if (!std::isfinite(normalized) || param == nullptr)
    return;
  CAudioParam::CLock lock(param, nullptr);
  storeNormalized(normalized, lock, CAudioParamChangeContext());
}

bool CAudioExtParam::trySetNormalized(double normalized) {
  ORV_ASSERT_AUDIO_THREAD();
  if (!std::isfinite(normalized) || param == nullptr)
    return true;
  CAudioParam::CLock lock;
  if (!lock.tryAcquire(param))
    return false;
  CAudioParamChangeContext context;
  context.fromAudio = true;
  storeNormalized(normalized, lock, context);
  return true;
}

void CAudioExtParam::storeNormalized(double normalized, CAudioParam::CLock& lock,
                                     const CAudioParamChangeContext& context) {
  const double x = clampUnit(normalized);
  normalizedValue = x;
  const CAudioParamInfo* info = nullptr;
  const CAudioParamConverter* converter = nullptr;
  if (!getConverter(info, converter))
    return;
  writeValue(converter->toValue(*info, 0, x), lock, context);
}

double CAudioExtParam::getNormalized() {
  if (param == nullptr)
    return normalizedValue;
  CAudioParam::CLock lock(param, nullptr);
  return normalizedValue;
}

double CAudioExtParam::getDefaultNormalized() {
  return withConverter(0.5, [&](const CAudioParamInfo& info, const CAudioParamConverter& converter) {
    return converter.toNormalized(info, 0, publishedDefault());
  });
}

CString CAudioExtParam::getUnitLabel() {
  return withConverter(CString(), [](const CAudioParamInfo&, const CAudioParamConverter& converter) {
    return CString(converter.getLabel());
  });
}

CString CAudioExtParam::formatNormalized(double normalized) {
  if (std::isnan(normalized))
    return CString();
  return withConverter(CString(), [&](const CAudioParamInfo& info, const CAudioParamConverter& converter) {
    const double v = converter.toValue(info, 0, clampUnit(normalized));
    return converter.formatValue(info, 0, &param->getValues().items, CAudioParamConverter::kShort, v);
  });
}

CString CAudioExtParam::getValueText() {
  return withConverter(CString(), [&](const CAudioParamInfo& info, const CAudioParamConverter& converter) {
    const double v = converter.toValue(info, 0, normalizedValue);
    return converter.formatValue(info, 0, &param->getValues().items, CAudioParamConverter::kShort, v);
  });
}

double CAudioExtParam::parseNormalized(const CString& text) {
  return withConverter(0.5, [&](const CAudioParamInfo& info, const CAudioParamConverter& converter) {
    bool ok = false;
    double v = converter.parseText(info, 0, text, &ok);
    if (!ok)
      v = publishedDefault();
    return converter.toNormalized(info, 0, v);
  });
}

} // namespace orv
