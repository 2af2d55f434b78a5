#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamRemapDef.h"
#include "Audio/FilterTestSupport.h"
#include "Support/CDataSetBuilder.h"
#include "Support/TestText.h"

namespace orv {
namespace {

using test::CDataSetBuilder;
using test::errorLines;
using test::str;
using Pairs = std::vector<std::pair<std::string, std::string>>;

class RemapDefTest : public test::CFilterFixture {
protected:
  // Loads one remapping definition "r" with these attributes and one
  // "content" child per text; the error's lines, and the pairs read.
  std::vector<std::string> loadRemap(const CDataSetBuilder::Attrs& attrs, const std::vector<std::string>& contents,
                                     Pairs* pairs = nullptr, const std::string& name = "r") {
    CDataSetBuilder b;
    std::vector<std::string> children;
    for (size_t i = 0; i < contents.size(); ++i)
      children.push_back(b.child("content", 'c' + std::to_string(i), b.element({{"value", contents[i]}})));
    const std::string bytes = b.finish(b.element({}, {b.child("audio:param-remap", name, b.element(attrs, children))}));
    std::vector<std::string> lines = errorLines(load(bytes));
    if (pairs != nullptr) {
      pairs->clear();
      if (const auto* def = dynamic_cast<const CAudioParamRemapDef*>(root->findChild(CString(name.c_str()))))
        for (const CAudioParamRemapDef::CRemap& r : def->getRemaps())
          pairs->emplace_back(str(r.orig), str(r.target));
    }
    return lines;
  }
  CAudioParamRemapDef* remapDef(const std::string& name) {
    return dynamic_cast<CAudioParamRemapDef*>(root->findChild(CString(name.c_str())));
  }
};

TEST_F(RemapDefTest, ReadsPairsFromAttributesAndRules) {
  struct Case {
    const char* what;
    CDataSetBuilder::Attrs attrs;
    std::vector<std::string> contents;
    Pairs pairs;
  };
  const std::vector<Case> cases = {
      {"attributes", {{"orig", "a"}, {"new", "b"}}, {}, {{"a", "b"}}},
      {"rules split at blanks", {}, {"x=y z=w"}, {{"x", "y"}, {"z", "w"}}},
      {"rules ended by ;", {}, {"x = y; z = w;"}, {{"x", "y"}, {"z", "w"}}},
      {"two = side by side", {}, {"a==b"}, {{"a", "b"}}},
      {"one rule with ;", {}, {"enable = ^bypass-enable;"}, {{"enable", "^bypass-enable"}}},
      {"empty rule between ;", {}, {"a=b;;c=d"}, {{"a", "b"}, {"c", "d"}}},
      {"rules on lines",
       {},
       {"modChannelPan.panning = panning;\n  modGrouping.modFeedbackGain.gain = feedback;\n"},
       {{"modChannelPan.panning", "panning"}, {"modGrouping.modFeedbackGain.gain", "feedback"}}},
      {"attributes first, then each content in order",
       {{"new", "/plugin.modMain.meter-rmstime"}, {"orig", "modMeterOut.rms-time"}},
       {"p=q", "", "r=s"},
       {{"modMeterOut.rms-time", "/plugin.modMain.meter-rmstime"}, {"p", "q"}, {"r", "s"}}},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pairs pairs;
    EXPECT_EQ(loadRemap(c.attrs, c.contents, &pairs, "ok" + std::to_string(++n)), std::vector<std::string>{});
    EXPECT_EQ(pairs, c.pairs);
  }
}

TEST_F(RemapDefTest, RefusesMalformedRulesAndEmptyDefinitions) {
  struct Case {
    const char* what;
    CDataSetBuilder::Attrs attrs;
    std::vector<std::string> contents;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"orig without new", {{"orig", "a"}}, {}, "No remappings defined."},
      {"only an empty content", {}, {""}, "No remappings defined."},
      {"blanks around = without ;", {}, {"x = y"}, "Invalid remapping string 'x = y' defined."},
      {"rule without ;", {}, {"enable = ^bypass-enable"}, "Invalid remapping string 'enable = ^bypass-enable' defined."},
      {"three names", {}, {"a=b=c"}, "Invalid remapping string 'a=b=c' defined."},
      {"one name", {}, {"a=b; c"}, "Invalid remapping string 'a=b; c' defined."},
      {"empty second name", {}, {"a= ;"}, "Invalid remapping string 'a= ;' defined."},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string name = "bad" + std::to_string(++n);
    const std::vector<std::string> lines = loadRemap(c.attrs, c.contents, nullptr, name);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], c.message);
    EXPECT_EQ(lines[1].rfind("Sources/Audio/CAudioParamRemapDef(", 0), 0u) << lines[1];
    EXPECT_NE(lines[1].find(" // " + name), std::string::npos) << lines[1];
  }
}

