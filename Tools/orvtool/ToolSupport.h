#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "Core/CString.h"

namespace orv {
class CArguments;
class CError;
} // namespace orv

namespace orv::tool {

constexpr int kFailureStatus = 1; // bad input or a failed step
constexpr int kUsageStatus = 2;   // bad command line

// Text given as UTF-8 (arguments, file names), as a string.
CString fromUTF8(const char* text);
CString fromUTF8(const std::string& text);
// The string as UTF-8.
std::string toUTF8(const CString& text);

// Writes "who: message" as one line to the standard error.
void printError(const char* who, const CString& message);
// Writes the error's message line as one line, releases it and returns
// kFailureStatus.
int failWith(const char* who, CError* error);
// The same as "who: path: message".
int failWithFile(const char* who, const CString& path, CError* error);

// Checks a subcommand's command line (the argc texts after its name) against
// the table in arguments, whose usage names the program who. Returns 0 when
// it holds. Otherwise returns kUsageStatus after printing either the usage
// (help to the standard output, any other usage to the standard error) or a
// one-line error. "--name VALUE" is read as "--name=VALUE" for an option
// that takes a value.
int checkCommandLine(CArguments& arguments, const char* who, int argc, const char* const* argv);

// A block id: four ASCII characters (no blank) in stream order, or "0x" and
// one to eight hex digits (a text starting with "0x" is always a number).
// False for anything else.
bool parseBlockId(const CString& text, uint32_t& id);

// The whole content of a file ("*": the standard input).
[[nodiscard]] CError* readWholeFile(const CString& path, std::string& out);
// The data-set source at path read into source and compiled into out: 0,
// or kFailureStatus after printing the reason as who.
int compileSourceFile(const char* who, const CString& path, std::string& source, std::string& out);
// Replaces the file by bytes: written to a temporary file beside it, forced
// to disk, then renamed over it, so a failure leaves the old file as it was.
// "*" writes to the standard output.
[[nodiscard]] CError* writeFileReplacing(const CString& path, const std::string& bytes);
[[nodiscard]] CError* writeFileReplacing(const CString& path, const void* bytes, size_t count);

} // namespace orv::tool
