#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CError.h"
#include "Core/CString.h"
#include "Support/CLogCapture.h"

using orv::CError;
using orv::CString;
using testing::ElementsAre;

namespace {

std::vector<std::string> linesOf(const CError* e) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < e->lineCount(); ++i) {
    const CString n = CString::copyNarrow(e->line(i));
    out.emplace_back(n.narrowData(), size_t(n.length()));
  }
  return out;
}

std::string str(const CString& s) {
  const CString n = CString::copyNarrow(s);
  return std::string(n.narrowData(), size_t(n.length()));
}

// Three levels of a failing call chain, each on a line of its own.
int gRaiseLine, gMiddleLine, gOuterLine;

CError* raise(const CString& what) {
  gRaiseLine = __LINE__ + 1;
  return ORV_ERROR(nullptr, "plugin.modMain", "@orvstr_CTest_raise_Fail Could not open %1.", what);
}
CError* middle() {
  CError* err = raise("bank.dat");
  gMiddleLine = __LINE__ + 1;
  return err ? ORV_ERROR(err) : nullptr;
}
CError* outer() {
  CError* err = middle();
  gOuterLine = __LINE__ + 1;
  return err ? ORV_ERROR(err, CString("plugin")) : nullptr;
}

std::string loc(int line, const char* context = nullptr) {
  std::string s = "Tests/Core/CErrorTest( " + std::to_string(line) + " )";
  if (context)
    s += std::string(" // ") + context;
  return s;
}

} // namespace

TEST(CError, PassedUpThreeLevelsReadsAsATrace) {
  CError* err = outer();
  ASSERT_NE(err, nullptr);
  EXPECT_THAT(linesOf(err), ElementsAre("Could not open bank.dat.", loc(gRaiseLine, "plugin.modMain"),
                                        loc(gMiddleLine), loc(gOuterLine, "plugin")));
  EXPECT_EQ(str(err->getText()), "Could not open bank.dat.\n" + loc(gRaiseLine, "plugin.modMain") + "\n" +
                                     loc(gMiddleLine) + "\n" + loc(gOuterLine, "plugin") + "\n");
  CError::release(err);
}

TEST(CError, AddBuildsMessageAndLocationLines) {
  // From null without message or context: an empty message line and the location.
  CError* err = CError::add(nullptr, "Sources/Core/CObject.cpp", 7);
  EXPECT_THAT(linesOf(err), ElementsAre("", "Sources/Core/CObject( 7 )"));

  // Passing on adds exactly one line; a message adds a message line first.
  err = CError::add(err, "Sources/Core/CApplication", 12, "shared");
  EXPECT_EQ(err->lineCount(), 3);
  EXPECT_EQ(str(err->line(2)), "Sources/Core/CApplication( 12 ) // shared");
  err = CError::add(err, "Sources/UI/CView.h", -3, orv::emptyString, "Second");
  EXPECT_THAT(linesOf(err), ElementsAre("", "Sources/Core/CObject( 7 )", "Sources/Core/CApplication( 12 ) // shared",
                                        "Second", "Sources/UI/CView( -3 )"));
  CError::release(err);
  CError::release(nullptr); // allowed
}

