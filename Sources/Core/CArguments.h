#pragma once

#include <cstdint>

#include "Core/CCheckedObject.h"
#include "Core/CMap.h"
#include "Core/CPtrArray.h"
#include "Core/CString.h"
#include "Core/CStringArray.h"

namespace orv {

class CError;

// The command line of a stand-alone tool: positional (required) arguments in
// a fixed order and named options ("-o out.txt", "-oout.txt", "--output=out.txt",
// "-v" / "--verbose" for bools), checked against a table and converted to
// their types, plus a usage text wrapped at 80 columns.
//
//   CArguments arguments;
//   arguments.headerText = "data-set compiler";
//   arguments.addRequired("in", CArguments::kFileName, "<in>: the source file.");
//   arguments.addOption('o', "output", CArguments::kFileName, "out.bin", "-o, --output: ...");
//   arguments.setArguments(argc - 1, argv + 1);
//   if (CError* err = arguments.check()) {
//     // An error without message: usage or help has been printed already.
//   }
//   arguments.getText("in"); arguments.getText("output");
//
// The option "-h" / "--help" is always there: it prints the detailed usage and
// makes check fail quietly (helpRequested() tells the caller).
class CArguments : public CCheckedObject {
public:
  // Value types; any other type is taken as text without a check.
  enum : uint32_t {
    kText = 0,
    kFileName = 1,         // not empty, no trailing '/'
    kOptionalFileName = 2, // may be empty
    kFolder = 3,           // '/' appended when missing
    kCIdent = 4,
    kBool = 5,
    kInt = 6,
    kReal = 7,
  };

  // A converted value: the member its type says.
  union CValue {
    uint8_t boolValue;
    int32_t intValue;
    double realValue;
  };

  struct CRequiredArg {
    int32_t index = 0;        // place among the positional arguments
    CString* name = nullptr;  // owned; "<name>" in the usage line
    uint32_t type = kText;
    CString help;
    int32_t position = -1;    // command-line position where it was found
    CValue value{};

    CRequiredArg() noexcept = default;
    CRequiredArg(const CRequiredArg&) = delete;
    CRequiredArg& operator=(const CRequiredArg&) = delete;
    ~CRequiredArg();
  };

  struct COptionalArg {
    uint32_t type = kText;
    CString help;
    CString valueText;                 // the default until given, then the given text
    const CString* givenAs = nullptr;  // name it was given under (its main name until then)
    int32_t position = -1;             // -1 until given
    CValue value{};
    const CString* shortKey = nullptr; // its short name's key in optionNames, or null
  };

  // Writes count bytes of UTF-8 usage text.
  using Writer = void (*)(const char* utf8, int32_t count, void* context);

  // The table holds the help option.
  CArguments() noexcept;
  ~CArguments() = default;
  CArguments(const CArguments&) = delete;
  CArguments& operator=(const CArguments&) = delete;

  // Replaces args by count UTF-8 texts (the arguments after the program name).
  void setArguments(int32_t count, const char* const* values);

  // Appends a positional argument. False (and nothing added) for an empty
  // name or a name already used by another positional argument.
  bool addRequired(const CString& name, uint32_t type, const CString& help);
  // Adds an option under a one-character short name (0 for none) and a long
  // name (empty for none); defaultText is converted when it is not given.
  // False (and nothing added) without any name, or for a name already taken.
  bool addOption(char shortName, const CString& longName, uint32_t type,
                 const CString& defaultText, const CString& help);
  // The long form ("--name") no longer accepts name.
  void excludeLongForm(const CString& name);

  // Checks args against the table and converts every value; null on success.
  // Runs once per command line: options leave args as they are found.
  // An error with an empty message line means the usage has been printed
  // and the caller should stop without a message of its own.
  [[nodiscard]] CError* check();
  // Checks and converts one value in place (file names and folders are
  // normalised in text) into value, which is cleared first.
  [[nodiscard]] CError* parseArgValue(CValue& value, CString& text, uint32_t type, const CString& name,
                                      int32_t position) const;

  // Writes the usage text (with the argument help when detailed).
  void printUsage(bool detailed) const;
  CString getUsageText(bool detailed) const;

  // Whether check stopped at "-h" or "--help".
  bool helpRequested() const noexcept { return mHelpRequested; }
  // Whether an error from check asks for no further message.
  static bool isQuietError(const CError* error) noexcept;

  // Values after a successful check, looked up by option name (short or long)
  // or by positional argument name; an unknown name gives empty, false or 0.
  const CString& getText(const CString& name) const noexcept;
  bool getBool(const CString& name) const noexcept;
  int32_t getInt(const CString& name) const noexcept;
  double getReal(const CString& name) const noexcept;
  // Whether the option was on the command line (positional arguments: found).
  bool isGiven(const CString& name) const noexcept;

  // The name shown in the usage; empty (the default) takes the file name of
  // the running program.
  void setProgramName(const CString& name) { mProgramName = name; }
  // Sends the usage text to writer instead of the standard output (null
  // restores the standard output).
  void setWriter(Writer writer, void* context) noexcept;

  CStringArray args;
  CString description;
  CString headerText;
  CMap<CString, bool> longOnlyExcluded;
  CPtrArray<CRequiredArg> required;
  CPtrArray<COptionalArg> optional;
  CMap<CString, COptionalArg*> optionNames;

private:
  const CRequiredArg* findRequired(const CString& name) const noexcept;
  const COptionalArg* findOption(const CString& name) const noexcept;
  CString programName() const;
  void write(const CString& text) const;

  CString mProgramName;
  Writer mWriter = nullptr;
  void* mWriterContext = nullptr;
  bool mHelpRequested = false;
};

} // namespace orv
