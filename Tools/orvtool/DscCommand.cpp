// orvtool dsc IN.xml OUT
//
// Compiles the XML source form of a data set into its binary form.

#include <string>

#include "Core/CArguments.h"
#include "Core/CError.h"
#include "ToolCommand.h"
#include "ToolSupport.h"

namespace orv::tool {

namespace {
constexpr const char* kWho = "orvtool dsc";
}

int runDsc(int argc, char** argv) {
  CArguments arguments;
  arguments.headerText = "compiles a data-set source";
  arguments.description = "Writes OUT, the compiled form of the data-set source IN.xml.";
  arguments.addRequired("IN.xml", CArguments::kFileName, "<IN.xml>: the source.");
  arguments.addRequired("OUT", CArguments::kFileName, "<OUT>: the file to write.");
  if (const int status = checkCommandLine(arguments, kWho, argc, argv))
    return status;
  std::string source;
  std::string compiled;
  if (const int status = compileSourceFile(kWho, arguments.getText("IN.xml"), source, compiled))
    return status;
  if (CError* error = writeFileReplacing(arguments.getText("OUT"), compiled))
    return failWith(kWho, error);
  return 0;
}

} // namespace orv::tool
