#pragma once

#include <cstddef>
#include <string>

namespace orv::plat {

// The clipboard's text. A backend reaches the desktop's clipboard (the X11
// CLIPBOARD selection through the editor's connection); without one the
// clipboard is a text inside the process, as in tests and tools. Main thread.
class CClipboard {
public:
  enum class Encoding { kUTF8, kLatin1 };

  class IBackend {
  public:
    virtual ~IBackend() = default;
    // The clipboard's text and how it is encoded; false when the clipboard
    // holds no text or cannot be read.
    virtual bool readText(std::string& bytes, Encoding& encoding) = 0;
    // Replaces the contents by UTF-8 text; false when the clipboard cannot
    // be taken.
    virtual bool writeText(const char* utf8, size_t size) = 0;
  };

  // The backend is not owned; null returns to the in-process clipboard.
  static void setBackend(IBackend* backend) noexcept;
  // The installed backend, else the X clipboard while the display's
  // connection is open (CClipboardXcb), else the in-process one.
  static IBackend& backend() noexcept;
  // Empties the in-process clipboard (tests).
  static void clearHeadless() noexcept;
};

} // namespace orv::plat
