#pragma once

namespace orv {

class CAudioParamChangeList;
class CAudioParamUndoCapture;

// How one parameter change is carried out: the undo record that captures it,
// a list that collects copies for the audio side in place of queueing each,
// whether the audio copy is written at once on the calling thread, and
// whether the change is made on the audio thread.
struct CAudioParamChangeContext {
  CAudioParamUndoCapture* undo = nullptr;
  CAudioParamChangeList* deferred = nullptr;
  // Honoured only without a deferred list.
  bool immediate = false;
  // A write on the audio thread (under a lock from CLock::tryAcquire): the
  // audio copy is written at once, the filters run, and the listeners and
  // the enumerating registry are told at the main thread's next turn
  // (CAudioParamCollector::deliverPending), with the values current then.
  // Nothing is recorded for undo.
  bool fromAudio = false;
};

} // namespace orv
