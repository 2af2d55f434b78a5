// orvtool embed MANIFEST OUT.cpp [--symbol NAME] [--depfile FILE] [--build DIR]
//
// Generates the embedded resource table from a manifest: one row per
// manifest row, in manifest order, then the end row. Each item becomes a
// string literal holding its little-endian uint32 byte count and its bytes,
// written as octal escapes where needed, so that even items of a few MB
// compile quickly.

#include <cstdint>
#include <string>

#include "CResourceManifest.h"
#include "Core/CArguments.h"
#include "Core/CError.h"
#include "ToolCommand.h"
#include "ToolSupport.h"

namespace orv::tool {

namespace {

constexpr const char* kWho = "orvtool embed";
constexpr size_t kLiteralLineLength = 100;

// Appends bytes as the text of a string literal: printable ASCII as it is,
// everything else (and '"', '\\', '?') as a three-digit octal escape, which
// can never run into the next character.
void appendEscaped(std::string& line, const unsigned char* bytes, size_t count) {
  static const char kDigits[] = "01234567";
  for (size_t i = 0; i < count; ++i) {
    const unsigned char c = bytes[i];
    if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\' && c != '?') {
      line += char(c);
    } else {
      line += '\\';
      line += kDigits[c >> 6];
      line += kDigits[(c >> 3) & 7];
      line += kDigits[c & 7];
    }
  }
}

// The literal lines of one blob: the count, then the bytes in lines of about
// kLiteralLineLength characters.
void appendBlob(std::string& out, const std::string& bytes) {
  const uint32_t n = uint32_t(bytes.size());
  const unsigned char count[4] = {uint8_t(n), uint8_t(n >> 8), uint8_t(n >> 16), uint8_t(n >> 24)};
  std::string line;
  appendEscaped(line, count, 4);
  out += "    \"" + line + "\"";
  const unsigned char* data = reinterpret_cast<const unsigned char*>(bytes.data());
  line.clear();
  for (size_t i = 0; i < bytes.size(); ++i) {
    appendEscaped(line, data + i, 1);
    if (line.size() >= kLiteralLineLength) {
      out += "\n    \"" + line + "\"";
      line.clear();
    }
  }
  if (!line.empty())
    out += "\n    \"" + line + "\"";
}

std::string quoted(const std::string& text) {
  std::string line;
  appendEscaped(line, reinterpret_cast<const unsigned char*>(text.data()), text.size());
  return "\"" + line + "\"";
}

// A path for a Makefile-style dependency file.
std::string depfilePath(const std::string& path) {
  std::string out;
  for (char c : path) {
    if (c == ' ' || c == '#' || c == '\\')
      out += '\\';
    if (c == '$')
      out += '$';
    out += c;
  }
  return out;
}

std::string folderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return {};
  return slash == 0 ? "/" : path.substr(0, slash);
}

} // namespace

int runEmbed(int argc, char** argv) {
  CArguments arguments;
  arguments.headerText = "generates the embedded resource table";
  arguments.description =
      "Writes OUT.cpp with the resource table: for each row of MANIFEST (a resource name and "
      "a file, relative to the manifest's folder, separated by blanks; fields with blanks in "
      "double quotes; \"#\" starts a comment line) the file's bytes under that name, in "
      "manifest order, then the end row. A file path that begins with \"${BUILD}/\" is "
      "relative to the build folder given with --build.";
  arguments.addRequired("MANIFEST", CArguments::kFileName, "<MANIFEST>: the manifest file.");
  arguments.addRequired("OUT.cpp", CArguments::kFileName, "<OUT.cpp>: the source file to write.");
  arguments.addOption('s', "symbol", CArguments::kCIdent, "EmbeddedResourceTable",
                      "-s, --symbol NAME: the C++ name of the table (EmbeddedResourceTable).");
  arguments.addOption('d', "depfile", CArguments::kOptionalFileName, "",
                      "-d, --depfile FILE: also writes FILE, a Makefile-style list of the files "
                      "OUT.cpp is made from.");
  arguments.addOption('b', "build", CArguments::kFolder, "",
                      "-b, --build DIR: the folder that \"${BUILD}\" names in file paths.");
  if (const int status = checkCommandLine(arguments, kWho, argc, argv))
    return status;
  const std::string buildFolder = toUTF8(arguments.getText("build"));
  const std::string manifestPath = toUTF8(arguments.getText("MANIFEST"));
  const std::string outPath = toUTF8(arguments.getText("OUT.cpp"));
  const std::string symbol = toUTF8(arguments.getText("symbol"));
  const CString& depfile = arguments.getText("depfile");

  std::string text;
  if (CError* err = readWholeFile(fromUTF8(manifestPath), text))
    return failWith(kWho, err);
  CResourceManifest manifest;
  std::string problem;
  if (!manifest.parse(text, folderOf(manifestPath), problem, buildFolder)) {
    printError(kWho, fromUTF8(manifestPath + ":" + problem));
    return kFailureStatus;
  }

  std::string items;
  std::string rows;
  int index = 0;
  for (const CResourceManifest::CRow& row : manifest.rows()) {
    std::string bytes;
    if (CError* err = readWholeFile(fromUTF8(row.path), bytes)) {
      const CString where = fromUTF8(manifestPath + ":" + std::to_string(row.line) + ": ");
      CString message = err->line(0);
      CError::release(err); // its message is printed below
      printError(kWho, where + message);
      return kFailureStatus;
    }
    const std::string id = "kItem" + std::to_string(index++);
    items += "alignas(16) const char " + id + "[] =\n";
    appendBlob(items, bytes);
    items += ";\n\n";
    rows += "    {" + id + ", " + quoted(row.name) + "},\n";
  }

  std::string out = "// Generated by orvtool embed; do not edit.\n\n"
                    "#include \"Core/EmbeddedResourceRow.h\"\n\n";
  if (!items.empty())
    out += "namespace {\n\n" + items + "} // namespace\n\n";
  out += "namespace orv {\n\n";
  out += "extern const EmbeddedResourceRow " + symbol + "[];\n";
  out += "constinit const EmbeddedResourceRow " + symbol + "[] = {\n";
  out += rows;
  out += "    {nullptr, \"\"},\n};\n\n} // namespace orv\n";

  if (CError* err = writeFileReplacing(fromUTF8(outPath), out))
    return failWith(kWho, err);
  if (!depfile.isEmpty()) {
    std::string deps = depfilePath(outPath) + ":";
    deps += ' ';
    deps += depfilePath(manifestPath);
    for (const CResourceManifest::CRow& row : manifest.rows()) {
      deps += " \\\n  ";
      deps += depfilePath(row.path);
    }
    deps += "\n";
    if (CError* err = writeFileReplacing(depfile, deps))
      return failWith(kWho, err);
  }
  return 0;
}

} // namespace orv::tool
