#include "Audio/CAudioErrorBuffer.h"

#include "Core/CError.h"
#include "Core/CLog.h"
#include "Platform/CSpinLockGuard.h"

namespace orv {

void CAudioErrorBuffer::appendText(char* line, int32_t& used, const CString& text) noexcept {
  for (int32_t i = 0; i < text.length() && used < kLineBytes - 1; ++i)
    line[used++] = char(text.charAt(i) & 0xFF);
  line[used] = 0;
}

void CAudioErrorBuffer::appendText(char* line, int32_t& used, const char* text) noexcept {
  for (; *text != 0 && used < kLineBytes - 1; ++text)
    line[used++] = *text;
  line[used] = 0;
}

bool CAudioErrorBuffer::take(char*& line, bool lastLine) noexcept {
  if (count >= (lastLine ? kLines : kLines - 1)) {
    ++dropped;
    return false;
  }
  line = lines[count++];
  waiting.store(true, std::memory_order_release);
  return true;
}

void CAudioErrorBuffer::fill(char* line, const char* text, const CString& context) noexcept {
  int32_t used = 0;
  appendText(line, used, text);
  if (!context.isEmpty()) {
    appendText(line, used, " // ");
    appendText(line, used, context);
  }
}

bool CAudioErrorBuffer::startsWith(const char* line, const char* text) noexcept {
  for (int32_t i = 0; text[i] != 0 && i < kLineBytes - 1; ++i)
    if (line[i] != text[i])
      return false;
  return true;
}

void CAudioErrorBuffer::post(const char* text, const CString& context) noexcept {
  plat::CSpinLockGuard guard(lock);
  char* line = nullptr;
  if (take(line))
    fill(line, text, context);
}

void CAudioErrorBuffer::postOnce(const char* text, const CString& context) noexcept {
  plat::CSpinLockGuard guard(lock);
  for (int32_t i = 0; i < count; ++i)
    if (startsWith(lines[i], text))
      return;
  char* line = nullptr;
  if (take(line, true))
    fill(line, text, context);
}

void CAudioErrorBuffer::post(CError* error) noexcept {
  if (error == nullptr)
    return;
  {
    plat::CSpinLockGuard guard(lock);
    for (int32_t i = 0; i < error->lineCount(); ++i) {
      char* line = nullptr;
      if (!take(line))
        break;
      int32_t used = 0;
      appendText(line, used, error->line(i));
    }
  }
  // Released outside the lock: the error's blocks go back to the pool.
  CError::release(error);
}

int32_t CAudioErrorBuffer::getCount() noexcept {
  plat::CSpinLockGuard guard(lock);
  return count;
}

void CAudioErrorBuffer::flush() noexcept {
  char copy[kLines][kLineBytes];
  int32_t n = 0;
  {
    plat::CSpinLockGuard guard(lock);
    n = count;
    for (int32_t i = 0; i < n; ++i)
      for (int32_t j = 0; j < kLineBytes; ++j)
        copy[i][j] = lines[i][j];
    count = 0;
    waiting.store(false, std::memory_order_release);
  }
  for (int32_t i = 0; i < n; ++i)
    log(copy[i]);
}

} // namespace orv
