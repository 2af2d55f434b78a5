#pragma once

#include <cstdint>

#include "Core/CCheckedObject.h"

namespace orv {

class CAudioParam;

// What the interface base asks of the plug-in instance that holds it: its
// channel counts and rate, the host's edit gestures and the import of
// channel labels. The instance implements it and hands itself to the base
// once the host has initialised it; the base knows nothing of the host.
class CAudioInterfaceDataProvider : public CCheckedObject {
public:
  CAudioInterfaceDataProvider() noexcept = default;
  virtual ~CAudioInterfaceDataProvider() = default;
  CAudioInterfaceDataProvider(const CAudioInterfaceDataProvider&) = delete;
  CAudioInterfaceDataProvider& operator=(const CAudioInterfaceDataProvider&) = delete;

  virtual int32_t getIntChannelCount() = 0;
  virtual int32_t getGroupCount() = 0;
  virtual int32_t getInChannelCount() = 0;
  virtual int32_t getOutChannelCount() = 0;
  virtual int32_t getSidechainChannelCount() = 0;
  virtual double getSampleRate() = 0;
  // A host edit gesture of one element of one group begins or ends; an
  // element that the host does not see starts none. Main thread.
  virtual void beginParamEdit(CAudioParam* param, int32_t group, int32_t element) = 0;
  virtual void endParamEdit(CAudioParam* param, int32_t group, int32_t element) = 0;
  virtual void importChannelLabels() = 0;
};

} // namespace orv
