#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "Audio/CAudioParamFilter.h"
#include "Audio/CAudioParamFilterDef.h"
#include "Audio/FilterTestSupport.h"
#include "Audio/ParamFilters/CAudioParamFilterBPM.h"
#include "Audio/ParamFilters/CAudioParamFilterBPMDef.h"
#include "Audio/ParamFilters/CAudioParamFilterBypassGroupSolo.h"
#include "Audio/ParamFilters/CAudioParamFilterBypassGroupSoloDef.h"
#include "Audio/ParamFilters/CAudioParamFilterCopy.h"
#include "Audio/ParamFilters/CAudioParamFilterCopyDef.h"
#include "Audio/ParamFilters/CAudioParamFilterMult.h"
#include "Audio/ParamFilters/CAudioParamFilterMultDef.h"
#include "Support/TestText.h"

namespace orv {
namespace {

using test::errorLines;
using test::str;
using Attrs = std::vector<std::pair<std::string, std::string>>;

// "p0,p1,...": n names.
std::string names(int n, const char* stem = "p") {
  std::string out;
  for (int i = 0; i < n; ++i) {
    if (i > 0)
      out += ',';
    out += stem;
    out += std::to_string(i);
  }
  return out;
}

class FilterDefTest : public test::CFilterFixture {};

TEST_F(FilterDefTest, DefinitionSplitsItsNamesAndNeedsBoth) {
  struct Case {
    const char* src;
    const char* dst;
    std::vector<std::string> srcNames;
    std::vector<std::string> dstNames;
    std::string message;
  };
  const std::vector<Case> cases = {
      {"a,,b,", "c", {"a", "b"}, {"c"}, ""},
      {"a, b", " c", {"a", " b"}, {" c"}, ""},
      {"", "c", {}, {}, "No source parameters defined."},
      {",,", "c", {}, {}, "No source parameters defined."},
      {"a", "", {"a"}, {}, "No destination parameters defined."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.src) + " / " + c.dst);
    Attrs attrs;
    if (*c.src)
      attrs.push_back({"src", c.src});
    if (*c.dst)
      attrs.push_back({"dst", c.dst});
    CObject* object = nullptr;
    const std::vector<std::string> lines =
        errorLines(makeObject(object, root, "audio:param-filter-mult", 'd' + std::to_string(++counter), attrs));
    auto* def = dynamic_cast<CAudioParamFilterDef*>(object);
    ASSERT_NE(def, nullptr);
    if (c.message.empty()) {
      EXPECT_EQ(lines, std::vector<std::string>{});
    } else {
      ASSERT_EQ(lines.size(), 2u);
      EXPECT_EQ(lines[0], c.message);
      EXPECT_EQ(lines[1].rfind("Sources/Audio/CAudioParamFilterDef(", 0), 0u) << lines[1];
      EXPECT_NE(lines[1].find(" // " + str(def->getFullName())), std::string::npos) << lines[1];
    }
    std::vector<std::string> src, dst;
    for (int32_t i = 0; i < def->getSrcNames().count(); ++i)
      src.push_back(str(*def->getSrcNames()[i]));
    for (int32_t i = 0; i < def->getDstNames().count(); ++i)
      dst.push_back(str(*def->getDstNames()[i]));
    EXPECT_EQ(src, c.srcNames);
    EXPECT_EQ(dst, c.dstNames);
  }
}

TEST_F(FilterDefTest, EachTagMakesItsKind) {
  struct Case {
    const char* tag;
    const std::type_info& def;
    const std::type_info& filter;
    int32_t srcCount, dstCount;
  };
  const std::vector<Case> cases = {
      {"audio:param-filter-bpm", typeid(CAudioParamFilterBPMDef), typeid(CAudioParamFilterBPM), 5, 1},
      {"audio:param-filter-bypass-group-solo", typeid(CAudioParamFilterBypassGroupSoloDef),
       typeid(CAudioParamFilterBypassGroupSolo), 1, 1},
      {"audio:param-filter-copy", typeid(CAudioParamFilterCopyDef), typeid(CAudioParamFilterCopy), 1, 1},
      {"audio:param-filter-mult", typeid(CAudioParamFilterMultDef), typeid(CAudioParamFilterMult), 2, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag);
    CAudioParamFilterDef* def = makeDef(c.tag, {{"src", "a"}, {"dst", "b"}});
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(typeid(*def), c.def);
    CAudioParamFilter* filter = def->newFilter();
    ASSERT_NE(filter, nullptr);
    EXPECT_EQ(typeid(*filter), c.filter);
    EXPECT_EQ(filter->getSrcCount(), c.srcCount);
    EXPECT_EQ(filter->getDstCount(), c.dstCount);
    delete filter;
  }
}

TEST_F(FilterDefTest, FilterChecksTheNumberOfNames) {
  struct Case {
    const char* tag;
    int src, dst;
    Attrs extra;
    std::vector<std::string> lines; // message, then the files of the location lines
  };
  const std::vector<Case> cases = {
      {"audio:param-filter-bpm", 4, 1, {},
       {"Not enough source parameters 4 defined in the param filter (required 5).", "Sources/Audio/CAudioParamFilter"}},
      {"audio:param-filter-bpm", 5, 1, {}, {}},
      {"audio:param-filter-mult", 9, 1, {}, {}},
      {"audio:param-filter-mult", 1, 1, {},
       {"Not enough source parameters 1 defined in the param filter (required 2).", "Sources/Audio/CAudioParamFilter",
        "Sources/Audio/ParamFilters/CAudioParamFilterMult"}},
      {"audio:param-filter-mult", 10, 1, {},
       {"Too many source parameters 10 defined in the param filter.", "Sources/Audio/CAudioParamFilter",
        "Sources/Audio/ParamFilters/CAudioParamFilterMult"}},
      {"audio:param-filter-bypass-group-solo", 1, 9, {}, {}},
      {"audio:param-filter-bypass-group-solo", 1, 10, {},
       {"Too many destination parameters 10 defined in the param filter.", "Sources/Audio/CAudioParamFilter"}},
      {"audio:param-filter-copy", 1, 10, {{"group-count", "2"}},
       {"Too many destination parameters 10 defined in the param filter.", "Sources/Audio/CAudioParamFilter",
        "Sources/Audio/ParamFilters/CAudioParamFilterCopy"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.tag) + " " + std::to_string(c.src) + "/" + std::to_string(c.dst));
    Attrs attrs = c.extra;
    attrs.push_back({"src", names(c.src, "s")});
    attrs.push_back({"dst", names(c.dst, "d")});
    CAudioParamFilterDef* def = makeDef(c.tag, attrs);
    ASSERT_NE(def, nullptr);
    std::vector<std::string> lines = errorLines(createFilter(def, "plugin.proc"));
    if (c.lines.empty()) {
      EXPECT_EQ(lines, std::vector<std::string>{});
      continue;
    }
    // The kind's lines, then the process's line with its path.
    ASSERT_EQ(lines.size(), c.lines.size() + 1);
    EXPECT_EQ(lines[0], c.lines[0]);
    for (size_t i = 1; i < c.lines.size(); ++i) {
      EXPECT_EQ(lines[i].rfind(c.lines[i] + "(", 0), 0u) << lines[i];
      EXPECT_EQ(lines[i].find(" // "), std::string::npos) << "no context: " << lines[i];
    }
    EXPECT_NE(lines.back().find(" // plugin.proc"), std::string::npos) << lines.back();
  }
}

TEST_F(FilterDefTest, CopyNeedsAValidGroupCount) {
  struct Case {
    const char* text; // null: no attribute
    std::string message;
  };
  const std::vector<Case> cases = {
      {"2", ""},
      {"0", "Invalid 'group-count' attribute value '0' defined."},
      {"-1", "Invalid 'group-count' attribute value '-1' defined."},
      {"x", "Invalid 'group-count' attribute value 'x' defined."},
      {nullptr, "Invalid 'group-count' attribute value '' defined."},
      // Group numbers stay below the whole-storage group.
      {"10000", "Invalid 'group-count' attribute value '10000' defined."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text ? c.text : "(none)");
    Attrs attrs = {{"src", "a"}, {"dst", "b"}};
    if (c.text != nullptr)
      attrs.push_back({"group-count", c.text});
    CAudioParamFilterDef* def = makeDef("audio:param-filter-copy", attrs);
    ASSERT_NE(def, nullptr);
    const std::vector<std::string> lines = errorLines(createFilter(def, "plugin.proc"));
    if (c.message.empty()) {
      EXPECT_EQ(lines, std::vector<std::string>{});
      continue;
    }
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], c.message);
    EXPECT_EQ(lines[1].rfind("Sources/Audio/ParamFilters/CAudioParamFilterCopy(", 0), 0u) << lines[1];
    EXPECT_EQ(lines[1].find(" // "), std::string::npos) << lines[1];
  }
}