TEST_F(RemapDefTest, ResolvesNamesAgainstTheInstancePath) {
  struct Case {
    const char* name;
    const char* base;
    const char* full;
  };
  const std::vector<Case> cases = {
      {"^^x", "plugin.modMain.modA", "plugin.x"},
      {"/plugin.y", "plugin.modMain.modA", "plugin.y"},
      {"/plugin.y", "other", "plugin.y"},
      {"x", "plugin.modMain.modA", "plugin.modMain.modA.x"},
      {"modChannelPan.panning", "plugin.modMain.modTandemEcho", "plugin.modMain.modTandemEcho.modChannelPan.panning"},
      {"^bypass-enable", "plugin.modMain.modBypass", "plugin.modMain.bypass-enable"},
      {".x", "a.b", "a.b.x"},
      {"^", "a.b", "a"},
      {"", "a.b", "a.b"},
      {"^^^x", "a.b", ".x"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " from " + c.base);
    EXPECT_EQ(str(CAudioParamRemapDef::resolveName(CString(c.name), CString(c.base))), c.full);
  }
}

TEST_F(RemapDefTest, EnteredRemapsLeadModuleParametersToPluginParameters) {
  ASSERT_EQ(loadRemap({{"orig", "modMeterOut.rms-time"}, {"new", "/plugin.modMain.meter-rmstime"}},
                      {"modChannelPan.panning = panning; modGrouping.modFeedbackGain.gain = feedback;"}),
            std::vector<std::string>{});
  ASSERT_EQ(errorLines(remapDef("r")->enterRemaps(*collector, CString("plugin.modMain.modTandemEcho"))),
            std::vector<std::string>{});
  EXPECT_EQ(collector->getRemapCount(), 3);
  EXPECT_EQ(collector->getParamRemapped(CString("plugin.modMain.modTandemEcho.modChannelPan.panning")),
            param("plugin.modMain.modTandemEcho.panning"));
  EXPECT_EQ(collector->getParamRemapped(CString("plugin.modMain.modTandemEcho.modMeterOut.rms-time")),
            param("plugin.modMain.meter-rmstime"));
  EXPECT_TRUE(collector->isRemapped(CString("plugin.modMain.modTandemEcho.modGrouping.modFeedbackGain.gain")));
}

TEST_F(RemapDefTest, RefusesARemapThatLeadsBackToItself) {
  // a -> b is in place; each case is one more definition entered at "p".
  ASSERT_EQ(loadRemap({}, {"a=b"}, nullptr, "base"), std::vector<std::string>{});
  ASSERT_EQ(errorLines(remapDef("base")->enterRemaps(*collector, CString("p"))), std::vector<std::string>{});
  struct Case {
    const char* rules;
    const char* message; // empty: accepted
  };
  const std::vector<Case> cases = {
      {"b=a", "Remapping 'p.b' to 'p.a' leads back to 'p.b'."},
      {"c=c", "Remapping 'p.c' to 'p.c' leads back to 'p.c'."},
      {"x=y y=x", "Remapping 'p.y' to 'p.x' leads back to 'p.y'."},
      {"b=c c=/p.a", "Remapping 'p.c' to 'p.a' leads back to 'p.c'."},
      {"a=c", ""}, // replaces a -> b
      {"b=a", ""}, // now a -> c, so b -> a -> c ends
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rules);
    const std::string name = 'd' + std::to_string(++n);
    ASSERT_EQ(loadRemap({}, {c.rules}, nullptr, name), std::vector<std::string>{});
    const int32_t before = collector->getRemapCount();
    const std::vector<std::string> lines = errorLines(remapDef(name)->enterRemaps(*collector, CString("p")));
    if (*c.message == 0) {
      EXPECT_EQ(lines, std::vector<std::string>{});
      continue;
    }
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], c.message);
    EXPECT_NE(lines[1].find(" // " + name), std::string::npos) << lines[1];
    // Nothing of a refused definition is entered.
    EXPECT_EQ(collector->getRemapCount(), before);
  }
  EXPECT_EQ(collector->getParamRemapped(CString("p.b")), param("p.c"));
}

} // namespace
} // namespace orv
