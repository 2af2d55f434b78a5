#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "Tools/OrvtoolTestSupport.h"

namespace {

using namespace orv::test;

// orvtool runs in the folder "work"; its streams land in "stdout" and "stderr".
class OrvtoolEmbedTest : public COrvtoolFixture {
protected:
  OrvtoolEmbedTest() : COrvtoolFixture("embed", "work", "std") {}

  void SetUp() override {
    COrvtoolFixture::SetUp();
    if (HasFatalFailure())
      return;
    ASSERT_EQ(mkdir((folder + "/res").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((folder + "/res/sub dir").c_str(), 0755), 0);
    ASSERT_EQ(mkdir((folder + "/work").c_str(), 0755), 0);
    writeContent(folder + "/res/a.bin", std::string("A\0\1", 3));
    writeContent(folder + "/res/sub dir/b.txt", "bee");
    writeContent(folder + "/abs.txt", "absolute");
  }
};

TEST_F(OrvtoolEmbedTest, RowsInManifestOrderWithNamesKeptExactly) {
  writeContent(folder + "/res/Resources.manifest",
               "\xEF\xBB\xBF# comment\r\n"
               "\r\n"
               "../../../Gfx/Imagesets/b.is   \"sub dir/b.txt\"\r\n"
               "\t\"with \\\"quote\\\" and \\\\\"\ta.bin\n"
               "../../../Gfx/Fonts/a.fnt " +
                   folder +
                   "/abs.txt\n"
                   "   # indented comment\n"
                   "Last a.bin");
  const std::string out = folder + "/out/Table.cpp";
  ASSERT_EQ(mkdir((folder + "/out").c_str(), 0755), 0);
  const ToolRun run = orvtool({"embed", "../res/Resources.manifest", out, "--depfile", out + ".d"});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");

  const std::string table = contentOf(out);
  const char* rows[] = {
      "{kItem0, \"../../../Gfx/Imagesets/b.is\"},",
      "{kItem1, \"with \\042quote\\042 and \\134\"},",
      "{kItem2, \"../../../Gfx/Fonts/a.fnt\"},",
      "{kItem3, \"Last\"},",
      "{nullptr, \"\"},",
  };
  size_t at = 0;
  for (const char* row : rows) {
    const size_t found = table.find(row, at);
    ASSERT_NE(found, std::string::npos) << row << "\n" << table;
    at = found;
  }
  EXPECT_NE(table.find("constinit const EmbeddedResourceRow EmbeddedResourceTable[] = {"),
            std::string::npos);
  // The count, then the bytes: "A", 0 and 1 as escapes.
  EXPECT_NE(table.find("\"\\003\\000\\000\\000\"\n    \"A\\000\\001\""), std::string::npos)
      << table;
  EXPECT_EQ(filesIn(folder + "/out").size(), 2u); // no temporary left behind

  const std::string deps = contentOf(out + ".d");
  EXPECT_EQ(deps.rfind(out + ": ../res/Resources.manifest", 0), 0u) << deps;
  EXPECT_NE(deps.find("../res/sub\\ dir/b.txt"), std::string::npos) << deps;
  EXPECT_NE(deps.find(folder + "/abs.txt"), std::string::npos) << deps;
}

TEST_F(OrvtoolEmbedTest, BuildFolderRowsNameFilesTheBuildMade) {
  ASSERT_EQ(mkdir((folder + "/made").c_str(), 0755), 0);
  ASSERT_EQ(mkdir((folder + "/made/Data").c_str(), 0755), 0);
  writeContent(folder + "/made/Data/set.dset", "built");
  writeContent(folder + "/res/mixed.manifest",
               "Source a.bin\n"
               "Built ${BUILD}/Data/set.dset\n"
               "\"Quoted built\" \"${BUILD}/Data/set.dset\"\n"
               "NotBuild ../res/${BUILD}/x\n");
  ASSERT_EQ(mkdir((folder + "/res/${BUILD}").c_str(), 0755), 0);
  writeContent(folder + "/res/${BUILD}/x", "plain");
  const std::string out = folder + "/mixed.cpp";
  // The folder is taken with or without its trailing "/".
  for (const std::string& build : {folder + "/made", folder + "/made/"}) {
    const ToolRun run = orvtool({"embed", "../res/mixed.manifest", out, "--build", build, "--depfile",
                                 out + ".d"});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string table = contentOf(out);
    EXPECT_NE(table.find("\"\\005\\000\\000\\000\"\n    \"built\""), std::string::npos) << table;
    EXPECT_NE(table.find("{kItem2, \"Quoted built\"},"), std::string::npos) << table;
    EXPECT_NE(table.find("\"plain\""), std::string::npos) << table;
    const std::string deps = contentOf(out + ".d");
    EXPECT_NE(deps.find(folder + "/made/Data/set.dset"), std::string::npos) << deps;
    EXPECT_EQ(deps.find("made//"), std::string::npos) << deps;
  }
}

TEST_F(OrvtoolEmbedTest, EmptyManifestGivesOnlyTheEndRow) {
  writeContent(folder + "/res/empty.manifest", "# nothing yet\n");
  const std::string out = folder + "/empty.cpp";
  const ToolRun run =
      orvtool({"embed", folder + "/res/empty.manifest", out, "--symbol", "MyTable"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string table = contentOf(out);
  EXPECT_NE(table.find("MyTable[] = {\n    {nullptr, \"\"},\n};"), std::string::npos) << table;
  EXPECT_EQ(table.find("kItem"), std::string::npos);
}

TEST_F(OrvtoolEmbedTest, BadInputExitsNonZeroWithOneLineAndKeepsTheOldOutput) {
  struct Case {
    const char* manifest; // null: no manifest file
    std::vector<std::string> extra;
    int status;
    std::string error; // the start of the line after "orvtool embed: " (or the tool's name)
  };
  const std::string m = folder + "/res/bad.manifest";
  const Case cases[] = {
      {"a.bin a.bin\nname missing.bin\n",
       {},
       1,
       m + ":2: Unable to open file '" + folder + "/res/missing.bin' for reading (error 2)."},
      {"onlyname\n", {}, 1, m + ":1: expected a resource name and a file path"},
      {"one two three\n", {}, 1, m + ":1: expected a resource name and a file path"},
      {"\"open a.bin\n", {}, 1, m + ":1: unterminated quoted field"},
      {"\"a\\n\" a.bin\n", {}, 1, m + ":1: unknown escape in a quoted field"},
      {"\"\" a.bin\n", {}, 1, m + ":1: empty resource name"},
      {"x\"y a.bin\n", {}, 1, m + ":1: '\"' inside an unquoted field"},
      {"\"x\"y a.bin\n", {}, 1, m + ":1: text right after a quoted field"},
      {"# ok\nname\x01 a.bin\n", {}, 1, m + ":2: control character"},
      {"dir \"sub dir\"\n", {}, 1, m + ":1: '" + folder + "/res/sub dir' is not a regular file."},
      {nullptr, {}, 1, "Unable to open file '" + m + "' for reading (error 2)."},
      {"a a.bin\n", {"--symbol", "9bad"}, 2, "C identifier \"9bad\" specified in the \"symbol\""},
      {"a a.bin\n", {"--symbol"}, 2, "No argument value specified in \"--symbol\""},
      {"a a.bin\n", {"--what"}, 2, "Invalid argument name in \"--what\""},
      {"a a.bin\n", {"extra"}, 2, "Too many arguments"},
      {"a ${BUILD}/made.bin\n", {}, 1, m + ":1: \"${BUILD}\" used without a build folder"},
      {"a ${BUILD}/\n", {"--build", folder + "/made"}, 1, m + ":1: empty file path"},
      {"a ${BUILD}/none.bin\n",
       {"--build", folder + "/made"},
       1,
       m + ":1: Unable to open file '" + folder + "/made/none.bin' for reading (error 2)."},
  };
  const std::string out = folder + "/out.cpp";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.manifest ? c.manifest : "(no manifest)");
    unlink(m.c_str());
    if (c.manifest)
      writeContent(m, c.manifest);
    writeContent(out, "old");
    std::vector<std::string> args{"embed", m, out};
    args.insert(args.end(), c.extra.begin(), c.extra.end());
    const ToolRun run = orvtool(args);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.err.rfind("orvtool embed: " + c.error, 0), 0u) << run.err;
    ASSERT_FALSE(run.err.empty());
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_EQ(contentOf(out), "old");
  }
  EXPECT_EQ(filesIn(folder).size(), 6u); // res, work, abs.txt, out.cpp, stdout, stderr
}

TEST_F(OrvtoolEmbedTest, CommandLineErrors) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  };
  const Case cases[] = {
      {{}, "orvtool: missing subcommand"},
      {{"embedd"}, "orvtool: unknown subcommand 'embedd'"},
      {{"embed", "only-one"}, "orvtool embed: Not enough required arguments"},
  };
  for (const Case& c : cases) {
    const ToolRun run = orvtool(c.args);
    EXPECT_EQ(run.status, 2);
    EXPECT_EQ(run.err.rfind(c.error, 0), 0u) << run.err;
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
  }
  const ToolRun help = orvtool({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("orvtool embed MANIFEST OUT.cpp"), std::string::npos);
}

} // namespace
