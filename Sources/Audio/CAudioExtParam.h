#pragma once

#include <cstdint>

#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Core/CClassInfo.h"
#include "Core/CObject.h"
#include "Core/CString.h"
#include "Core/CUpdateListener.h"

namespace orv {

class CAudioExtParamHostBridge;
class CAudioParamCollector;
class CAudioParamConverter;
class CAudioParamInfo;

// Tag "audio:ext-param": publishes one element of one group of a parameter
// to the host as a normalised value with a short name ("ext-name"). The
// parameter ("param-name") is found or created in the collector
// ("param-collector"). Changes that did not come from the host through this
// entry are reported through the host bridge once the collector's outermost
// batch ends. Conversions use the first converter of the parameter's
// information; an entry whose parameter has no information stores what the
// host sets and answers with neutral values.
//
// Every operation but init, deinit, update and refreshNormalized holds the
// parameter lock. Everything runs on the main thread except trySetNormalized,
// the audio thread's entry, which takes the lock by try-lock only.
class CAudioExtParam : public CObject, public CUpdateListener {
public:
  // Longest "ext-name", in characters.
  static constexpr int32_t kMaxExtNameLength = 7;

  CAudioExtParam() noexcept;
  ~CAudioExtParam() override;

  static CObject* create() { return new CAudioExtParam(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  // Reads the attributes, binds the parameter, listens to its changes and
  // computes the normalised value.
  [[nodiscard]] CError* init() override;
  // Stops listening, then the base deinit.
  void deinit() override;
  // A change of the bound parameter, under the writer's lock: refreshes the
  // normalised value when the change touches the published element and did
  // not come from this entry (a whole-storage change always refreshes).
  void update(const CUpdateRecord* record) override;

  // A host value: clamped to [0, 1], stored and written to the parameter.
  // Values that are not finite are ignored. Main thread only: it waits for
  // the parameter lock and may allocate.
  void setNormalized(double normalized);
  // The audio thread's setNormalized (host automation): false, and nothing
  // changed, when another thread holds the parameter lock (the caller keeps
  // the value and retries). The filters run at once; the listeners hear of
  // the change at the collector's deliverPending. Allocates nothing while
  // the group already holds the element.
  ORV_REALTIME bool trySetNormalized(double normalized);
  // The normalised default of the published element; 0.5 without information.
  double getDefaultNormalized();
  // The converter's label; empty without information.
  CString getUnitLabel();
  // The short display text of a normalised value; empty without information.
  CString formatNormalized(double normalized);
  // The normalised value of a text (the default where the text is
  // unreadable); 0.5 without information.
  double parseNormalized(const CString& text);
  // The short display text of the stored normalised value.
  CString getValueText();
  // Recomputes the normalised value from the parameter and, once a host
  // bridge is set, queues its report. The caller holds the parameter lock.
  void refreshNormalized(CAudioParam::CLock& lock);

  // The stored normalised value, read under the parameter lock.
  double getNormalized();
  const CString& getExtName() const noexcept { return extName; }
  int32_t getGroup() const noexcept { return group; }
  int32_t getElementIndex() const noexcept { return elementIndex; }
  CAudioParam* getParam() const noexcept { return param; }
  CAudioParamCollector* getCollector() const noexcept { return collector; }
  int32_t getHostIndex() const noexcept { return hostIndex; }
  CAudioExtParamHostBridge* getHostBridge() const noexcept { return hostBridge; }
  // Set once by the shell after the instance's objects are built.
  void setHostIndex(int32_t index) noexcept { hostIndex = index; }
  void setHostBridge(CAudioExtParamHostBridge* bridge) noexcept { hostBridge = bridge; }

private:
  // The information and its first converter when both exist; under the lock.
  bool getConverter(const CAudioParamInfo*& info, const CAudioParamConverter*& converter) const noexcept;
  // use(info, converter) under the parameter lock, or fallback when the
  // entry has no parameter, information or converter.
  template <class R, class F>
  R withConverter(R fallback, F&& use) {
    if (param == nullptr)
      return fallback;
    CAudioParam::CLock lock(param, nullptr);
    const CAudioParamInfo* info = nullptr;
    const CAudioParamConverter* converter = nullptr;
    if (!getConverter(info, converter))
      return fallback;
    return use(*info, *converter);
  }
  // Clamps, stores and writes a host value; under the lock.
  ORV_REALTIME void storeNormalized(double normalized, CAudioParam::CLock& lock,
                                    const CAudioParamChangeContext& context);
  // The published element's present value and its default; under the lock.
  double currentValue() const noexcept;
  double defaultValue(int32_t element) const noexcept;
  // The host's default of the published element: the parameter's default
  // of its own group where that group holds it (one line's default may
  // differ from the other's), else defaultValue.
  double publishedDefault() const noexcept;
  // Writes value v as the published element through the parameter's write
  // path, filling a shorter group with defaults.
  ORV_REALTIME void writeValue(double v, CAudioParam::CLock& lock, const CAudioParamChangeContext& context);
  void unbind() noexcept;

  int32_t group;
  int32_t elementIndex;
  CString extName;
  CAudioParamCollector* collector;
  CAudioParam* param;
  int32_t hostIndex;
  CAudioExtParamHostBridge* hostBridge;
  double normalizedValue;
};

} // namespace orv
