#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/CTarget.h"
#include "UI/CDragInfo.h"
#include "UI/CUIParamUndoGroup.h"
#include "UI/CView.h"

namespace orv {

class CAttrMap;
class CAttrValue;
class CAudioInterfaceClient;
class CClassInfo;
class CControlSurfaceExtern;
class CError;
class CGlobalSettings;
class CUIParam;

// "ui:ui-param-controller": turns a value control's drags, wheel notches and
// double-clicks into normalised values of the elements of one interface
// parameter ("ui-param"), driving value slot 1 of two-slot elements and
// slot 0 otherwise. A drag is one undo entry and one host gesture, begun
// at its first change. Three drag modes: scale (0) moves the start values
// around an axis by 1 - d, shift (1) subtracts d, radial (2) takes values
// the control sets. d is the drag tracker's travel times drag precision x
// sensitivity / pixel ratio, so a point of travel moves the same at every
// scale. With multi-change the active audio groups ("active-audio-groups",
// entries ending in ";" and the group number from 1) move by the same
// difference. With "update-fps" above 0 drag values wait for the update
// timer. A follower (master given) whose master drives the same bridge
// edits under the master's entry. Main thread only; no drawing.
class CUIParamController : public CView {
public:
  enum { kScale = 0, kShift = 1, kRadial = 2 };

  CUIParamController() noexcept = default;
  ~CUIParamController() override;

  [[nodiscard]] CError* init() override;

  // count elements from first (-1 in either: all).
  void beginDrag(int32_t mode, int32_t first, int32_t count, CUIParamController* masterController,
                 bool useVerticalArgument, bool vertical);
  void dragTo(bool fine, bool invert, bool checkLimits);
  // Radial drags: every dragged element to value, unsnapped and unclamped.
  void setNormalizedValue(double value);
  // One notch: one undo entry of its own; nothing once a drag has changed a value.
  void wheelStep(int32_t first, int32_t count, bool fine, double delta);
  void resetToDefault(int32_t first, int32_t count);
  void scaleAroundAxis(int32_t first, int32_t count, double factor);
  // While an edit is started, another control's parameter joins its entry.
  void addLinkedParam(CUIParam* param);
  void endDrag();

  void setMultiChange(bool on) noexcept { multiChangeEnabled = on; }
  bool isMultiChange() const noexcept { return multiChangeEnabled; }
  int32_t getElementCount();
  double getElementValue(int32_t element);
  double getElementStoredValue(int32_t element);

  bool isDragging() const noexcept { return dragging; }
  bool isEditStarted() const noexcept { return editStarted; }
  int32_t getDragMode() const noexcept { return dragMode; }
  CDragInfo& getDragInfo() noexcept { return dragInfo; }
  CUIParam* getUIParam() noexcept;
  double getSensitivity() const noexcept { return sensitivity; }
  const CArray<int32_t>& getActiveGroups() const noexcept { return activeGroups; }
  CObject* getUpdateTimer() const noexcept { return updateTimer; }

  // --- class-table handlers
  [[nodiscard]] virtual CError* onUpdateFps(CAttrValue& value);
  [[nodiscard]] virtual CError* onAdvanceScale(CAttrMap& data);
  [[nodiscard]] virtual CError* onAdvanceShift(CAttrMap& data);
  [[nodiscard]] virtual CError* onFinishScale();
  [[nodiscard]] virtual CError* onFinishShift();
  [[nodiscard]] virtual CError* onScale(CAttrMap& data);
  [[nodiscard]] virtual CError* onStartScale(CAttrMap& data);
  [[nodiscard]] virtual CError* onStartShift(CAttrMap& data);
  [[nodiscard]] virtual CError* onUpdateTimer();

  [[nodiscard]] CError* setUpdateFps(int32_t fps);

  static CObject* create();
  static void registerEvents(CClassInfo* info);

private:
  void resolveTargets();
  double axisValue();
  // first, count with -1 resolved; false when there is nothing.
  void resolveRange(int32_t& first, int32_t& count);
  void collectActiveGroups();
  void ensureEditStarted();
  void setElementValue(int32_t element, double value);
  void flushPendingValues();
  bool isDiscreteParam();
  [[nodiscard]] CError* setReadoutHidden(bool hidden);

  double scaleAxis = 0.0;
  int32_t dragMode = kScale;
  CControlSurfaceExtern* controlSurface = nullptr;
  CMap<int32_t, double> pendingValues;
  CDragInfo dragInfo;
  CArray<double> startValues;
  int32_t firstElement = 0;
  CTarget<CUIParamController*> forcedMasterTarget;
  CTarget<CGlobalSettings*> settingsTarget;
  CTarget<CAudioInterfaceClient*> clientTarget;
  bool isAxisZero = false;
  bool editStarted = false;
  // A follower whose master edits the same bridge: this drag starts no edit.
  bool editLeftToMaster = false;
  bool dragging = false;
  bool isCursorManaged = false;
  bool multiChangeEnabled = false;
  bool isParamMinMaxEnabled = false;
  int32_t valueIndex = 0;
  bool useFirstElementReset = false;
  bool isVertical = false;
  CUIParamController* master = nullptr;
  CArray<int32_t> activeGroups;
  CUIParamUndoGroup undoGroup;
  CObject* scaleReadout = nullptr;
  double sensitivity = 1.0;
  CUIParam* uiParam = nullptr;
  CUIParam* uiParamCount = nullptr;
  CObject* updateTimer = nullptr;
};

} // namespace orv
