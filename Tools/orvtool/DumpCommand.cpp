// orvtool dump IN
//
// Prints a compiled data set in its XML source form on the standard output.

#include <cstdio>
#include <string>

#include "CDataSetReader.h"
#include "Core/CArguments.h"
#include "Core/CError.h"
#include "ToolCommand.h"
#include "ToolSupport.h"

namespace orv::tool {

namespace {
constexpr const char* kWho = "orvtool dump";
}

int runDump(int argc, char** argv) {
  CArguments arguments;
  arguments.headerText = "prints a compiled data set as its source";
  arguments.description = "Prints the compiled data set IN in its XML source form on the standard output.";
  arguments.addRequired("IN", CArguments::kFileName, "<IN>: the compiled data set.");
  if (const int status = checkCommandLine(arguments, kWho, argc, argv))
    return status;
  const CString& inPath = arguments.getText("IN");
  std::string bytes;
  if (CError* error = readWholeFile(inPath, bytes))
    return failWith(kWho, error);
  std::string text;
  std::string message;
  CDataSetReader reader;
  if (!reader.print(bytes, text, message)) {
    printError(kWho, fromUTF8(toUTF8(inPath) + ": " + message));
    return kFailureStatus;
  }
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    printError(kWho, CString("unable to write the standard output"));
    return kFailureStatus;
  }
  return 0;
}

} // namespace orv::tool
