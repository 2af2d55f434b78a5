#pragma once

#include <cstdint>

#include "Core/CCheckedObject.h"
#include "Core/CString.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CStringArray.h"

namespace orv {

// An error trace: line 0 is the message for the user, every later line a
// source location ("Sources/Core/CObject( 7 )" or
// "Sources/Core/CObject( 7 ) // plugin.modMain") that raised the error or
// passed it on, innermost first. Operations that can fail return a CError*,
// null for success.
//
// Ownership: whoever holds the pointer owns it and must pass it on (usually
// through ORV_ERROR), consume it (log, takeText) or delete it with
// CError::release(error). Errors live in pool blocks; never use delete.
class CError : public CCheckedObject {
public:
  // Creates the error when error is null, then appends the formatted message
  // (when not empty) and a location line for file and line. file may be
  // __FILE__ (a trailing ".cpp", ".h" or ".hpp" is dropped) or any text such
  // as "Sources/Core/CApplication". A message "@orvstr_<id> text" loses its
  // identifier up to the first blank; "%1".."%5" take a1..a5.
  [[nodiscard]] static CError* add(CError* error, const char* file, int32_t line,
                                   const CString& context = emptyString, const CString& message = emptyString,
                                   const CString& a1 = emptyString, const CString& a2 = emptyString,
                                   const CString& a3 = emptyString, const CString& a4 = emptyString,
                                   const CString& a5 = emptyString) noexcept;

  // Destroys the error; null is ignored.
  static void release(CError* error) noexcept;

  // Clears out; when there is an error appends every line (allLines) or only
  // line 0, each followed by "\n", and releases the error. Returns whether
  // there was one.
  static bool takeText(CError* error, CString& out, bool allLines) noexcept;

  int32_t lineCount() const noexcept { return lines.count(); }
  const CString& line(int32_t i) const noexcept { return *lines[i]; }

  // Writes every line to the log (8-bit, cut to 1023 bytes). The error stays.
  void log() const noexcept;
  // Writes "\n" and then every line as UTF-8 plus "\n" to standard output.
  void print() const noexcept;
  // Every line followed by "\n".
  CString getText() const noexcept;

  CStringArray lines;

private:
  CError() noexcept = default;
  ~CError() = default;
  template <class T, class... Args>
  friend T* orvNew(Args&&... args);
  template <class T>
  friend void orvDelete(T* p) noexcept;
};

// Copies text, replacing "%1".."%9" by args[0..8] (nothing when count is
// smaller), "%%" by "%", and dropping '%' with any other character. A '%' at
// the end ends the text. Widens when a code above 255 is appended.
CString formatMessage(const CString& text, const CString* const* args, int32_t count) noexcept;
CString formatMessage(const CString& text, const CStringArray& args) noexcept;

// Logs every line of the error and releases it; null does nothing. The one
// way to drop an error that must not go unseen.
void logAndRelease(CError* error) noexcept;

} // namespace orv

// Raises or passes on an error with the caller's location. Given null it
// creates a new error, so pass up only an error that exists:
//   if (err) return ORV_ERROR(err);              // pass up
//   return ORV_ERROR(err, getFullName());        // pass up with a context
//   return ORV_ERROR(nullptr, context, "@orvstr_C_m_Id Text %1.", arg1);
#define ORV_ERROR(err, ...) ::orv::CError::add((err), __FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)
