// orvtool qraz IN OUT [--block ID]
// orvtool unqraz IN OUT [--block]
//
// Compresses a file into a raw version-3 QRAZ stream (or, with --block, a
// QRAZ block of the given id), and back. A raw stream holds no size: its
// last literal block ends it, so unqraz finds the size by decoding.

#include <cstdint>
#include <string>

#include "Core/CArguments.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/CMemoryReader.h"
#include "Core/CWriteSeqBuffer.h"
#include "Core/QrazCodec.h"
#include "Core/QrazCompressor.h"
#include "ToolCommand.h"
#include "ToolSupport.h"

namespace orv::tool {

namespace {

constexpr const char* kQrazWho = "orvtool qraz";
constexpr const char* kUnqrazWho = "orvtool unqraz";
constexpr uint32_t kMaxRawSize = uint32_t(CInputStream::kMaxQrazRawSize);
constexpr uint32_t kFirstGuess = 1 << 16;

const uint8_t* bytesOf(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Decodes a whole raw stream into out: into a buffer that doubles while the
// stream holds more, up to kMaxRawSize. Returns the size or a decoder code.
int decodeRawStream(const std::string& stream, std::string& out) {
  out.clear();
  if (stream.empty())
    return 0;
  const auto decode = (uint8_t(stream[0]) >> 4) == 2 ? &qrazDecompressV2 : &qrazDecompress;
  const uint64_t guess = uint64_t(stream.size()) * 8;
  uint32_t capacity = guess < kFirstGuess ? kFirstGuess : guess > kMaxRawSize ? kMaxRawSize
                                                                              : uint32_t(guess);
  for (;;) {
    out.resize(capacity);
    uint32_t progress = 0;
    const int result = decode(bytesOf(stream), reinterpret_cast<uint8_t*>(out.data()),
                              int(stream.size()), capacity, &progress);
    if (result >= 0 || result == kQrazIncomplete) {
      // Ending before the buffer is full is the stream's own end.
      out.resize(result >= 0 ? size_t(result) : size_t(progress));
      return int(out.size());
    }
    if (result != kQrazOverrun || capacity == kMaxRawSize)
      return result;
    capacity = capacity > kMaxRawSize / 2 ? kMaxRawSize : capacity * 2;
  }
}

const char* decoderProblem(int code) {
  switch (code) {
  case kQrazTruncated:
    return "the stream is cut short";
  case kQrazOverrun:
    return "the stream decodes to more than 268435456 bytes";
  case kQrazBadMatch:
    return "a match reaches outside the data";
  case kQrazBadVersion:
    return "not a QRAZ stream of version 2 or 3";
  default:
    return "the stream is damaged";
  }
}

} // namespace

int runQraz(int argc, char** argv) {
  CArguments arguments;
  arguments.headerText = "compresses a file as QRAZ";
  arguments.description = "Writes OUT as a raw version-3 QRAZ stream of the bytes of IN (just the "
                          "stream: no id and no size; an empty IN gives an empty OUT), or with "
                          "--block as a QRAZ block. IN holds at most 268435456 bytes. \"*\" names "
                          "the standard input or output.";
  arguments.addRequired("IN", CArguments::kFileName, "<IN>: the file to compress.");
  arguments.addRequired("OUT", CArguments::kFileName, "<OUT>: the file to write.");
  arguments.addOption('b', "block", CArguments::kText, "",
                      "-b, --block ID: writes a QRAZ block of the id ID (four ASCII characters "
                      "in stream order, or 0x and up to eight hex digits; the image sets use "
                      "0x0): id, raw size, compressed size, head checksum, stream.");
  if (const int status = checkCommandLine(arguments, kQrazWho, argc, argv))
    return status;
  const bool block = arguments.isGiven("block");
  uint32_t id = 0;
  if (block && !parseBlockId(arguments.getText("block"), id)) {
    printError(kQrazWho, CString("'", arguments.getText("block")) +
                             "' is not a block id (four ASCII characters, or 0x and hex digits)");
    return kUsageStatus;
  }

  const CString& inPath = arguments.getText("IN");
  std::string bytes;
  if (CError* err = readWholeFile(inPath, bytes))
    return failWith(kQrazWho, err);
  if (bytes.size() > kMaxRawSize) {
    printError(kQrazWho, inPath + ": " + CString::fromInt64(int64_t(bytes.size())) +
                             " bytes, more than the 268435456 a QRAZ stream may hold");
    return kFailureStatus;
  }
  const CString& outPath = arguments.getText("OUT");
  if (block) {
    CByteArray content;
    content.assign(bytes.data(), int32_t(bytes.size()));
    CWriteSeqBuffer buffer;
    if (CError* err = buffer.writeCompressedDataQRAZ(content, id))
      return failWith(kQrazWho, err);
    CByteArray out;
    buffer.getData(out);
    if (CError* err = writeFileReplacing(outPath, out.data(), size_t(out.length())))
      return failWith(kQrazWho, err);
    return 0;
  }
  std::string stream(size_t(qrazCompressBound(int64_t(bytes.size()))), '\0');
  const int length = qrazCompress(bytesOf(bytes), int(bytes.size()),
                                  reinterpret_cast<uint8_t*>(stream.data()), int(stream.size()));
  if (length < 0) {
    printError(kQrazWho, inPath + ": compression failed (code " + CString::fromInt(length) + ")");
    return kFailureStatus;
  }
  stream.resize(size_t(length));
  if (CError* err = writeFileReplacing(outPath, stream))
    return failWith(kQrazWho, err);
  return 0;
}

int runUnqraz(int argc, char** argv) {
  CArguments arguments;
  arguments.headerText = "decompresses QRAZ";
  arguments.description = "Writes OUT with the bytes of the raw QRAZ stream in IN (version 3, or "
                          "2). The stream holds no size: decoding to its end gives it, up to "
                          "268435456 bytes. With --block IN holds one QRAZ block instead, of any "
                          "id, and nothing after it. \"*\" names the standard input or output.";
  arguments.addRequired("IN", CArguments::kFileName, "<IN>: the stream or block file.");
  arguments.addRequired("OUT", CArguments::kFileName, "<OUT>: the file to write.");
  arguments.addOption('b', "block", CArguments::kBool, "false",
                      "-b, --block: IN is a QRAZ block (its id is read from it), not a raw "
                      "stream.");
  if (const int status = checkCommandLine(arguments, kUnqrazWho, argc, argv))
    return status;

  const CString& inPath = arguments.getText("IN");
  std::string bytes;
  if (CError* err = readWholeFile(inPath, bytes))
    return failWith(kUnqrazWho, err);
  const CString& outPath = arguments.getText("OUT");
  if (arguments.getBool("block")) {
    uint32_t id = 0;
    CMemoryReader head(bytes.data(), int32_t(bytes.size()));
    if (CError* err = head.read(&id, 4))
      return failWithFile(kUnqrazWho, inPath, err);
    CMemoryReader reader(bytes.data(), int32_t(bytes.size()));
    CByteArray content;
    if (CError* err = reader.readCompressedDataQRAZ(content, id))
      return failWithFile(kUnqrazWho, inPath, err);
    int64_t position = 0;
    if (CError* err = reader.getPosition(&position))
      return failWithFile(kUnqrazWho, inPath, err);
    if (uint64_t(position) != bytes.size()) {
      printError(kUnqrazWho, inPath + ": " +
                                 CString::fromInt64(int64_t(bytes.size()) - position) +
                                 " bytes after the block");
      return kFailureStatus;
    }
    if (CError* err = writeFileReplacing(outPath, content.data(), size_t(content.length())))
      return failWith(kUnqrazWho, err);
    return 0;
  }
  std::string content;
  const int result = decodeRawStream(bytes, content);
  if (result < 0) {
    printError(kUnqrazWho, inPath + ": " + decoderProblem(result));
    return kFailureStatus;
  }
  if (CError* err = writeFileReplacing(outPath, content))
    return failWith(kUnqrazWho, err);
  return 0;
}

} // namespace orv::tool
