#pragma once

#include <cstdint>

#include "Core/CArray.h"
#include "Core/CMap.h"
#include "Core/CString.h"
#include "Core/CStringArray.h"

namespace orv {

class CAudioInterfaceClient;
class CUIParam;

// Gathers the edits of several interface parameters into one undo entry:
// their bridges join the group's undo id, and submit closes the entry with a
// caption built from the parameters that changed and their groups, or
// removes it when nothing changed. One entry is kept open after every
// submit. Main thread only.
class CUIParamUndoGroup {
public:
  CUIParamUndoGroup() noexcept = default;
  ~CUIParamUndoGroup() = default;
  CUIParamUndoGroup(const CUIParamUndoGroup&) = delete;
  CUIParamUndoGroup& operator=(const CUIParamUndoGroup&) = delete;

  // Keeps the client (not owned) and opens the first entry.
  void attachClient(CAudioInterfaceClient* client);
  // Ignored without an informed bridge or when listed already.
  void addParam(CUIParam* param);
  // Closes the entry, lets every bridge go and opens the next entry.
  void submit(const CString& caption);
  // "remove-undo-data" when nothing changed, else "submit-undo-data".
  void submitOrRemove(const CString& caption);
  CString buildCaption(const CString& caption) const;
  // submit with an empty caption; the next entry has flag 1.
  void submitAndReopen();
  // Removes the entry, lets every bridge go and opens the next.
  void discard();
  // Lets every bridge go; the entry stays open.
  void release();
  // Opens a new entry without closing the old one.
  void reopen(int32_t flag);

  int32_t getUndoId() const noexcept { return undoId; }
  int32_t getParamCount() const noexcept { return params.count(); }

private:
  void submitThenOpen(const CString& caption, int32_t flag);
  void leaveAll();
  void collectChanges();

  CArray<CUIParam*> params;
  CAudioInterfaceClient* client = nullptr;
  // group name -> visual names of the parameters changed in it
  CMap<CString, CStringArray> changes;
  bool allSingleGroup = true;
  int32_t undoId = -1;
};

} // namespace orv
