#pragma once

#include <cstddef>
#include <cstdint>

#include "Core/COrvMemAllocator.h"
#include "Core/CPosStream.h"
#include "Core/CString.h"

namespace orv {

class CError;

// An open POSIX file descriptor with the file's name: position and size, an
// advisory whole-file lock between processes (lockf), truncation, the
// hand-over of the descriptor to another file object, and closing. No
// buffering: every operation is one system call, except that reads and
// writes go on over short counts and interrupted calls.
class CFileBase : public virtual CPosStream {
public:
  CFileBase() noexcept = default;
  // Closes the file; a failure is logged.
  ~CFileBase() override;
  CFileBase(const CFileBase&) = delete;
  CFileBase& operator=(const CFileBase&) = delete;

  [[nodiscard]] CError* getPosition(int64_t* position) noexcept override;
  // An absolute offset; it may lie beyond the end.
  [[nodiscard]] CError* setPosition(int64_t position) noexcept override;
  // The length; the position stays.
  [[nodiscard]] CError* getSize(int64_t* size) noexcept override;

  // Takes the whole-file lock. timeoutMs 0: one attempt; negative: until it
  // is taken; positive: until then, failing with a time-out error. Between
  // attempts sleeps sleepMs, or yields when sleepMs <= 0. *locked tells
  // whether the lock was taken.
  [[nodiscard]] CError* lock(bool* locked, int32_t timeoutMs, int32_t sleepMs) noexcept;
  // One attempt; another process holding the lock is no error. The position
  // is the same afterwards.
  [[nodiscard]] CError* tryLock(bool* locked) noexcept;
  // Cuts the file at the current position; needs a writable descriptor.
  [[nodiscard]] CError* truncate() noexcept;
  // Takes over giver's descriptor, name and lock and moves to position 0;
  // giver is left closed. An open file held here is closed first.
  [[nodiscard]] CError* inherit(CFileBase& giver) noexcept;
  // Releases the lock, closes the descriptor and empties the name. The
  // standard streams are let go without closing them.
  [[nodiscard]] CError* close() noexcept;

  int32_t descriptor() const noexcept { return mDescriptor; }
  bool isOpen() const noexcept { return mDescriptor >= 0; }
  const CString& name() const noexcept { return mName; }
  bool isWritable() const noexcept { return mIsWritable; }
  bool isLocked() const noexcept { return mIsLocked; }

  // Whether the names "*" and "*e" mean the standard streams (tools turn
  // this on); otherwise they are plain file names. Off by default.
  static void setStandardStreamNames(bool enabled) noexcept;
  static bool standardStreamNames() noexcept;

  // errno as the "(error N)" number of the messages. Take it before anything
  // else can change errno.
  static CString errnoText() noexcept;
  // open(2) of path (mode 0644 for a new file), again while interrupted: the
  // descriptor, or -1 with errno set.
  static int openRetrying(const char* path, int flags) noexcept;

  // File objects on the heap live in pool blocks.
  static void* operator new(std::size_t n) { return COrvMemAllocator::allocate(n); }
  static void operator delete(void* p) noexcept {
    if (p)
      COrvMemAllocator::free(p);
  }

protected:
  // Takes name with every "\" turned into "/", and the flags for a new open.
  void prepareOpen(const CString& fileName, bool writable) noexcept;
  // Uses descriptor 0, 1 or 2 under the given name; close() leaves it open.
  void useStandardStream(int32_t fd, const char* streamName) noexcept;

  int32_t mDescriptor = -1;
  CString mName;
  bool mIsWritable = false;
  bool mIsLocked = false;
  bool mIsStandardStream = false;
};

} // namespace orv
