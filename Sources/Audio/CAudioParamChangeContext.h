#pragma once

namespace orv {

class CAudioParamChangeList;
class CAudioParamUndoCapture;

// How one parameter change is carried out: the undo record that captures it,
// a list that collects copies for the audio side in place of queueing each,
// and whether the audio copy is written at once on the calling thread.
struct CAudioParamChangeContext {
  CAudioParamUndoCapture* undo = nullptr;
  CAudioParamChangeList* deferred = nullptr;
  // Honoured only without a deferred list.
  bool immediate = false;
};

} // namespace orv
