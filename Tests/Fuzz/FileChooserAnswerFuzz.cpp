// A file chooser's answer over arbitrary bytes: whatever it prints, the
// paths taken are absolute and non-empty, one per line at most, and none
// at all for a cancel or an overflow. Input: byte 0 gives the exit status
// (bit 0), multiple selection (bit 1) and an overflow (bit 2); the rest is
// the output.

#include <cstdint>
#include <string>

#include "Core/CStringArray.h"
#include "FuzzSupport.h"
#include "UI/CFileDialogChooser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0)
    return 0;
  const int exitCode = data[0] & 1;
  const bool multiple = (data[0] & 2) != 0;
  const bool overflowed = (data[0] & 4) != 0;
  const std::string output(reinterpret_cast<const char*>(data + 1), size - 1);
  orv::CStringArray paths;
  orv::CFileDialogChooser::parseAnswer(exitCode, output, overflowed, multiple, paths);
  if (exitCode != 0 || overflowed)
    orv::fuzz::check(paths.count() == 0, "a cancel gave paths");
  if (!multiple)
    orv::fuzz::check(paths.count() <= 1, "several paths without multiple selection");
  size_t lines = 1;
  for (const char c : output)
    lines += c == '\n' ? 1 : 0;
  orv::fuzz::check(size_t(paths.count()) <= lines, "more paths than lines");
  for (int32_t i = 0; i < paths.count(); ++i)
    orv::fuzz::check(paths[i]->length() > 0 && paths[i]->charAt(0) == '/', "a path that is not absolute");
  return 0;
}
