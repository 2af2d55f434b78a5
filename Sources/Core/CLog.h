#pragma once

#include <cstdint>

#include "Core/CString.h"

// The log file the library is built with; empty: no log file.
#ifndef ORV_LOG_FILE_PATH
#define ORV_LOG_FILE_PATH ""
#endif

namespace orv {

// The process log. Every text goes to the installed console (orv::console)
// and, while a log file path is set, is appended to that file under one
// recursive mutex. After clear() the next file write truncates the file.
// Failures to open or write the file are not reported.
class CLog {
public:
  static constexpr int32_t kMaxPathBytes = 4096;

  static void write(const char* text, bool newline) noexcept;
  static void clear() noexcept;

  // Sets the log file (null or empty: none). A path of kMaxPathBytes or more
  // is refused: false, nothing changes. A truncation still pending from
  // clear() is dropped; the new file is appended to.
  static bool setFilePath(const char* path) noexcept;
  static CString filePath() noexcept;
  static bool hasFilePath() noexcept;

  // The log mutex (recursive), for writers that keep several lines together.
  static void lock() noexcept;
  static void unlock() noexcept;
};

// Logs 8-bit text; null logs an empty text.
void log(const char* text, bool newline = true) noexcept;
// Logs the low 8 bits of every character.
void log(const CString& text, bool newline = true) noexcept;
// Clears the console; the next write to the log file truncates it.
void logClear() noexcept;
// The log file path, empty when there is none.
CString logFilePath() noexcept;

} // namespace orv
