#include "UI/CURLOpener.h"

#include <cstring>
#include <string>
#include <vector>

#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CLog.h"
#include "Core/CString.h"
#include "Core/CUTF8String.h"
#include "Platform/CProcess.h"

namespace orv {
namespace {

constexpr const char* kLauncher = "xdg-open";

bool isControl(uint32_t c) noexcept { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

uint32_t lower(uint32_t c) noexcept { return c >= 'A' && c <= 'Z' ? c + 32 : c; }

// The text up to the first "://" equals scheme, ASCII case ignored.
bool hasScheme(const CString& url, const char* scheme) noexcept {
  const int32_t n = int32_t(std::strlen(scheme));
  if (url.length() < n + 3)
    return false;
  for (int32_t i = 0; i < n; ++i)
    if (lower(url[i]) != uint32_t(scheme[i]))
      return false;
  return url[n] == ':' && url[n + 1] == '/' && url[n + 2] == '/';
}

// The address for a log line: control characters as "?".
CString printable(const CString& url) {
  CString out;
  for (int32_t i = 0; i < url.length(); ++i) {
    if (isControl(url[i]))
      out.appendChar('?');
    else
      out.appendRange(url, i, 1);
  }
  return out;
}

void logLine(const char* text, const CString& url, const char* reason) {
  CString line(text);
  line += " \"";
  line += printable(url);
  line += "\": ";
  line += reason;
  log(line, true);
}

} // namespace

const char* CURLOpener::refusal(const CString& url) noexcept {
  for (int32_t i = 0; i < url.length(); ++i)
    if (isControl(url[i]))
      return "it holds a control character";
  if (url.length() > 0 && url[0] == '-')
    return "it begins with \"-\"";
  if (!hasScheme(url, "http") && !hasScheme(url, "https"))
    return "only http and https addresses are opened";
  return nullptr;
}

CString CURLOpener::escaped(const CString& url) {
  CString out;
  for (int32_t i = 0; i < url.length(); ++i) {
    if (url[i] == ' ')
      out += "%20";
    else
      out.appendRange(url, i, 1);
  }
  return out;
}

CError* CURLOpener::onOpen() {
  const CString url(getAttrString("url"));
  if (url.isEmpty())
    return nullptr;
  if (const char* reason = refusal(url)) {
    logLine("The web page is not opened:", url, reason);
    return nullptr;
  }
  const std::string launcher = plat::CProcess::findOnPath(kLauncher);
  if (launcher.empty()) {
    logLine("The web page is not opened:", url, "xdg-open is not on PATH");
    return nullptr;
  }
  const CUTF8String address(escaped(url));
  const int result = plat::CProcess::startDetached({launcher, std::string(address.data())});
  if (result != 0)
    logLine("The web page is not opened:", url, std::strerror(result));
  return nullptr;
}

CObject* CURLOpener::create() { return new CURLOpener(); }

void CURLOpener::registerEvents(CClassInfo* info) {
  CObject::registerEvents(info);
  ORV_BIND_EVENT(info, "open-url", CURLOpener, onOpen);
}

} // namespace orv