TEST_F(FilterDefTest, NamesResolveFromTheProcessAndFollowRemaps) {
  CAudioParam* bpm = define("plugin.modMain.modTandemEcho.bpm", {{140}});
  CAudioParam* host = define("plugin.modMain.host-bpm", {{120}});
  CAudioParam* solo = define("plugin.modMain.io-params.channel-group-solo", {{0}});
  collector->addRemap(CString("plugin.modMain.modTandemEcho.alias"), CString("plugin.modMain.modTandemEcho.bpm"));
  ASSERT_EQ(errorLines(createFilter(makeDef("audio:param-filter-mult", {{"src", "alias,/plugin.modMain.host-bpm"},
                                                                        {"dst", "^x"}}),
                                    "plugin.modMain.modTandemEcho")),
            std::vector<std::string>{});
  ASSERT_EQ(errorLines(createFilter(makeDef("audio:param-filter-bypass-group-solo",
                                            {{"src", "io-params.channel-group-solo"}, {"dst", "group-solo-bypass"}}),
                                    "plugin.modMain")),
            std::vector<std::string>{});
  const CAudioParamFilter& mult = *filters[0];
  ASSERT_EQ(mult.getSources().count(), 2);
  EXPECT_EQ(mult.getSources()[0], bpm);
  EXPECT_EQ(mult.getSources()[1], host);
  EXPECT_EQ(mult.getDestinations()[0], collector->findParam(CString("plugin.modMain.x")));
  EXPECT_EQ(filters[1]->getSources()[0], solo);
  EXPECT_EQ(filters[1]->getDestinations()[0], collector->findParam(CString("plugin.modMain.group-solo-bypass")));
}

