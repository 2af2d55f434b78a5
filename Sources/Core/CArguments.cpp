#include "Core/CArguments.h"

#include <dlfcn.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>

#include "Core/CError.h"
#include "Core/CUTF8String.h"

namespace orv {

namespace {

constexpr int32_t kLineWidth = 80;

constexpr const char* kInvalidArgument =
    "@orvstr_CArguments_check_InvalidArgument Invalid argument \"%1\" specified at command line "
    "position %2.";
constexpr const char* kInvalidArgumentName =
    "@orvstr_CArguments_check_InvalidArgumentName Invalid argument name in \"%1\" specified at "
    "command line position %2.";
constexpr const char* kNoArgumentValue =
    "@orvstr_CArguments_check_NoArgumentValue No argument value specified in \"%1\" at command "
    "line position %2.";
constexpr const char* kUnexpectedArgValue =
    "@orvstr_CArguments_check_UnexpectedArgValue Unexpected argument value specified in \"%1\" at "
    "command line position %2.";
constexpr const char* kRedefinedArgValue =
    "@orvstr_CArguments_check_RedefinedArgValue Redefining argument \"%1\"'s value at command line "
    "position %2 is not allowed.";
constexpr const char* kTooManyArguments =
    "@orvstr_CArguments_check_TooManyArguments Too many arguments specified in the command line at "
    "position %1.";
constexpr const char* kNotEnoughArguments =
    "@orvstr_CArguments_check_NotEnoughArguments Not enough required arguments specified in the "
    "command line.";
constexpr const char* kInvalidFileChar =
    "@orvstr_CArguments_parseArgValue_InvalidFileChar Argument \"%1\" specified at the command "
    "line position %2 contains unallowed characters.";
constexpr const char* kEmptyFileName =
    "@orvstr_CArguments_parseArgValue_EmptyFileName File name argument \"%1\" specified at the "
    "command line position %2 cannot be empty.";
constexpr const char* kSlashFileName =
    "@orvstr_CArguments_parseArgValue_SlashFileName File name argument \"%1\" specified at the "
    "command line position %2 cannot end with a slash.";
constexpr const char* kEmptyCIdent =
    "@orvstr_CArguments_parseArgValue_EmptyCIdent Argument \"%1\" specified at the command line "
    "position %2 contains an empty C identifier.";
constexpr const char* kCIdentNonAlpha =
    "@orvstr_CArguments_parseArgValue_CIdentNonAlpha C identifier \"%1\" specified in the \"%2\" "
    "argument at the command line position %3 cannot begin with a non-alpha character.";
constexpr const char* kInvalidCIdentChar =
    "@orvstr_CArguments_parseArgValue_InvalidCIdentChar C identifier \"%1\" specified in the "
    "\"%2\" argument at the command line position %3 contains unallowed character(s).";
constexpr const char* kInvalidBool =
    "@orvstr_CArguments_parseArgValue_InvalidBool Invalid argument \"%1\"'s boolean value \"%2\" "
    "specified at the command line position %3.";
constexpr const char* kInvalidInt =
    "@orvstr_CArguments_parseArgValue_InvalidInt Invalid argument \"%1\"'s integer value \"%2\" "
    "specified at the command line position %3.";
constexpr const char* kInvalidDouble =
    "@orvstr_CArguments_parseArgValue_InvalidDouble Invalid argument \"%1\"'s floating point value "
    "\"%2\" specified at the command line position %3.";

constexpr const char* kHelpHint = "Please specify --help or -h to get the command line information.";

bool isBlank(uint32_t c) noexcept { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }
bool isLetter(uint32_t c) noexcept { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(uint32_t c) noexcept { return c >= '0' && c <= '9'; }

uint32_t lastChar(const CString& text) noexcept {
  return text.isEmpty() ? 0 : text.charAt(text.length() - 1);
}

// Whether an integer text that toInt accepted names a value inside the
// 32-bit range (toInt itself wraps).
bool fitsInt32(const CString& text) noexcept {
  int32_t i = 0;
  const int32_t n = text.length();
  const bool negative = n > 0 && text.charAt(0) == '-';
  if (negative)
    i = 1;
  uint32_t radix = 10;
  if (i + 1 < n && text.charAt(i) == '0' && (text.charAt(i + 1) == 'x' || text.charAt(i + 1) == 'X')) {
    radix = 16;
    i += 2;
  } else if (i < n && (text.charAt(i) == '#' || text.charAt(i) == '$')) {
    radix = 16;
    i += 1;
  }
  const uint64_t limit = negative ? 0x80000000u : 0x7FFFFFFFu;
  uint64_t value = 0;
  for (; i < n; ++i) {
    const uint32_t c = text.charAt(i);
    const uint32_t digit = isDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10;
    value = value * radix + digit;
    if (value > limit)
      return false;
  }
  return true;
}

// Builds text paragraph by paragraph, word-wrapped so that no line reaches
// column 80 unless a single word is longer than that.
class CWrappedText {
public:
  // Words separated by blanks; continuation lines of an indented paragraph
  // start with two blanks. Ends with a line feed.
  void paragraph(const CString& text, bool indented) {
    int32_t column = 0;
    bool lineStart = true;
    bool afterPeriod = false;
    const int32_t n = text.length();
    int32_t i = 0;
    while (i < n) {
      while (i < n && isBlank(text.charAt(i)))
        ++i;
      if (i >= n)
        break;
      const int32_t start = i;
      while (i < n && !isBlank(text.charAt(i)))
        ++i;
      const int32_t length = i - start;
      int32_t gap = lineStart ? 0 : (afterPeriod ? 2 : 1);
      if (!lineStart && column + gap + length >= kLineWidth) {
        mText.appendChar('\n');
        column = 0;
        if (indented) {
          mText.append("  ");
          column = 2;
        }
        gap = 0;
      }
      for (int32_t k = 0; k < gap; ++k)
        mText.appendChar(' ');
      mText.appendRange(text, start, length);
      column += gap + length;
      lineStart = false;
      afterPeriod = text.charAt(i - 1) == '.';
    }
    mText.appendChar('\n');
  }
  void emptyLine() { mText.appendChar('\n'); }
  const CString& text() const noexcept { return mText; }

private:
  CString mText;
};

void writeToStandardOutput(const char* utf8, int32_t count, void*) {
  std::fwrite(utf8, 1, size_t(count), stdout);
  std::fflush(stdout);
}

// The path of the running program (also where this code is in a shared
// library); the module holding this code when there is none.
CString modulePath() {
  char buffer[4096];
  const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  CString path;
  if (n > 0) {
    buffer[n] = 0;
    path.setUTF8(buffer);
    return path;
  }
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&modulePath), &info) != 0 && info.dli_fname && info.dli_fname[0] != 0)
    path.setUTF8(info.dli_fname);
  return path;
}

} // namespace