TEST(CError, FileExtensionsAreStrippedOnlyAtTheEnd) {
  const struct {
    const char* file;
    const char* shown;
  } cases[] = {
      {"Sources/Core/CFile.cpp", "Sources/Core/CFile"},
      {"Sources/Core/CFile.h", "Sources/Core/CFile"},
      {"Sources/Core/CFile.hpp", "Sources/Core/CFile"},
      {"Sources/Core/CFile", "Sources/Core/CFile"},
      {"Sources/Core/C.cpp.txt", "Sources/Core/C.cpp.txt"},
      {".h", ".h"},
      {"", ""},
      {nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    CError* err = CError::add(nullptr, c.file, 1);
    EXPECT_EQ(str(err->line(1)), std::string(c.shown) + "( 1 )");
    CError::release(err);
  }
}

TEST(CError, MessageIdentifierAndPlaceholders) {
  const struct {
    const char* message;
    const char* expected;
  } cases[] = {
      {"@orvstr_CA_m_Id Value %1 of %2", "Value a of b"},
      {"@orvstr_CA_m_Id Five %5 %4 %3", "Five e d c"},
      {"@orvstr_CA_m_Id Only five %6%7%8%9.", "Only five ."},
      {"@orvstr_CA_m_Id 100%% sure", "100% sure"},
      {"@orvstr_CA_m_Id drop %x letter", "drop  letter"},
      {"@orvstr_CA_m_Id end %", "end "},
      {"@orvstr_NoBlank%1", "@orvstr_NoBlanka"},
      {"Plain %1 text", "Plain a text"},
      {"@ %1", "a"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    CError* err = CError::add(nullptr, "F", 1, "", c.message, "a", "b", "c", "d", "e");
    EXPECT_EQ(str(err->line(0)), c.expected);
    CError::release(err);
  }
}

TEST(FormatMessage, FillsArgumentsAndWidens) {
  const CString a("x"), b("yy");
  const CString* args[] = {&a, &b};
  EXPECT_EQ(str(orv::formatMessage("%2-%1-%3-%%-%", args, 2)), "yy-x--%-");
  EXPECT_EQ(str(orv::formatMessage("%1", args, 0)), "");
  EXPECT_EQ(str(orv::formatMessage("", args, 2)), "");

  // A wide argument widens the result, the text around it kept.
  const uint32_t euro[] = {0x20AC, 0};
  CString wide;
  wide.setWide(euro);
  const CString* wideArgs[] = {&wide};
  const CString r = orv::formatMessage("\xE9 %1!", wideArgs, 1);
  ASSERT_TRUE(r.isWide());
  ASSERT_EQ(r.length(), 4);
  EXPECT_EQ(r.charAt(0), 0xE9u);
  EXPECT_EQ(r.charAt(2), 0x20ACu);
  EXPECT_EQ(r.charAt(3), uint32_t('!'));

  orv::CStringArray list;
  list.add("p");
  list.add("q");
  EXPECT_EQ(str(orv::formatMessage("%2%1", list)), "qp");
}

TEST(CError, TakeText) {
  CString out("old");
  EXPECT_FALSE(CError::takeText(nullptr, out, true));
  EXPECT_TRUE(out.isEmpty());

  CError* err = CError::add(CError::add(nullptr, "A", 1, "", "Broken"), "B", 2);
  ASSERT_EQ(err->lineCount(), 3);
  out = "old";
  EXPECT_TRUE(CError::takeText(err, out, false)); // releases the error
  EXPECT_EQ(str(out), "Broken\n");

  err = CError::add(CError::add(nullptr, "A", 1, "", "Broken"), "B", 2, "ctx");
  EXPECT_TRUE(CError::takeText(err, out, true));
  EXPECT_EQ(str(out), "Broken\nA( 1 )\nB( 2 ) // ctx\n");
}

TEST(CError, LogWritesEachLineCutTo1023Bytes) {
  orv::test::CLogCapture capture;
  CError* err = CError::add(nullptr, "A", 1, "", CString(std::string(2000, 'm').c_str()));
  // A wide line is logged with the low 8 bits of each character.
  const uint32_t wide[] = {0x141, 'k', 0};
  CString context;
  context.setWide(wide);
  err = CError::add(err, "B", 2, context);
  err->log();
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::string(1023, 'm'));
  EXPECT_EQ(lines[1], "A( 1 )");
  EXPECT_EQ(lines[2], "B( 2 ) // \x41k");
  CError::release(err);
}

TEST(CError, PrintWritesUTF8ToStandardOutput) {
  const uint32_t wide[] = {0x20AC, 0};
  CString arg;
  arg.setWide(wide);
  CError* err = CError::add(nullptr, "A", 1, "", "Cost %1 or %2", arg, "\xE9");
  testing::internal::CaptureStdout();
  err->print();
  const std::string printed = testing::internal::GetCapturedStdout();
  EXPECT_EQ(printed, "\nCost \xE2\x82\xAC or \xC3\xA9\nA( 1 )\n");
  CError::release(err);
}