TEST_F(FilterDefTest, RefusesAFilterWhoseDestinationsLeadBackToItsSources) {
  for (const char* name : {"a", "b", "c", "d", "e"})
    define(std::string("p.") + name, {{1}});
  // a * b -> c, then c -> d.
  ASSERT_EQ(errorLines(createFilter(makeDef("audio:param-filter-mult", {{"src", "a,b"}, {"dst", "c"}}), "p")),
            std::vector<std::string>{});
  ASSERT_EQ(errorLines(createFilter(
                makeDef("audio:param-filter-copy", {{"src", "c"}, {"dst", "d"}, {"group-count", "1"}}), "p")),
            std::vector<std::string>{});
  struct Case {
    const char* tag;
    const char* src;
    const char* dst;
    const char* looped; // the source reached again, or null
  };
  const std::vector<Case> cases = {
      {"audio:param-filter-mult", "d,e", "b", "p.d"},     // b -> c -> d
      {"audio:param-filter-mult", "a,e", "a", "p.a"},     // its own source
      {"audio:param-filter-bypass-group-solo", "c", "a", "p.c"}, // a -> c
      {"audio:param-filter-mult", "d,e", "e,a", "p.d"},   // a second destination
      {"audio:param-filter-mult", "d,a", "e", nullptr},   // e feeds nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.src) + " -> " + c.dst);
    const size_t before = filters.size();
    const std::vector<std::string> lines = errorLines(
        createFilter(makeDef(c.tag, {{"src", c.src}, {"dst", c.dst}, {"group-count", "1"}}), "p"));
    if (c.looped == nullptr) {
      EXPECT_EQ(lines, std::vector<std::string>{});
      continue;
    }
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], std::string("The destinations of the param filter lead back to its source parameter '") +
                            c.looped + "'.");
    EXPECT_EQ(lines[1].rfind("Sources/Audio/CAudioParamFilter(", 0), 0u) << lines[1];
    EXPECT_EQ(filters.size(), before);
  }
  // The refused filters never attached: a write ends.
  set(param("p.a"), 3);
  EXPECT_EQ(value(param("p.c")), 3);
  EXPECT_EQ(value(param("p.d")), 3);
  EXPECT_EQ(value(param("p.e")), 3 * 3.0);
}

} // namespace
} // namespace orv
