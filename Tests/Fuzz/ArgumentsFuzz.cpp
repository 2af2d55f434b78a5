// A tool's command line from arbitrary bytes: the arguments (split at zero
// bytes, at most 64) checked against a table of every value type, as
// positional arguments and as options with short and long names. After a
// check that passes, every value holds what its type promises.

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Core/CArguments.h"
#include "Core/CError.h"
#include "Core/CString.h"
#include "FuzzSupport.h"

using namespace orv;

namespace {

using orv::fuzz::check;

struct CTypeRow {
  const char* name;
  uint32_t type;
  const char* fallback;
};

constexpr CTypeRow kTypes[] = {
    {"text", CArguments::kText, ""},          {"file", CArguments::kFileName, "default.txt"},
    {"optional", CArguments::kOptionalFileName, ""}, {"folder", CArguments::kFolder, ""},
    {"ident", CArguments::kCIdent, "id"},     {"flag", CArguments::kBool, "no"},
    {"count", CArguments::kInt, "0"},         {"ratio", CArguments::kReal, "0"},
};

void discard(const char*, int32_t, void*) {}

// The value of name after a passed check is what its type allows.
void checkValue(const CArguments& a, const CString& name, uint32_t type) {
  const CString& text = a.getText(name);
  switch (type) {
  case CArguments::kFileName:
  case CArguments::kOptionalFileName:
  case CArguments::kFolder:
    for (int32_t i = 0; i < text.length(); ++i)
      check(text.charAt(i) >= 32 && text.charAt(i) != '\\', "a file name keeps a control character or '\\'");
    if (type == CArguments::kFileName)
      check(!text.isEmpty(), "an empty file name passed");
    if (type != CArguments::kFolder && !text.isEmpty())
      check(text.charAt(text.length() - 1) != '/', "a file name ends with '/'");
    if (type == CArguments::kFolder && !text.isEmpty())
      check(text.charAt(text.length() - 1) == '/', "a folder lacks its '/'");
    break;
  case CArguments::kCIdent:
    check(!text.isEmpty(), "an empty identifier passed");
    break;
  case CArguments::kReal: {
    const double x = a.getReal(name);
    check(x - x == 0.0, "a real is not finite");
    break;
  }
  default:
    break;
  }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 4096)
    return 0;
  std::vector<std::string> texts;
  const char* at = reinterpret_cast<const char*>(data);
  const char* end = at + size;
  while (at < end && texts.size() < 64) {
    const char* zero = static_cast<const char*>(std::memchr(at, 0, size_t(end - at)));
    const char* stop = zero != nullptr ? zero : end;
    texts.emplace_back(at, stop);
    at = stop + 1;
  }
  std::vector<const char*> argv;
  for (const std::string& t : texts)
    argv.push_back(t.c_str());

  CArguments a;
  a.setWriter(&discard, nullptr);
  a.setProgramName("fuzz");
  a.headerText = "the fuzz target's table";
  // Two positional arguments, then an option of each type (short names from
  // 'a', past the help's 'h').
  check(a.addRequired("in", CArguments::kFileName, "<in>: a file."), "a positional argument was refused");
  check(a.addRequired("name", CArguments::kCIdent, "<name>: an identifier."), "a positional argument was refused");
  char shortName = 'a';
  for (const CTypeRow& row : kTypes) {
    if (shortName == 'h')
      ++shortName;
    check(a.addOption(shortName++, row.name, row.type, row.fallback, "an option."), "an option was refused");
  }
  a.excludeLongForm("count");
  a.setArguments(int32_t(argv.size()), argv.data());
  if (CError* err = a.check()) {
    CError::release(err);
    return 0;
  }
  check(!a.helpRequested(), "help was asked for and the check passed");
  check(a.isGiven("in") && a.isGiven("name"), "a positional argument is missing after a passed check");
  checkValue(a, "in", CArguments::kFileName);
  checkValue(a, "name", CArguments::kCIdent);
  for (const CTypeRow& row : kTypes)
    if (a.isGiven(row.name))
      checkValue(a, row.name, row.type);
  check(!a.getUsageText(true).isEmpty(), "no usage text");
  return 0;
}
