// orvtool dsc IN.xml OUT
//
// Compiles the XML source form of a data set into its binary form.

#include <string>

#include "CDataSetWriter.h"
#include "Core/CError.h"
#include "ToolCommand.h"
#include "ToolSupport.h"

namespace orv::tool {

namespace {
constexpr const char* kWho = "orvtool dsc";
}

int runDsc(int argc, char** argv) {
  if (argc != 2) {
    printError(kWho, CString("usage: orvtool dsc IN.xml OUT"));
    return kUsageStatus;
  }
  std::string source;
  if (CError* error = readWholeFile(fromUTF8(argv[0]), source))
    return failWith(kWho, error);
  std::string compiled;
  std::string message;
  CDataSetWriter writer;
  if (!writer.compile(source, argv[0], compiled, message)) {
    printError(kWho, fromUTF8(message));
    return kFailureStatus;
  }
  if (CError* error = writeFileReplacing(fromUTF8(argv[1]), compiled))
    return failWith(kWho, error);
  return 0;
}

} // namespace orv::tool
