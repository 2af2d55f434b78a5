// orvtool zblock ID IN OUT [--string]
// orvtool unzblock IN OUT
//
// Wraps the bytes of a file in a zlib block of the given id, and takes them
// out again (the id is read from the block).

#include <cstdint>
#include <string>

#include "Core/CArguments.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CMemoryReader.h"
#include "Core/CWriteSeqBuffer.h"
#include "ToolCommand.h"
#include "ToolSupport.h"

namespace orv::tool {

namespace {

constexpr const char* kZblockWho = "orvtool zblock";
constexpr const char* kUnzblockWho = "orvtool unzblock";
constexpr const char* kIdHelp =
    "<ID>: the block id, four ASCII characters such as aprs (stored in that order), or 0x and "
    "up to eight hex digits for the id as a number.";

} // namespace

int runZblock(int argc, char** argv) {
  CArguments arguments;
  arguments.headerText = "wraps a file in a zlib block";
  arguments.description = "Writes OUT as one zlib block of the id ID (compressed at level 5) "
                          "holding the bytes of IN. \"*\" names the standard input or output.";
  arguments.addRequired("ID", CArguments::kText, kIdHelp);
  arguments.addRequired("IN", CArguments::kFileName, "<IN>: the file to wrap.");
  arguments.addRequired("OUT", CArguments::kFileName, "<OUT>: the block file to write.");
  arguments.addOption('s', "string", CArguments::kBool, "false",
                      "-s, --string: wrap the text of IN as a stream string (int32 byte count and "
                      "the UTF-8 bytes), without one line end at its end.");
  if (const int status = checkCommandLine(arguments, kZblockWho, argc, argv))
    return status;
  uint32_t id = 0;
  if (!parseBlockId(arguments.getText("ID"), id)) {
    printError(kZblockWho, CString("'", arguments.getText("ID")) +
                               "' is not a block id (four ASCII characters, or 0x and hex digits)");
    return kUsageStatus;
  }

  std::string bytes;
  if (CError* err = readWholeFile(arguments.getText("IN"), bytes))
    return failWith(kZblockWho, err);
  if (arguments.getBool("string")) {
    if (!bytes.empty() && bytes.back() == '\n') {
      bytes.pop_back();
      if (!bytes.empty() && bytes.back() == '\r')
        bytes.pop_back();
    }
    if (bytes.size() > size_t(CInputStream::kMaxStringBytes)) {
      printError(kZblockWho, CString("the text of '", arguments.getText("IN")) +
                                 "' is longer than a stream string may be");
      return kFailureStatus;
    }
    const uint32_t n = uint32_t(bytes.size());
    const char count[4] = {char(n), char(n >> 8), char(n >> 16), char(n >> 24)};
    bytes.insert(0, count, 4);
  }
  CByteArray content;
  content.assign(bytes.data(), int32_t(bytes.size()));
  CWriteSeqBuffer block;
  if (CError* err = block.writeCompressedData(content, id))
    return failWith(kZblockWho, err);
  CByteArray out;
  block.getData(out);
  if (CError* err = writeFileReplacing(arguments.getText("OUT"), out.data(), size_t(out.length())))
    return failWith(kZblockWho, err);
  return 0;
}

int runUnzblock(int argc, char** argv) {
  CArguments arguments;
  arguments.headerText = "takes the bytes out of a zlib block";
  arguments.description = "Writes OUT with the bytes held by the zlib block in IN, whatever its "
                          "id. \"*\" names the standard input or output.";
  arguments.addRequired("IN", CArguments::kFileName, "<IN>: the block file.");
  arguments.addRequired("OUT", CArguments::kFileName, "<OUT>: the file to write.");
  if (const int status = checkCommandLine(arguments, kUnzblockWho, argc, argv))
    return status;

  const CString& inPath = arguments.getText("IN");
  std::string bytes;
  if (CError* err = readWholeFile(inPath, bytes))
    return failWith(kUnzblockWho, err);
  uint32_t id = 0;
  CMemoryReader head(bytes.data(), int32_t(bytes.size()));
  if (CError* err = head.read(&id, 4))
    return failWithFile(kUnzblockWho, inPath, err);
  CMemoryReader reader(bytes.data(), int32_t(bytes.size()));
  CByteArray content;
  if (CError* err = reader.readCompressedData(content, id))
    return failWithFile(kUnzblockWho, inPath, err);
  if (CError* err = writeFileReplacing(arguments.getText("OUT"), content.data(),
                                       size_t(content.length())))
    return failWith(kUnzblockWho, err);
  return 0;
}

} // namespace orv::tool