CArguments::CRequiredArg::~CRequiredArg() { orvDelete(name); }

CArguments::CArguments() noexcept {
  addOption('h', "help", kBool, "false", "-h, --help: prints this information.");
}

void CArguments::setArguments(int32_t count, const char* const* values) {
  args.clear();
  for (int32_t i = 0; i < count; ++i) {
    CString text;
    text.setUTF8(values[i]);
    args.add(text);
  }
}

bool CArguments::addRequired(const CString& name, uint32_t type, const CString& help) {
  if (name.isEmpty() || findRequired(name))
    return false;
  CRequiredArg* arg = required.addNew();
  arg->index = required.count() - 1;
  arg->name = orvNew<CString>(name);
  arg->type = type;
  arg->help = help;
  return true;
}

bool CArguments::addOption(char shortName, const CString& longName, uint32_t type,
                           const CString& defaultText, const CString& help) {
  CString shortText;
  if (shortName != 0) {
    if (shortName <= ' ' || shortName == '-' || shortName == '=' || uint8_t(shortName) >= 127)
      return false;
    shortText.appendChar(shortName);
    if (optionNames.find(shortText))
      return false;
  } else if (longName.isEmpty()) {
    return false;
  }
  if (!longName.isEmpty()) {
    if (longName.charAt(0) == '-' || longName == shortText || optionNames.find(longName))
      return false;
    for (int32_t i = 0; i < longName.length(); ++i)
      if (longName.charAt(i) == '=' || longName.charAt(i) <= ' ')
        return false;
  }
  COptionalArg* option = optional.addNew();
  option->type = type;
  option->help = help;
  option->valueText = defaultText;
  if (!shortText.isEmpty()) {
    auto* node = optionNames.findOrInsert(shortText);
    node->value = option;
    option->shortKey = &node->key;
    option->givenAs = &node->key;
  }
  if (!longName.isEmpty()) {
    auto* node = optionNames.findOrInsert(longName);
    node->value = option;
    option->givenAs = &node->key;
  }
  return true;
}

void CArguments::excludeLongForm(const CString& name) { longOnlyExcluded[name] = true; }

