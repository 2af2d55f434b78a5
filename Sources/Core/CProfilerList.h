#pragma once

#include <cstdint>

#include "Core/CMap.h"
#include "Core/CString.h"

namespace orv {

class CError;
class CFileReader;

// A development aid: gives every name a fixed number and keeps the table in
// a text file of "number;name" lines, so that the numbering stays the same
// across runs and across processes sharing the file. The file is locked from
// open() to save(). Without a path there is no list: open and save fail.
class CProfilerList {
public:
  // The environment variable naming the list file.
  static constexpr const char* kPathVariable = "ORV_PROFILER_LIST";

  // The list named by ORV_PROFILER_LIST; none when it is unset or empty.
  CProfilerList() noexcept;
  explicit CProfilerList(const CString& path) noexcept;
  // Deleting the file object closes it and releases a lock still held.
  ~CProfilerList();
  CProfilerList(const CProfilerList&) = delete;
  CProfilerList& operator=(const CProfilerList&) = delete;

  // Empties the table, opens and locks the file (created when missing) and
  // reads it. timeoutMs 0: one attempt; negative: waits, reads and lets the
  // file go at once; positive: waits up to then. Otherwise the lock is held
  // until save().
  [[nodiscard]] CError* open(int32_t timeoutMs) noexcept;
  // Writes the table back in ascending order of numbers, replacing the
  // content, and releases the lock. Without a preceding open() the file is
  // written by name, unlocked.
  [[nodiscard]] CError* save() noexcept;
  // The name's number; a new name gets the next number.
  int32_t getId(const CString& name) noexcept;

  const CString& path() const noexcept { return listPath; }
  int32_t count() const noexcept { return namesById.count(); }
  int32_t largestId() const noexcept { return maxId; }
  bool holdsFile() const noexcept { return file != nullptr; }

private:
  [[nodiscard]] CError* checkPath() const noexcept;
  void enter(const CString& name, int32_t id) noexcept;
  // The smallest number from 0 up that no entry has.
  int32_t freeId() const noexcept;
  [[nodiscard]] CError* closeFile() noexcept;

  int32_t maxId = -1;
  CFileReader* file = nullptr;
  CMap<int32_t, const CString*> namesById;
  CMap<CString, int32_t> idsByName;
  CString listPath;
};

} // namespace orv
