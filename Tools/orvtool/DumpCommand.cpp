// orvtool dump IN
//
// Prints a compiled data set in its XML source form on the standard output;
// an image set (".is") or a font (".fnt") as its field list.

#include <cstdio>
#include <string>

#include "CDataSetReader.h"
#include "Core/CByteArray.h"
#include "ImageSetText.h"
#include "Other/CFont.h"
#include "Other/CImageSet.h"
#include "Core/CArguments.h"
#include "Core/CError.h"
#include "ToolCommand.h"
#include "ToolSupport.h"

namespace orv::tool {

namespace {
constexpr const char* kWho = "orvtool dump";

bool endsWith(const std::string& text, const char* tail) {
  const std::string t(tail);
  return text.size() >= t.size() && text.compare(text.size() - t.size(), t.size(), t) == 0;
}

// The field list of an image set or a font; false with message on bad bytes.
bool printImageData(const std::string& path, const std::string& bytes, std::string& text,
                    std::string& message) {
  CByteArray data;
  data.assign(bytes.data(), int32_t(bytes.size()));
  CError* err = nullptr;
  if (endsWith(path, ".fnt")) {
    CFont font;
    if (!(err = font.loadMemory(data)))
      text = fontText(font);
  } else {
    CImageSet set;
    if (!(err = set.loadMemory(data)))
      text = imageSetText(set);
  }
  if (err == nullptr)
    return true;
  message = toUTF8(err->line(0));
  CError::release(err); // its message is printed
  return false;
}
} // namespace

int runDump(int argc, char** argv) {
  CArguments arguments;
  arguments.headerText = "prints a compiled data set as its source, an image set or font as its fields";
  arguments.description = "Prints the compiled data set IN in its XML source form on the standard output; "
                          "an image set (.is) or a font (.fnt) as the list of its fields.";
  arguments.addRequired("IN", CArguments::kFileName, "<IN>: the compiled data set.");
  if (const int status = checkCommandLine(arguments, kWho, argc, argv))
    return status;
  const CString& inPath = arguments.getText("IN");
  std::string bytes;
  if (CError* error = readWholeFile(inPath, bytes))
    return failWith(kWho, error);
  std::string text;
  std::string message;
  const std::string path = toUTF8(inPath);
  const bool image = endsWith(path, ".is") || endsWith(path, ".fnt");
  CDataSetReader reader;
  if (image ? !printImageData(path, bytes, text, message) : !reader.print(bytes, text, message)) {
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
