#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Core/CArguments.h"
#include "Core/CError.h"
#include "Core/CString.h"
#include "Core/CUTF8String.h"

using orv::CArguments;
using orv::CError;
using orv::CString;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

std::string utf8(const CString& s) {
  const orv::CUTF8String u(s);
  return std::string(u.data(), size_t(u.byteLength()));
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i)
    if (text[i] == '\n') {
      out.push_back(text.substr(start, i - start));
      start = i + 1;
    }
  if (start < text.size())
    out.push_back(text.substr(start));
  return out;
}

// Code points of a UTF-8 line.
size_t columns(const std::string& line) {
  size_t n = 0;
  for (unsigned char c : line)
    n += (c & 0xC0) != 0x80;
  return n;
}

void capture(const char* bytes, int32_t count, void* context) {
  static_cast<std::string*>(context)->append(bytes, size_t(count));
}

// A table like a converter tool's: two files in, several options; the usage
// text goes to out.
void fillTable(CArguments& a, std::string& out) {
  a.setProgramName("tool");
  a.headerText = "test tool";
  a.description = "Converts things.";
  a.setWriter(&capture, &out);
  a.addRequired("in", CArguments::kFileName, "<in>: the source file.");
  a.addRequired("out", CArguments::kFileName, "<out>: the target file.");
  a.addOption('v', "verbose", CArguments::kBool, "false", "-v, --verbose: talk.");
  a.addOption('o', "output", CArguments::kText, "", "-o, --output: a text.");
  a.addOption('l', "level", CArguments::kInt, "1", "-l, --level: a level.");
  a.addOption('g', "gain", CArguments::kReal, "0.5", "-g, --gain: a gain.");
  a.addOption('n', "name", CArguments::kCIdent, "main", "-n, --name: a symbol.");
  a.addOption('d', "dir", CArguments::kFolder, "", "-d, --dir: a folder.");
}

CError* run(CArguments& a, const std::vector<const char*>& argv) {
  a.setArguments(int32_t(argv.size()), argv.data());
  return a.check();
}

struct BadLine {
  std::vector<const char*> argv;
  const char* message;
};

TEST(Arguments, BadCommandLinesGiveOneClearMessage) {
  const BadLine cases[] = {
      {{"a", "b", "-vfoo"}, "Unexpected argument value specified in \"-vfoo\" at command line position 3."},
      {{"a", "b", "--level"}, "No argument value specified in \"--level\" at command line position 3."},
      {{"--level=3=4", "a", "b"}, "No argument value specified in \"--level=3=4\" at command line position 1."},
      {{"a", "b", "-o"}, "No argument value specified in \"-o\" at command line position 3."},
      {{"-v", "a", "b", "--verbose=false"},
       "Redefining argument \"v\"'s value at command line position 4 is not allowed."},
      {{"-o", "x", "a", "-o", "y", "b"},
       "Redefining argument \"o\"'s value at command line position 4 is not allowed."},
      {{"--output=x", "a", "-oy", "b"},
       "Redefining argument \"output\"'s value at command line position 3 is not allowed."},
      {{"a", "b", "c"}, "Too many arguments specified in the command line at position 3."},
      {{"-l", "2", "a", "b", "c"}, "Too many arguments specified in the command line at position 5."},
      {{"a"}, "Not enough required arguments specified in the command line."},
      {{"-v", "a"}, "Not enough required arguments specified in the command line."},
      {{"-"}, "Invalid argument \"-\" specified at command line position 1."},
      {{"a", " - "}, "Invalid argument \"-\" specified at command line position 2."},
      {{"-x"}, "Invalid argument name in \"-x\" specified at command line position 1."},
      {{"--v"}, "Invalid argument name in \"--v\" specified at command line position 1."},
      {{"--"}, "Invalid argument name in \"--\" specified at command line position 1."},
      {{"--=3"}, "Invalid argument name in \"--=3\" specified at command line position 1."},
      {{"--nope=1"}, "Invalid argument name in \"--nope=1\" specified at command line position 1."},
      {{"-5", "a"}, "Invalid argument name in \"-5\" specified at command line position 1."},
      {{"a", "b", "--level=abc"},
       "Invalid argument \"level\"'s integer value \"abc\" specified at the command line position 3."},
      {{"a", "b", "--level="},
       "Invalid argument \"level\"'s integer value \"\" specified at the command line position 3."},
      {{"a", "b", "-l", "99999999999"},
       "Invalid argument \"l\"'s integer value \"99999999999\" specified at the command line position 3."},
      {{"a", "b", "--gain=x"},
       "Invalid argument \"gain\"'s floating point value \"x\" specified at the command line position 3."},
      {{"a", "b", "--verbose=maybe"},
       "Invalid argument \"verbose\"'s boolean value \"maybe\" specified at the command line position 3."},
      {{"a", "b", "-n", "9x"},
       "C identifier \"9x\" specified in the \"n\" argument at the command line position 3 cannot begin "
       "with a non-alpha character."},
      {{"a/", "b"},
       "File name argument \"in\" specified at the command line position 1 cannot end with a slash."},
      {{"a", ""}, "File name argument \"out\" specified at the command line position 2 cannot be empty."},
  };
  for (const BadLine& c : cases) {
    CArguments a;
    std::string output;
    fillTable(a, output);
    CError* err = run(a, c.argv);
    ASSERT_NE(err, nullptr) << c.message;
    EXPECT_FALSE(CArguments::isQuietError(err));
    EXPECT_EQ(utf8(err->line(0)), c.message);
    // Only location lines follow the message.
    ASSERT_GE(err->lineCount(), 2);
    for (int32_t i = 1; i < err->lineCount(); ++i)
      EXPECT_THAT(utf8(err->line(i)), StartsWith("Sources/Core/CArguments( ")) << c.message;
    CError::release(err);
    EXPECT_EQ(output, "") << c.message;
    EXPECT_FALSE(a.helpRequested());
  }
}

