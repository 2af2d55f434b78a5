#include <cstdio>
#include <cstring>

#include "Core/CFileBase.h"
#include "ToolCommand.h"
#include "ToolSupport.h"

namespace {

using orv::tool::ToolCommand;

const ToolCommand kCommands[] = {
    {"embed", "orvtool embed MANIFEST OUT.cpp [--symbol NAME] [--depfile FILE]",
     &orv::tool::runEmbed},
    {"zblock", "orvtool zblock ID IN OUT", &orv::tool::runZblock},
    {"unzblock", "orvtool unzblock IN OUT", &orv::tool::runUnzblock},
    {"qraz", "orvtool qraz IN OUT [--block ID]", &orv::tool::runQraz},
    {"unqraz", "orvtool unqraz IN OUT [--block]", &orv::tool::runUnqraz},
    {"dsc", "orvtool dsc IN.xml OUT", &orv::tool::runDsc},
    {"dump", "orvtool dump IN (a data set, or an .is or .fnt file)", &orv::tool::runDump},
    {"bank", "orvtool bank IN.xml OUT [--palette-of NAME]", &orv::tool::runBank},
    {"is", "orvtool is DIR OUT [--no-trim] (DIR: set.txt and PNGs, or a stored .is to re-pack)",
     &orv::tool::runIs},
    {"layerbytes", "orvtool layerbytes IN.is...", &orv::tool::runLayerBytes},
    {"fnt", "orvtool fnt FONT SIZE OUT", &orv::tool::runFnt},
    {"render", "orvtool render IN.xml OUT.png [--scale F] [--sectors N] [--clock S] [--event VIEW NAME [F=V]...]", &orv::tool::runRender},
    {"sheet", "orvtool sheet IN.is OUT.png --font FONT.fnt [--scale F] [--tint SLOT=RRGGBB]... [--cells FILE]",
     &orv::tool::runSheet},
};

void printUsage(std::FILE* to) {
  std::fputs("usage:\n", to);
  for (const ToolCommand& command : kCommands)
    std::fprintf(to, "  %s\n", command.usage);
}

} // namespace

int main(int argc, char** argv) {
  // Tools read and write the standard streams through "*" and "*e".
  orv::CFileBase::setStandardStreamNames(true);
  if (argc < 2) {
    orv::tool::printError("orvtool", "missing subcommand (try 'orvtool --help')");
    return orv::tool::kUsageStatus;
  }
  if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0) {
    printUsage(stdout);
    return 0;
  }
  for (const ToolCommand& command : kCommands)
    if (std::strcmp(argv[1], command.name) == 0)
      return command.run(argc - 2, argv + 2);
  orv::tool::printError("orvtool", orv::CString("unknown subcommand '") + argv[1] + "'");
  return orv::tool::kUsageStatus;
}
