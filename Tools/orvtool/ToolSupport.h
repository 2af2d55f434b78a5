#pragma once

#include <string>

#include "Core/CString.h"

namespace orv {
class CError;
}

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

// The whole content of a file.
CError* readWholeFile(const CString& path, std::string& out);
// Replaces the file by bytes: written to a temporary file beside it, forced
// to disk, then renamed over it, so a failure leaves the old file as it was.
// "*" writes to the standard output.
CError* writeFileReplacing(const CString& path, const std::string& bytes);

} // namespace orv::tool