struct GoodLine {
  std::vector<const char*> argv;
  const char* in;
  const char* out;
  bool verbose;
  const char* output;
  int32_t level;
  double gain;
};

TEST(Arguments, GoodCommandLinesFillEveryValue) {
  const GoodLine cases[] = {
      {{"a", "b"}, "a", "b", false, "", 1, 0.5},
      {{"a", "b", "-v"}, "a", "b", true, "", 1, 0.5},
      {{"a", "-o", "out.txt", "b"}, "a", "b", false, "out.txt", 1, 0.5},
      {{"-oout.txt", "a", "b"}, "a", "b", false, "out.txt", 1, 0.5},
      {{"a", "b", "--output= x y "}, "a", "b", false, "x y", 1, 0.5},
      {{"--level=3", "a", "b"}, "a", "b", false, "", 3, 0.5},
      {{"-l", " 7 ", " a ", "b"}, "a", "b", false, "", 7, 0.5},
      {{"-l", "-5", "a", "b"}, "a", "b", false, "", -5, 0.5},
      {{"a", "b", "--verbose=TRUE", "-g", "2,25"}, "a", "b", true, "", 1, 2.25},
      {{"a", "b", "--verbose=0", "--gain=-1e3"}, "a", "b", false, "", 1, -1000.0},
      {{"dir\\x", "b", "-l", "0x10"}, "dir/x", "b", false, "", 16, 0.5},
  };
  for (const GoodLine& c : cases) {
    CArguments a;
    std::string output;
    fillTable(a, output);
    CError* err = run(a, c.argv);
    ASSERT_EQ(err, nullptr) << utf8(err->line(0));
    // Options and their values have left args; the positional texts stay, trimmed.
    ASSERT_EQ(a.args.count(), 2);
    EXPECT_EQ(utf8(*a.args[0]), c.in);
    EXPECT_EQ(utf8(a.getText("in")), c.in);
    EXPECT_EQ(utf8(a.getText("out")), c.out);
    EXPECT_EQ(a.getBool("v"), c.verbose);
    EXPECT_EQ(a.getBool("verbose"), c.verbose);
    EXPECT_EQ(utf8(a.getText("output")), c.output);
    EXPECT_EQ(a.getInt("level"), c.level);
    EXPECT_DOUBLE_EQ(a.getReal("gain"), c.gain);
  }
}

TEST(Arguments, GivenOptionsRememberNameAndPosition) {
  CArguments a;
  a.addRequired("in", CArguments::kText, "");
  a.addOption('o', "output", CArguments::kText, "def", "");
  a.addOption('l', "level", CArguments::kInt, "4", "");
  const char* argv[] = {"-o", "x", "in", "--level=2"};
  a.setArguments(4, argv);
  ASSERT_EQ(a.check(), nullptr);
  const auto* o = a.optionNames.find("o")->value;
  EXPECT_EQ(o->position, 1);
  EXPECT_EQ(utf8(*o->givenAs), "o");
  EXPECT_EQ(a.required[0]->position, 3); // "-o x" took two places
  const auto* l = a.optionNames.find("level")->value;
  EXPECT_EQ(l->position, 4);
  EXPECT_EQ(utf8(*l->givenAs), "level");
  EXPECT_TRUE(a.isGiven("output"));
  EXPECT_FALSE(a.isGiven("help"));
  EXPECT_TRUE(a.isGiven("in"));
}