CError* CArguments::check() {
  mHelpRequested = false;
  if (!required.isEmpty() && args.isEmpty()) {
    CWrappedText hint;
    hint.paragraph(kHelpHint, false);
    write(getUsageText(false) + hint.text());
    return ORV_ERROR(nullptr);
  }

  int32_t position = 1;
  int32_t filled = 0;
  int32_t i = 0;
  while (i < args.count()) {
    const CString arg = args[i]->trim();
    const CString where = CString::fromInt(position);
    if (arg == "-")
      return ORV_ERROR(nullptr, emptyString, kInvalidArgument, arg, where);

    if (arg.length() < 2 || arg.charAt(0) != '-') {
      if (filled >= required.count())
        return ORV_ERROR(nullptr, emptyString, kTooManyArguments, where);
      required[filled++]->position = position;
      *args[i] = arg;
      ++i;
      ++position;
      continue;
    }

    COptionalArg* option = nullptr;
    const CString* givenAs = nullptr;
    CString valueText;
    int32_t consumed = 1;
    if (arg.charAt(1) == '-') {
      CStringArray parts;
      arg.mid(2).split(parts, '=', false, true);
      const CString name = parts.isEmpty() ? CString() : parts[0]->trim();
      auto* node = optionNames.find(name);
      if (!node || node->value->shortKey == &node->key || longOnlyExcluded.find(name))
        return ORV_ERROR(nullptr, emptyString, kInvalidArgumentName, arg, where);
      option = node->value;
      givenAs = &node->key;
      if (parts.count() > 2 || (parts.count() < 2 && option->type != kBool))
        return ORV_ERROR(nullptr, emptyString, kNoArgumentValue, arg, where);
      valueText = parts.count() == 2 ? parts[1]->trim() : CString("true");
    } else {
      auto* node = optionNames.find(arg.mid(1, 1));
      if (!node)
        return ORV_ERROR(nullptr, emptyString, kInvalidArgumentName, arg, where);
      option = node->value;
      givenAs = &node->key;
      const CString rest = arg.mid(2).trim();
      if (option->type == kBool) {
        if (!rest.isEmpty())
          return ORV_ERROR(nullptr, emptyString, kUnexpectedArgValue, arg, where);
        valueText = "true";
      } else if (!rest.isEmpty()) {
        valueText = rest;
      } else if (i + 1 < args.count()) {
        valueText = args[i + 1]->trim();
        consumed = 2;
      } else {
        return ORV_ERROR(nullptr, emptyString, kNoArgumentValue, arg, where);
      }
    }

    if (option->position != -1)
      return ORV_ERROR(nullptr, emptyString, kRedefinedArgValue, *option->givenAs, where);
    if (*givenAs == "h" || *givenAs == "help") {
      mHelpRequested = true;
      printUsage(true);
      return ORV_ERROR(nullptr);
    }
    option->valueText = valueText;
    option->givenAs = givenAs;
    option->position = position;
    for (int32_t k = 0; k < consumed; ++k)
      args.removeAt(i);
    // Positions keep counting the arguments as they were typed.
    position += consumed;
  }

  if (filled < required.count())
    return ORV_ERROR(nullptr, emptyString, kNotEnoughArguments);

  for (CRequiredArg* arg : required)
    if (CError* err = parseArgValue(arg->value, *args[arg->index], arg->type, *arg->name, arg->position))
      return ORV_ERROR(err);
  for (COptionalArg* option : optional)
    if (CError* err = parseArgValue(option->value, option->valueText, option->type, *option->givenAs,
                                    option->position))
      return ORV_ERROR(err);
  return nullptr;
}

CError* CArguments::parseArgValue(CValue& value, CString& text, uint32_t type, const CString& name,
                                  int32_t position) const {
  std::memset(&value, 0, sizeof value);
  const CString where = CString::fromInt(position);
  switch (type) {
  case kFileName:
  case kOptionalFileName:
  case kFolder: {
    for (int32_t i = 0; i < text.length(); ++i) {
      const uint32_t c = text.charAt(i);
      if (c < 32)
        return ORV_ERROR(nullptr, emptyString, kInvalidFileChar, name, where);
      if (c == '\\')
        text.setCharAt(i, '/');
    }
    if (type == kFileName && text.isEmpty())
      return ORV_ERROR(nullptr, emptyString, kEmptyFileName, name, where);
    if (type != kFolder && lastChar(text) == '/')
      return ORV_ERROR(nullptr, emptyString, kSlashFileName, name, where);
    if (type == kFolder && !text.isEmpty() && lastChar(text) != '/')
      text.appendChar('/');
    return nullptr;
  }
  case kCIdent: {
    if (text.isEmpty())
      return ORV_ERROR(nullptr, emptyString, kEmptyCIdent, name, where);
    const uint32_t first = text.charAt(0);
    if (!isLetter(first) && first != '_')
      return ORV_ERROR(nullptr, emptyString, kCIdentNonAlpha, text, name, where);
    for (int32_t i = 1; i < text.length(); ++i) {
      const uint32_t c = text.charAt(i);
      if (!isLetter(c) && !isDigit(c) && c != '_')
        return ORV_ERROR(nullptr, emptyString, kInvalidCIdentChar, text, name, where);
    }
    return nullptr;
  }
  case kBool: {
    bool ok = false;
    const bool b = text.toLower().toBool(false, &ok);
    if (!ok)
      return ORV_ERROR(nullptr, emptyString, kInvalidBool, name, text, where);
    value.boolValue = b ? 1 : 0;
    return nullptr;
  }
  case kInt: {
    bool ok = false;
    const int32_t n = text.toInt(0, &ok);
    if (!ok || !fitsInt32(text))
      return ORV_ERROR(nullptr, emptyString, kInvalidInt, name, text, where);
    value.intValue = n;
    return nullptr;
  }
  case kReal: {
    bool ok = false;
    const double x = text.toDouble(&ok);
    if (!ok || !std::isfinite(x))
      return ORV_ERROR(nullptr, emptyString, kInvalidDouble, name, text, where);
    value.realValue = x;
    return nullptr;
  }
  default:
    return nullptr;
  }
}

