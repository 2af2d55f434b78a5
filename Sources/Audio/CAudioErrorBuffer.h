#pragma once

#include <atomic>
#include <cstdint>

#include "Core/CCheckedObject.h"
#include "Core/CString.h"
#include "Platform/CSpinLock.h"
#include "Platform/CThreadRole.h"

namespace orv {

class CError;

// Errors found on the audio thread (a sequencing cycle, a failed creation)
// wait here, in fixed memory, until the main thread logs them at its next
// turn. A full buffer drops further lines and counts them.
//
// A fault that many modules meet in the same block (a non-finite input
// reaching every line) is posted with postOnce: one line until the main
// thread has logged it. The last line is kept for such lines, so that a
// flood of others cannot hide them.
class CAudioErrorBuffer : public CCheckedObject {
public:
  static constexpr int32_t kLines = 16;
  static constexpr int32_t kLineBytes = 256;

  // One line, cut to kLineBytes - 1 bytes (8-bit).
  ORV_REALTIME void post(const char* text, const CString& context = emptyString) noexcept;
  // The same, unless a line that starts with text waits already.
  ORV_REALTIME void postOnce(const char* text, const CString& context = emptyString) noexcept;
  // Every line of the error, then releases it.
  ORV_REALTIME void post(CError* error) noexcept;
  // Logs and empties; main thread.
  void flush() noexcept;
  int32_t getCount() noexcept;
  // Lines wait for flush; lock-free, for the audio thread's "main-thread
  // work" question.
  bool hasLines() const noexcept { return waiting.load(std::memory_order_acquire); }
  int32_t getDropped() const noexcept { return dropped; }

private:
  // Appends text to line at *used; false when full.
  static void appendText(char* line, int32_t& used, const CString& text) noexcept;
  static void appendText(char* line, int32_t& used, const char* text) noexcept;
  // A free line; the last one only for lastLine.
  ORV_REALTIME bool take(char*& line, bool lastLine = false) noexcept;
  // Writes text and context into a taken line; under the lock.
  static void fill(char* line, const char* text, const CString& context) noexcept;
  static bool startsWith(const char* line, const char* text) noexcept;

  plat::CSpinLock lock;
  char lines[kLines][kLineBytes] = {};
  int32_t count = 0;
  int32_t dropped = 0;
  std::atomic<bool> waiting{false};
};

} // namespace orv