struct ValueCase {
  uint32_t type;
  const char* text;
  const char* result; // converted text, or null when refused
  const char* error;  // part of the message when refused
};

TEST(Arguments, ParseArgValueChecksAndNormalisesText) {
  const ValueCase cases[] = {
      {CArguments::kFileName, "dir\\file", "dir/file", nullptr},
      {CArguments::kFileName, "dir/", nullptr, "cannot end with a slash"},
      {CArguments::kFileName, "dir\\", nullptr, "cannot end with a slash"},
      {CArguments::kFileName, "", nullptr, "File name argument \"arg\" specified at the command line position 2 cannot be empty."},
      {CArguments::kFileName, "a\x01" "b", nullptr, "contains unallowed characters"},
      {CArguments::kFileName, "a\x1f", nullptr, "contains unallowed characters"},
      {CArguments::kFileName, "a\tb", nullptr, "contains unallowed characters"},
      {CArguments::kFileName, "Grüße.txt", "Grüße.txt", nullptr},
      {CArguments::kOptionalFileName, "", "", nullptr},
      {CArguments::kOptionalFileName, "a\\b", "a/b", nullptr},
      {CArguments::kOptionalFileName, "a/", nullptr, "cannot end with a slash"},
      {CArguments::kFolder, "dir/", "dir/", nullptr},
      {CArguments::kFolder, "dir", "dir/", nullptr},
      {CArguments::kFolder, "a\\b\\", "a/b/", nullptr},
      {CArguments::kFolder, "", "", nullptr},
      {CArguments::kFolder, "d\nx", nullptr, "contains unallowed characters"},
      {CArguments::kCIdent, "_a9", "_a9", nullptr},
      {CArguments::kCIdent, "Z", "Z", nullptr},
      {CArguments::kCIdent, "", nullptr, "Argument \"arg\" specified at the command line position 2 contains an empty C identifier."},
      {CArguments::kCIdent, "9x", nullptr, "C identifier \"9x\" specified in the \"arg\" argument at the command line position 2 cannot begin with a non-alpha character."},
      {CArguments::kCIdent, "x-9", nullptr, "C identifier \"x-9\" specified in the \"arg\" argument at the command line position 2 contains unallowed character(s)."},
      {CArguments::kCIdent, "für", nullptr, "contains unallowed character(s)"},
      {CArguments::kText, "any\x01thing\\", "any\x01thing\\", nullptr},
      {99, "", "", nullptr},
  };
  CArguments a;
  for (const ValueCase& c : cases) {
    CString text;
    text.setUTF8(c.text);
    CArguments::CValue value;
    value.realValue = 1.0;
    CError* err = a.parseArgValue(value, text, c.type, "arg", 2);
    if (c.result) {
      ASSERT_EQ(err, nullptr) << c.text << ": " << utf8(err->line(0));
      EXPECT_EQ(utf8(text), c.result);
    } else {
      ASSERT_NE(err, nullptr) << c.text;
      EXPECT_THAT(utf8(err->line(0)), HasSubstr(c.error)) << c.text;
      CError::release(err);
    }
  }
}

struct NumberCase {
  uint32_t type;
  const char* text;
  bool ok;
  double value; // the bool, int or real read back
};

TEST(Arguments, ParseArgValueConvertsNumbersAndClearsTheSlot) {
  const NumberCase cases[] = {
      {CArguments::kBool, "true", true, 1},     {CArguments::kBool, "False", true, 0},
      {CArguments::kBool, "1", true, 1},        {CArguments::kBool, "0.7", true, 1},
      {CArguments::kBool, "yes", false, 0},     {CArguments::kBool, "", false, 0},
      {CArguments::kInt, "42", true, 42},       {CArguments::kInt, "-7", true, -7},
      {CArguments::kInt, "0x1F", true, 31},     {CArguments::kInt, "2147483647", true, 2147483647},
      {CArguments::kInt, "-2147483648", true, -2147483648.0},
      {CArguments::kInt, "2147483648", false, 0},
      {CArguments::kInt, "4294967296", false, 0},
      {CArguments::kInt, "0xFFFFFFFF", false, 0},
      {CArguments::kInt, "12a", false, 0},      {CArguments::kInt, "1.5", false, 0},
      {CArguments::kReal, "2.5", true, 2.5},    {CArguments::kReal, "1,5", true, 1.5},
      {CArguments::kReal, "-3e-2", true, -0.03},
      {CArguments::kReal, "1e999", false, 0},   {CArguments::kReal, "abc", false, 0},
      {CArguments::kReal, "2.5x", false, 0},
  };
  CArguments a;
  for (const NumberCase& c : cases) {
    CString text(c.text);
    CArguments::CValue value;
    value.realValue = 123.0; // stale content must not survive
    CError* err = a.parseArgValue(value, text, c.type, "n", 1);
    EXPECT_EQ(err == nullptr, c.ok) << c.text;
    CError::release(err);
    const double got = c.type == CArguments::kBool  ? value.boolValue
                       : c.type == CArguments::kInt ? value.intValue
                                                    : value.realValue;
    EXPECT_DOUBLE_EQ(got, c.value) << c.text;
    if (!c.ok) {
      EXPECT_EQ(value.realValue, 0.0) << c.text; // all 8 bytes cleared
    }
  }
}

