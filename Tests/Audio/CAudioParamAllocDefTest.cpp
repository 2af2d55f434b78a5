#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "Audio/CAudioParamAllocDef.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamDef.h"
#include "Audio/CAudioParamSharedStorage.h"
#include "Audio/CAudioParamSubscriber.h"
#include "Audio/FilterTestSupport.h"
#include "Core/CAppDataGlobal.h"
#include "Core/CAppDataGroup.h"
#include "Core/CAppDataLocal.h"
#include "Support/CDataSetBuilder.h"
#include "Support/TestText.h"

namespace orv {
namespace {

using test::CDataSetBuilder;
using test::errorLines;
using test::str;

class AllocDefTest : public test::CFilterFixture {
protected:
  // The error lines of making one object by tag; out receives it.
  std::vector<std::string> make(CObject*& out, const std::string& tag,
                                const std::vector<std::pair<std::string, std::string>>& attrs) {
    return errorLines(makeObject(out, root, tag, 'd' + std::to_string(++counter), attrs));
  }
  static void expectLocation(const std::vector<std::string>& lines, const std::string& file, const CObject* def) {
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[1].rfind(file + "(", 0), 0u) << lines[1];
    EXPECT_EQ(lines[1].substr(lines[1].size() - def->getFullName().length()), str(def->getFullName()));
  }
};

TEST_F(AllocDefTest, AllocationReadsItsAttributes) {
  struct Case {
    const char* what;
    std::vector<std::pair<std::string, std::string>> attrs;
    std::string message; // empty: accepted
    int32_t index;
    bool allGroups, allElements, smooth;
  };
  const std::vector<Case> cases = {
      {"no name", {}, "Invalid parameter name specified.", 0, false, false, false},
      {"no name, negative index", {{"index", "-3"}}, "Invalid parameter name specified.", 0, false, false, false},
      {"negative index", {{"param-name", "freq"}, {"index", "-1"}}, "Invalid parameter's 'freq' index '-1' specified.",
       0, false, false, false},
      {"no index is slot 0", {{"param-name", "freq"}}, "", 0, false, false, false},
      {"flags",
       {{"param-name", "type"}, {"index", "3"}, {"is-smooth-update", "true"}},
       "",
       3,
       false,
       false,
       true},
      {"all groups and elements",
       {{"param-name", "panning"}, {"use-all-groups", "true"}, {"use-all-elements", "1"}},
       "",
       0,
       true,
       true,
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CObject* object = nullptr;
    const std::vector<std::string> lines = make(object, "audio:param-alloc", c.attrs);
    auto* def = dynamic_cast<CAudioParamAllocDef*>(object);
    ASSERT_NE(def, nullptr);
    if (!c.message.empty()) {
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines[0], c.message);
      expectLocation(lines, "Sources/Audio/CAudioParamAllocDef", def);
      continue;
    }
    EXPECT_EQ(lines, std::vector<std::string>{});
    EXPECT_EQ(def->index, c.index);
    EXPECT_EQ(def->useAllGroups, c.allGroups);
    EXPECT_EQ(def->useAllElements, c.allElements);
    EXPECT_EQ(def->isSmoothUpdate, c.smooth);
  }
}

TEST_F(AllocDefTest, SharedStorageReadsItsAttributes) {
  struct Case {
    std::vector<std::pair<std::string, std::string>> attrs;
    std::string message;
    CAppData* store;
  };
  const std::vector<Case> cases = {
      {{{"data-name", "d"}, {"storage-type", "local"}}, "Invalid parameter name specified.", nullptr},
      {{{"param", "meter-rmstime"}, {"storage-type", "local"}}, "Invalid shared data name specified.", nullptr},
      {{{"param", "p"}, {"data-name", "d"}}, "Invalid storage type \"\" specified.", nullptr},
      {{{"param", "p"}, {"data-name", "d"}, {"storage-type", "Local"}}, "Invalid storage type \"Local\" specified.",
       nullptr},
      {{{"param", "meter-rmstime"}, {"data-name", "integration-time"}, {"storage-type", "local"}}, "",
       &CAppDataLocal::instance()},
      {{{"param", "p"}, {"data-name", "d"}, {"storage-type", "group"}}, "", &CAppDataGroup::instance()},
      {{{"param", "p"}, {"data-name", "d"}, {"storage-type", "global"}}, "", &CAppDataGlobal::instance()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    CObject* object = nullptr;
    const std::vector<std::string> lines = make(object, "audio:param-shared-storage", c.attrs);
    auto* def = dynamic_cast<CAudioParamSharedStorage*>(object);
    ASSERT_NE(def, nullptr);
    if (!c.message.empty()) {
      ASSERT_FALSE(lines.empty());
      EXPECT_EQ(lines[0], c.message);
      expectLocation(lines, "Sources/Audio/CAudioParamSharedStorage", def);
      continue;
    }
    EXPECT_EQ(lines, std::vector<std::string>{});
    EXPECT_EQ(def->store, c.store);
  }
}

TEST_F(AllocDefTest, SharedStorageAsksTheCollectorForAMirror) {
  CObject* object = nullptr;
  ASSERT_EQ(make(object, "audio:param-shared-storage",
                 {{"param", "meter-rmstime"}, {"data-name", "integration-time"}, {"storage-type", "local"}}),
            std::vector<std::string>{});
  auto* def = dynamic_cast<CAudioParamSharedStorage*>(object);
  ASSERT_NE(def, nullptr);
  // A parameter without a value format is mirrored without touching the store.
  def->addTo(*collector, CString("plugin.modMain.meter-rmstime"));
  EXPECT_EQ(collector->getSharedCount(), 1);
  EXPECT_NE(collector->findParam(CString("plugin.modMain.meter-rmstime")), nullptr);
}

// A process definition "proc" with a converter, a global and a local
// parameter definition, and the allocations of a module.
class AllocBindTest : public AllocDefTest {
protected:
  void SetUp() override {
    AllocDefTest::SetUp();
    CDataSetBuilder b;
    const auto paramDef = [&b](const char* name, bool global, const char* def) {
      CDataSetBuilder::Attrs attrs = {{"element-size", "1"},
                                      {"converter", "shared::audio.paramcvt.real"},
                                      {"min-values", "0"},
                                      {"max-values", "10"},
                                      {"def-values", def}};
      if (global)
        attrs.push_back({"is-global", "true"});
      return b.child("audio:param", name, b.element(attrs));
    };
    const std::string bytes = b.finish(b.element(
        {}, {b.child("audio", "audio",
                     b.element({}, {b.child("core:object", "paramcvt",
                                            b.element({}, {b.child("audio:cvt-real", "real",
                                                                   b.element({{"decimals", "2"}}))}))})),
             b.child("audio:process-def", "proc",
                     b.element({}, {paramDef("gain", true, "2"), paramDef("drive", false, "3;4")}))}));
    ASSERT_EQ(errorLines(load(bytes)), std::vector<std::string>{});
    proc = root->findObject(CString("proc"));
    ASSERT_NE(proc, nullptr);
    ASSERT_NE(dynamic_cast<CAudioParamDef*>(proc->findChild(CString("gain"))), nullptr);
  }
  void TearDown() override {
    for (CAudioParamAllocDef::CSlot& slot : slots)
      CAudioParamAllocDef::unbindSlot(slot);
    AllocDefTest::TearDown();
  }
  CAudioParamAllocDef* alloc(const std::vector<std::pair<std::string, std::string>>& attrs) {
    CObject* object = nullptr;
    EXPECT_EQ(make(object, "audio:param-alloc", attrs), std::vector<std::string>{});
    return dynamic_cast<CAudioParamAllocDef*>(object);
  }
  const CAudioParamInfo& infoOf(const char* name) {
    return dynamic_cast<CAudioParamDef*>(proc->findChild(CString(name)))->getInfo();
  }

  CObject* proc = nullptr;
  uint8_t dirty = 0;
  std::vector<CAudioParamAllocDef::CSlot> slots = std::vector<CAudioParamAllocDef::CSlot>(8);
};

TEST_F(AllocBindTest, SlotsFollowGlobalOrRemappedParametersAndReadDefaultsOtherwise) {
  // A remapped local parameter follows the parameter the remap leads to.
  collector->addRemap(CString("plugin.p1.drive"), CString("plugin.drive"));
  struct Case {
    const char* what;
    const char* path;
    const char* name;
    bool allGroups;
    bool allElements;
    const char* followed; // full name, or null for fixed values
  };
  const std::vector<Case> cases = {
      {"global definition", "plugin.p0", "gain", false, false, "plugin.p0.gain"},
      {"global definition, all groups and elements", "plugin.p2", "gain", true, true, "plugin.p2.gain"},
      {"local definition, remapped", "plugin.p1", "drive", false, false, "plugin.drive"},
      {"local definition", "plugin.p0", "drive", false, false, nullptr},
      {"no definition", "plugin.p0", "none", false, false, nullptr},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(c.what);
    std::vector<std::pair<std::string, std::string>> attrs = {{"param-name", c.name}, {"index", std::to_string(i)}};
    if (c.allGroups)
      attrs.push_back({"use-all-groups", "true"});
    if (c.allElements)
      attrs.push_back({"use-all-elements", "true"});
    const int32_t before = collector->getParamCount();
    CAudioParamAllocDef::CSlot& slot = slots[i];
    alloc(attrs)->bindSlot(slot, *collector, CString(c.path), proc, 1, 2, &dirty);
    EXPECT_EQ(slot.index, int32_t(i));
    EXPECT_EQ(slot.useAllGroups, c.allGroups);
    if (c.followed == nullptr) {
      EXPECT_EQ(slot.param, nullptr);
      EXPECT_EQ(slot.subscriber, nullptr);
      EXPECT_EQ(collector->getParamCount(), before) << "no live parameter";
      continue;
    }
    CAudioParam* p = collector->findParam(CString(c.followed));
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(slot.param, p);
    EXPECT_EQ(slot.values, &p->getAudioCopy());
    ASSERT_NE(slot.subscriber, nullptr);
    EXPECT_EQ(slot.subscriber->group, c.allGroups ? -1 : 1);
    EXPECT_EQ(slot.subscriber->element, c.allElements ? -1 : 2);
    EXPECT_EQ(slot.subscriber->dirty, &dirty);
    EXPECT_EQ(p->getFirstSubscriber(), slot.subscriber);
  }
  EXPECT_EQ(slots[3].values, &infoOf("drive").defaultStorage);
  EXPECT_EQ(test::groupsOf(*slots[3].values), (std::vector<std::vector<double>>{{3}, {4}}));
  ASSERT_NE(slots[4].values, nullptr);
  EXPECT_EQ(slots[4].values->getGroupCount(), 0);

  // Unbinding ends the subscription.
  CAudioParam* followed = slots[0].param;
  CAudioParamAllocDef::unbindSlot(slots[0]);
  EXPECT_EQ(followed->getFirstSubscriber(), nullptr);
}

} // namespace
} // namespace orv
