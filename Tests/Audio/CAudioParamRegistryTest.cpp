#include "Audio/CAudioParamRegistry.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "Audio/CAudioParamTestSupport.h"

namespace orv {
namespace {

using test::CollectorTest;
using test::errorLines;
using test::str;

class CAudioParamRegistryTest : public CollectorTest {};

TEST_F(CAudioParamRegistryTest, DefNameRemapGivesPairsOrFailsNamingTheValue) {
  struct Case {
    const char* text;
    std::vector<std::pair<std::string, std::string>> pairs;
    bool fails;
  };
  const Case cases[] = {
      {"plugin=audio", {{"plugin", "audio"}}, false},
      {"a=b  c=d", {{"a", "b"}, {"c", "d"}}, false},
      {"a==b", {{"a", "b"}}, false},
      {"a=", {}, true},
      {"=b", {}, true},
      {"a=b=c", {}, true},
      {"x=y a=b=c", {}, true},
  };
  int n = 0;
  for (const Case& c : cases) {
    CObject* made = nullptr;
    const std::string name = "reg" + std::to_string(n++);
    const std::vector<std::string> lines = errorLines(tryMake(
        plugin, "audio:param-registry", name, {{"param-collector", "^param-collector"}, {"def-name-remap", c.text}},
        &made));
    if (c.fails) {
      ASSERT_GE(lines.size(), 2u) << c.text;
      EXPECT_EQ(lines[0], std::string("Invalid remapping string '") + c.text + "' defined.");
      EXPECT_EQ(lines[1].rfind("Sources/Audio/CAudioParamRegistry(", 0), 0u);
      EXPECT_NE(lines[1].find(" // plugin." + name), std::string::npos);
      continue;
    }
    EXPECT_EQ(lines, std::vector<std::string>{}) << c.text;
    auto* r = dynamic_cast<CAudioParamRegistry*>(made);
    ASSERT_NE(r, nullptr);
    std::vector<std::pair<std::string, std::string>> got;
    for (int32_t i = 0; i < r->getRemapFrom().count(); ++i)
      got.emplace_back(str(*r->getRemapFrom()[i]), str(*r->getRemapTo()[i]));
    EXPECT_EQ(got, c.pairs) << c.text;
  }
}

TEST_F(CAudioParamRegistryTest, InitNeedsTheCollector) {
  CObject* made = nullptr;
  const std::vector<std::string> lines = errorLines(tryMake(plugin, "audio:param-registry", "lost", {}, &made));
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back().rfind("Sources/Audio/CAudioParamRegistry(", 0), 0u);
}

TEST_F(CAudioParamRegistryTest, BindingNeedsANameLongerThanThePrefix) {
  CAudioParamRegistry* none = makeRegistry("none", "");
  CAudioParamRegistry* master = makeRegistry("param-registry", "plugin.modMain", false, {{"is-master", "true"}});
  EXPECT_EQ(str(none->getHierarchyPrefix()), ".");
  EXPECT_EQ(str(master->getHierarchyPrefix()), "plugin.modMain.");
  CAudioParam* p = collector->getParam(CString("plugin.modMain.io-params.in-routing"));
  CAudioParam* top = collector->getParam(CString("plugin.modMain."));
  EXPECT_FALSE(none->bindParam(p));
  EXPECT_TRUE(master->bindParam(p));
  EXPECT_FALSE(master->bindParam(top));
  EXPECT_FALSE(master->bindParam(collector->getParam(CString("plugin.modMainx.a"))));
  EXPECT_EQ(master->findBoundParam(CString("io-params.in-routing")), p);
  EXPECT_EQ(master->getBoundCount(), 1);
}

TEST_F(CAudioParamRegistryTest, NamingRegistriesAreRecordedForOrdinaryRegistries) {
  CAudioParamRegistry* routing = makeRegistry("param-registry-io", "plugin.io", false,
                                              {{"preset-name-param", "plugin.io.name"}, {"id", "KTIO"}});
  CAudioParamRegistry* master =
      makeRegistry("param-registry", "plugin", false, {{"preset-name-param", "plugin.preset-name"}, {"is-master", "true"}});
  EXPECT_EQ(str(routing->getId()), "KTIO");
  CAudioParam* nameParam = collector->getParam(CString("plugin.io.name"));
  EXPECT_EQ(routing->getPresetNameParam(), nameParam);
  CAudioParam* p = collector->getParam(CString("plugin.io.gain"));
  collector->bindAll();
  CArray<CAudioParamRegistry*, 4> naming;
  p->getNamingRegistries(naming);
  ASSERT_EQ(naming.count(), 1);
  EXPECT_EQ(naming[0], routing);
  nameParam->getNamingRegistries(naming);
  EXPECT_EQ(naming.count(), 0);
  (void)master;
  // Leaving the tree takes it off its parameters and the collector.
  routing->destroy();
  p->getNamingRegistries(naming);
  EXPECT_EQ(naming.count(), 0);
  EXPECT_EQ(collector->findRegistry(CString("plugin.param-registry-io")), nullptr);
}

} // namespace
} // namespace orv