TEST(Arguments, BadDefaultIsReportedByCheck) {
  CArguments a;
  a.addOption('l', "level", CArguments::kInt, "high", "");
  a.setArguments(0, nullptr);
  CError* err = a.check();
  ASSERT_NE(err, nullptr);
  EXPECT_THAT(utf8(err->line(0)), HasSubstr("integer value \"high\""));
  EXPECT_EQ(err->lineCount(), 3); // the conversion's location and check's
  CError::release(err);
}

TEST(Arguments, TableRefusesNamesTakenOrUnusable) {
  CArguments a;
  EXPECT_FALSE(a.addOption('h', "", CArguments::kBool, "", ""));        // the help option's
  EXPECT_FALSE(a.addOption(0, "help", CArguments::kBool, "", ""));
  EXPECT_FALSE(a.addOption(0, "", CArguments::kBool, "", ""));
  EXPECT_FALSE(a.addOption('-', "x", CArguments::kBool, "", ""));
  EXPECT_FALSE(a.addOption('=', "", CArguments::kBool, "", ""));
  EXPECT_FALSE(a.addOption('a', "a=b", CArguments::kBool, "", ""));
  EXPECT_FALSE(a.addOption('a', "a b", CArguments::kBool, "", ""));
  EXPECT_FALSE(a.addOption('a', "a", CArguments::kBool, "", ""));
  EXPECT_TRUE(a.addOption('a', "", CArguments::kBool, "false", ""));
  EXPECT_FALSE(a.addOption('b', "a", CArguments::kBool, "", "")); // "a" is taken
  EXPECT_TRUE(a.addOption(0, "long-only", CArguments::kInt, "0", ""));
  EXPECT_TRUE(a.addRequired("x", CArguments::kText, ""));
  EXPECT_FALSE(a.addRequired("x", CArguments::kText, ""));
  EXPECT_FALSE(a.addRequired("", CArguments::kText, ""));
  EXPECT_EQ(a.optional.count(), 3);
  EXPECT_EQ(a.required.count(), 1);
}

TEST(Arguments, ExcludedLongFormIsRefusedShortFormStays) {
  CArguments a;
  a.addOption('o', "output", CArguments::kText, "", "");
  a.excludeLongForm("output");
  const char* longForm[] = {"--output=x"};
  a.setArguments(1, longForm);
  CError* err = a.check();
  ASSERT_NE(err, nullptr);
  EXPECT_THAT(utf8(err->line(0)), HasSubstr("Invalid argument name in \"--output=x\""));
  CError::release(err);

  CArguments b;
  b.addOption('o', "output", CArguments::kText, "", "");
  b.excludeLongForm("output");
  const char* shortForm[] = {"-o", "x"};
  b.setArguments(2, shortForm);
  ASSERT_EQ(b.check(), nullptr);
  EXPECT_EQ(utf8(b.getText("o")), "x");
}

TEST(Arguments, HelpPrintsDetailedUsageAndFailsQuietly) {
  for (const char* help : {"-h", "--help", " --help "}) {
    CArguments b;
    std::string out;
    b.setWriter(&capture, &out);
    b.addRequired("in", CArguments::kFileName, "<in>: the source file.");
    const char* argv[] = {"a", help, "-x"}; // nothing after help is looked at
    b.setArguments(3, argv);
    CError* err = b.check();
    ASSERT_NE(err, nullptr);
    EXPECT_TRUE(CArguments::isQuietError(err));
    EXPECT_TRUE(b.helpRequested());
    CError::release(err);
    EXPECT_THAT(out, HasSubstr("* Required argument:\n<in>: the source file.\n\n"));
    EXPECT_THAT(out, HasSubstr("* Optional arguments (can be defined anywhere in the command line):\n"));
    EXPECT_THAT(out, HasSubstr("-h, --help:"));
  }
}

