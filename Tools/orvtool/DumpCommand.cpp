// orvtool dump IN
//
// Prints a compiled data set in its XML source form on the standard output.

#include <cstdio>
#include <string>

#include "CDataSetReader.h"
#include "Core/CError.h"
#include "ToolCommand.h"
#include "ToolSupport.h"

namespace orv::tool {

namespace {
constexpr const char* kWho = "orvtool dump";
}

int runDump(int argc, char** argv) {
  if (argc != 1) {
    printError(kWho, CString("usage: orvtool dump IN"));
    return kUsageStatus;
  }
  std::string bytes;
  if (CError* error = readWholeFile(fromUTF8(argv[0]), bytes))
    return failWith(kWho, error);
  std::string text;
  std::string message;
  CDataSetReader reader;
  if (!reader.print(bytes, text, message)) {
    printError(kWho, fromUTF8(std::string(argv[0]) + ": " + message));
    return kFailureStatus;
  }
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    printError(kWho, CString("unable to write the standard output"));
    return kFailureStatus;
  }
  return 0;
}

} // namespace orv::tool