CString CArguments::getUsageText(bool detailed) const {
  const CString program = programName();
  CWrappedText out;
  CString header = program;
  if (!headerText.isEmpty())
    header += CString(" (", headerText) + ")";
  out.paragraph(header, false);
  out.emptyLine();

  CString usage("Usage: ", program);
  for (const CRequiredArg* arg : required)
    usage += CString(" <", *arg->name) + ">";
  if (optional.count() > 1)
    usage += " [options]";
  out.paragraph(usage, false);
  out.emptyLine();

  if (!description.trim().isEmpty()) {
    out.paragraph(description, false);
    out.emptyLine();
  }
  if (!detailed)
    return out.text();

  if (!required.isEmpty()) {
    out.paragraph(required.count() == 1
                      ? "* Required argument:"
                      : "* Required arguments (should be defined in a strict left-to-right order):",
                  false);
    for (const CRequiredArg* arg : required)
      out.paragraph(arg->help.trim().isEmpty() ? CString("<", *arg->name) + ">" : arg->help, true);
    out.emptyLine();
  }
  out.paragraph("* Optional arguments (can be defined anywhere in the command line):", false);
  for (const COptionalArg* option : optional)
    if (!option->help.trim().isEmpty())
      out.paragraph(option->help, true);
  return out.text();
}

void CArguments::printUsage(bool detailed) const { write(getUsageText(detailed)); }

bool CArguments::isQuietError(const CError* error) noexcept {
  return error != nullptr && (error->lineCount() == 0 || error->line(0).isEmpty());
}

const CString& CArguments::getText(const CString& name) const noexcept {
  if (const COptionalArg* option = findOption(name))
    return option->valueText;
  if (const CRequiredArg* arg = findRequired(name))
    if (arg->position != -1 && arg->index < args.count())
      return *args[arg->index];
  return emptyString;
}

bool CArguments::getBool(const CString& name) const noexcept {
  if (const COptionalArg* option = findOption(name))
    return option->type == kBool && option->value.boolValue != 0;
  const CRequiredArg* arg = findRequired(name);
  return arg && arg->type == kBool && arg->value.boolValue != 0;
}

int32_t CArguments::getInt(const CString& name) const noexcept {
  if (const COptionalArg* option = findOption(name))
    return option->type == kInt ? option->value.intValue : 0;
  const CRequiredArg* arg = findRequired(name);
  return arg && arg->type == kInt ? arg->value.intValue : 0;
}

double CArguments::getReal(const CString& name) const noexcept {
  if (const COptionalArg* option = findOption(name))
    return option->type == kReal ? option->value.realValue : 0.0;
  const CRequiredArg* arg = findRequired(name);
  return arg && arg->type == kReal ? arg->value.realValue : 0.0;
}

bool CArguments::isGiven(const CString& name) const noexcept {
  if (const COptionalArg* option = findOption(name))
    return option->position != -1;
  const CRequiredArg* arg = findRequired(name);
  return arg && arg->position != -1;
}

void CArguments::setWriter(Writer writer, void* context) noexcept {
  mWriter = writer;
  mWriterContext = context;
}

const CArguments::CRequiredArg* CArguments::findRequired(const CString& name) const noexcept {
  for (const CRequiredArg* arg : required)
    if (*arg->name == name)
      return arg;
  return nullptr;
}

const CArguments::COptionalArg* CArguments::findOption(const CString& name) const noexcept {
  const auto* node = optionNames.find(name);
  return node ? node->value : nullptr;
}

CString CArguments::programName() const {
  if (!mProgramName.isEmpty())
    return mProgramName;
  const CString path = modulePath();
  return path.mid(path.findLast("/") + 1);
}

void CArguments::write(const CString& text) const {
  const CUTF8String utf8(text);
  (mWriter ? mWriter : writeToStandardOutput)(utf8.data(), utf8.byteLength(), mWriterContext);
}

} // namespace orv
