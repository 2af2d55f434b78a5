#pragma once

namespace orv::tool {

// One subcommand: "orvtool NAME ARGS...". run gets the arguments after NAME
// and returns the exit status.
struct ToolCommand {
  const char* name;
  const char* usage;
  int (*run)(int argc, char** argv);
};

int runEmbed(int argc, char** argv);
int runZblock(int argc, char** argv);
int runUnzblock(int argc, char** argv);
int runQraz(int argc, char** argv);
int runUnqraz(int argc, char** argv);
int runDsc(int argc, char** argv);
int runDump(int argc, char** argv);
int runBank(int argc, char** argv);
int runIs(int argc, char** argv);
int runFnt(int argc, char** argv);
int runRender(int argc, char** argv);
int runSheet(int argc, char** argv);
int runLayerBytes(int argc, char** argv);

} // namespace orv::tool