TEST(Arguments, EmptyCommandLineShowsShortUsageAndHint) {
  CArguments a;
  std::string output;
  fillTable(a, output);
  CError* err = run(a, {});
  ASSERT_NE(err, nullptr);
  EXPECT_TRUE(CArguments::isQuietError(err));
  EXPECT_FALSE(a.helpRequested());
  CError::release(err);
  EXPECT_EQ(output,
            "tool (test tool)\n"
            "\n"
            "Usage: tool <in> <out> [options]\n"
            "\n"
            "Converts things.\n"
            "\n"
            "Please specify --help or -h to get the command line information.\n");
}

TEST(Arguments, DetailedUsageLayout) {
  CArguments a;
  std::string output;
  fillTable(a, output);
  EXPECT_EQ(utf8(a.getUsageText(true)),
            "tool (test tool)\n"
            "\n"
            "Usage: tool <in> <out> [options]\n"
            "\n"
            "Converts things.\n"
            "\n"
            "* Required arguments (should be defined in a strict left-to-right order):\n"
            "<in>: the source file.\n"
            "<out>: the target file.\n"
            "\n"
            "* Optional arguments (can be defined anywhere in the command line):\n"
            "-h, --help: prints this information.\n"
            "-v, --verbose: talk.\n"
            "-o, --output: a text.\n"
            "-l, --level: a level.\n"
            "-g, --gain: a gain.\n"
            "-n, --name: a symbol.\n"
            "-d, --dir: a folder.\n");
  output.clear();
  a.printUsage(false);
  EXPECT_EQ(output, utf8(a.getUsageText(false)));
}

TEST(Arguments, UsageWithoutOptionsOrDescription) {
  CArguments a;
  a.setProgramName("t");
  // Only the help option: no "[options]".
  EXPECT_EQ(utf8(a.getUsageText(false)), "t\n\nUsage: t\n\n");
}

TEST(Arguments, DefaultProgramNameIsTheModuleFileName) {
  CArguments a;
  const std::string first = lines(utf8(a.getUsageText(false)))[0];
  EXPECT_EQ(first, "Core_CArgumentsTest");
}

TEST(Arguments, UsageWrapsWithinEightyColumns) {
  CArguments a;
  a.setProgramName("tool");
  a.headerText = "a header that is long enough to need more than one line of the usage text, "
                 "surely, when it goes on like this";
  std::string words;
  for (int i = 0; i < 60; ++i)
    words += (i % 7 == 6) ? "sentence. " : "wordy ";
  a.description = CString(words.c_str());
  a.addRequired("in", CArguments::kFileName, CString(("<in>: " + words).c_str()));
  a.addOption('x', "extra", CArguments::kText, "", CString(("-x, --extra: Ünïcödé " + words).c_str()));
  const std::string text = utf8(a.getUsageText(true));
  const std::vector<std::string> all = lines(text);
  ASSERT_GT(all.size(), 12u);
  bool inOption = false;
  size_t continuations = 0;
  for (const std::string& line : all) {
    EXPECT_LT(columns(line), 80u) << line;
    EXPECT_EQ(line.find("   "), std::string::npos) << line; // at most two blanks anywhere
    if (line.back() == ' ')
      ADD_FAILURE() << "trailing blank: " << line;
    if (line.rfind("-x, --extra:", 0) == 0)
      inOption = true;
    else if (inOption) {
      // Continuation lines of an argument's help are indented by two blanks.
      EXPECT_EQ(line.rfind("  ", 0), 0u) << line;
      EXPECT_NE(line[2], ' ') << line;
      ++continuations;
    }
  }
  EXPECT_GT(continuations, 2u);
  // Two blanks after a sentence, one between other words; wrapping loses no word.
  EXPECT_THAT(text, HasSubstr("sentence.  wordy"));
  std::string joined;
  for (const std::string& line : all)
    joined += line + " ";
  size_t count = 0;
  for (size_t p = joined.find("sentence."); p != std::string::npos; p = joined.find("sentence.", p + 1))
    ++count;
  EXPECT_EQ(count, 3u * 8u); // eight in each of the three paragraphs
}

TEST(Arguments, OverlongWordStaysWhole) {
  CArguments a;
  a.setProgramName("tool");
  const std::string word(100, 'w');
  a.description = CString(("short " + word + " end").c_str());
  const std::vector<std::string> all = lines(utf8(a.getUsageText(false)));
  ASSERT_GE(all.size(), 7u);
  EXPECT_EQ(all[4], "short");
  EXPECT_EQ(all[5], word);
  EXPECT_EQ(all[6], "end");
}

} // namespace
