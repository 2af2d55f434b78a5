#pragma once

#include "Core/CCheckedObject.h"

namespace orv {

class CError;
class CInputStream;

// What the editor's visualisation exchange implements to receive the
// visualisation messages of its audio-interface client: the instance starts
// or stops processing, its displays are cleared, and the "viz-data" and
// "export-slot-names" payloads (read from the message reader it is handed).
class CAudioInterfaceVizProcessor : public CCheckedObject {
public:
  CAudioInterfaceVizProcessor() noexcept = default;
  virtual ~CAudioInterfaceVizProcessor() = default;
  CAudioInterfaceVizProcessor(const CAudioInterfaceVizProcessor&) = delete;
  CAudioInterfaceVizProcessor& operator=(const CAudioInterfaceVizProcessor&) = delete;

  virtual void onStartViz() = 0;
  virtual void onStopViz() = 0;
  virtual void onClearClient() = 0;
  [[nodiscard]] virtual CError* onVizData(CInputStream& in) = 0;
  [[nodiscard]] virtual CError* onExportSlotNames(CInputStream& in) = 0;
};

} // namespace orv
