#pragma once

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
class CAudioErrorBuffer : public CCheckedObject {
public:
  static constexpr int32_t kLines = 16;
  static constexpr int32_t kLineBytes = 256;

  // One line, cut to kLineBytes - 1 bytes (8-bit).
  ORV_REALTIME void post(const char* text, const CString& context = emptyString) noexcept;
  // Every line of the error, then releases it.
  ORV_REALTIME void post(CError* error) noexcept;
  // Logs and empties; main thread.
  void flush() noexcept;
  int32_t getCount() noexcept;
  int32_t getDropped() const noexcept { return dropped; }

private:
  // Appends text to line at *used; false when full.
  static void appendText(char* line, int32_t& used, const CString& text) noexcept;
  static void appendText(char* line, int32_t& used, const char* text) noexcept;
  ORV_REALTIME bool take(char*& line) noexcept;

  plat::CSpinLock lock;
  char lines[kLines][kLineBytes] = {};
  int32_t count = 0;
  int32_t dropped = 0;
};

} // namespace orv
