#include "Core/CSharedAttribute.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "Core/CAppData.h"
#include "Core/CAppDataGlobal.h"
#include "Core/CAppDataGroup.h"
#include "Core/CAppDataListener.h"
#include "Core/CAppDataLocal.h"
#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CMemoryReaderStatic.h"
#include "Core/CObject.h"
#include "Core/CObjectEventHost.h"
#include "Core/CString.h"
#include "Platform/CMainLoop.h"
#include "Support/CDataSetBuilder.h"
#include "Support/CLogCapture.h"
#include "Support/CScratchStores.h"
#include "Support/MakeChild.h"
#include "Support/TestCreators.h"
#include "Support/TestIdentity.h"
#include "Support/TestText.h"

namespace orv {
namespace {

using test::str;
using test::errorLines;

bool endsWith(const std::string& text, const std::string& tail) {
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// The stores are the process's own: point them at a scratch folder once,
// before anything loads or saves.
// The stores are the process's own: point them at a scratch folder once,
// before anything loads or saves.
test::CScratchStoresEnvironment* const gStores = static_cast<test::CScratchStoresEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("sharedattr")));

// Records every value its "frames-per-second" handler sees.
class CFpsProbe : public CObject {
public:
  static CObject* create() { return new CFpsProbe(); }
  static void registerEvents(CClassInfo* info) {
    CObject::registerEvents(info);
    ORV_BIND_ATTR(info, "frames-per-second", CFpsProbe, onFps);
  }
  CError* onFps(CAttrValue& value) {
    CString text;
    value.getText(text);
    seen.push_back(str(text));
    return nullptr;
  }
  std::vector<std::string> seen;
};

// Counts the notifications of one data name and keeps the last origin.
class CSaveCounter : public CAppDataListener<void> {
public:
  void update(const CUpdateRecord* record) override {
    ++count;
    origin = record->origin;
  }
  std::atomic<int> count{0};
  const void* origin = nullptr;
};

using Attrs = std::vector<std::pair<std::string, std::string>>;

class CSharedAttributeTest : public ::testing::Test {
protected:
  void SetUp() override {
    CCreatorRegistry::instance().clear();
    loop.reset();
    ASSERT_TRUE(test::registerTestCreators());
    CClassInfo* info = CObject::newClassInfo();
    CFpsProbe::registerEvents(info);
    ASSERT_EQ(CObject::registerCreator(CString("test:fps-probe"), &CFpsProbe::create, info), nullptr);
    // With a shared root, loaded objects stay writable.
    shared = CObject::create();
    shared->initRoot(nullptr);
    CObject::setSharedRoot(shared);
  }
  void TearDown() override {
    for (CObject* r : roots)
      r->destroy();
    CObject::setSharedRoot(nullptr);
    shared->destroy();
    loop.reset();
    CCreatorRegistry::instance().clear();
  }

  // An instance's interface root: "ui" (the bridge owner) with the settings
  // group "global-data" holding shared attributes, one child per entry of
  // sharedAttrs, and a settings object that follows "frames-per-second" by
  // scheme. withBridge false puts a plain object at "ui".
  CObject* newInstance(const std::vector<std::pair<std::string, Attrs>>& sharedAttrs, bool withBridge = true) {
    test::CDataSetBuilder b;
    std::vector<std::string> entries;
    for (const auto& [name, attrs] : sharedAttrs)
      entries.push_back(b.child("core:shared-attribute", name, b.element(attrs)));
    const std::string settings =
        b.child("test:fps-probe", "settings",
                b.element({{"frames-per-second", "{*/ui.global-data.frames-per-second frames-per-second?none}"}}));
    const std::string ui =
        b.child(withBridge ? "ui:ui-event-bridge" : "core:object", "ui",
                b.element({}, {b.child("core:object", "global-data", b.element({}, entries)), settings}));
    bytes.push_back(b.finish(b.element({}, {ui})));

    CObject* r = CObject::create();
    r->initRoot(new CObjectEventHost());
    roots.push_back(r);
    const std::string& data = bytes.back();
    CMemoryReaderStatic reader(data.data(), int32_t(data.size()));
    EXPECT_EQ(errorLines(r->loadDataSet(reader, false)), std::vector<std::string>{});
    return r;
  }
  void destroyInstance(CObject* r) {
    std::erase(roots, r);
    r->destroy();
  }
  static CSharedAttribute* sharedOf(CObject* instance, const std::string& name) {
    return dynamic_cast<CSharedAttribute*>(instance->findObject(CString(("ui.global-data." + name).c_str())));
  }
  static CFpsProbe* settingsOf(CObject* instance) {
    return dynamic_cast<CFpsProbe*>(instance->findObject(CString("ui.settings")));
  }
  static std::string attr(CObject* object, const char* name) { return str(object->getAttrString(name)); }

  // Made and initialised the way a data set makes it, without a bridge.
  CError* makeShared(const Attrs& attrs, CSharedAttribute** out = nullptr, const char* name = "entry") {
    CObject* r = CObject::create();
    r->initRoot(nullptr);
    roots.push_back(r);
    CObject* group = nullptr;
    EXPECT_EQ(r->addChild(group, CString("core:object"), CString("group"), false), nullptr);
    CObject* child = nullptr;
    EXPECT_EQ(group->addChild(child, CString("core:shared-attribute"), CString(name), false), nullptr);
    auto* attribute = dynamic_cast<CSharedAttribute*>(child);
    EXPECT_NE(attribute, nullptr);
    if (out)
      *out = attribute;
    return test::initChild(attribute, attrs);
  }

  plat::CMainLoop& loop = plat::CMainLoop::instance();
  CObject* shared = nullptr;
  std::vector<CObject*> roots;
  std::vector<std::string> bytes;
};

TEST_F(CSharedAttributeTest, InitErrors) {
  struct Case {
    Attrs attrs;
    std::string message;
  };
  const Case cases[] = {
      {{{"attribute", "value"}}, "Invalid storage type \"\" specified."},
      {{{"storage-type", "Local"}, {"attribute", "value"}}, "Invalid storage type \"Local\" specified."},
      {{{"storage-type", " global"}, {"attribute", "value"}}, "Invalid storage type \" global\" specified."},
      {{{"storage-type", "global"}}, "No attached attribute name specified."},
      {{{"storage-type", "group"}, {"attribute", ""}}, "No attached attribute name specified."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    CSharedAttribute* attribute = nullptr;
    const std::vector<std::string> lines = errorLines(makeShared(c.attrs, &attribute));
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], c.message);
    EXPECT_EQ(lines[1].rfind("Sources/Core/CSharedAttribute( ", 0), 0u) << lines[1];
    EXPECT_TRUE(endsWith(lines[1], " ) // group.entry")) << lines[1];
    // It follows no store and writes nothing.
    EXPECT_EQ(attribute->getStore(), nullptr);
    EXPECT_EQ(attribute->getListener().notifier(), nullptr);
    EXPECT_FALSE(errorLines(attribute->setSharedValue(CString("1"))).empty());
    EXPECT_EQ(attribute->update(), nullptr);
  }
}

TEST_F(CSharedAttributeTest, StoreAndDataNameFromTheAttributes) {
  const std::string maker = std::string("/") + test::kTestMaker + "/";
  const std::string group = maker + test::kTestCategory + "/";
  const std::string local = group + test::kTestProduct + "/";
  struct Case {
    const char* type;
    const char* name;     // the object's name
    const char* dataName; // "data-name", or null
    CAppData* store;
    std::string file;     // below the config folder
  };
  const Case cases[] = {
      {"global", "sel-global", nullptr, &CAppDataGlobal::instance(), maker + "sel-global"},
      {"group", "sel-group", nullptr, &CAppDataGroup::instance(), group + "sel-group"},
      // The object's name, not the attribute's.
      {"local", "sel-ui-scale", nullptr, &CAppDataLocal::instance(), local + "sel-ui-scale"},
      {"local", "sel-empty", "", &CAppDataLocal::instance(), local + "sel-empty"},
      {"local", "sel-named", "sel-other", &CAppDataLocal::instance(), local + "sel-other"},
  };
  CAppData* const stores[] = {&CAppDataGlobal::instance(), &CAppDataGroup::instance(), &CAppDataLocal::instance()};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Attrs attrs{{"storage-type", c.type}, {"attribute", "scale"}};
    if (c.dataName)
      attrs.emplace_back("data-name", c.dataName);
    CSharedAttribute* attribute = nullptr;
    ASSERT_EQ(errorLines(makeShared(attrs, &attribute, c.name)), std::vector<std::string>{});
    EXPECT_EQ(attribute->getStore(), c.store);
    EXPECT_EQ(attribute->getListener().key(), c.store->getDataId(attribute->getDataName()));

    ASSERT_EQ(attribute->setSharedValue(CString("1.5")), nullptr);
    EXPECT_TRUE(exists(gStores->config() + c.file)) << c.file;
    for (CAppData* store : stores) {
      const std::string expected = store == c.store ? "1.5" : "absent";
      EXPECT_EQ(str(store->loadString(attribute->getDataName(), CString("absent"))), expected);
    }
  }
}

TEST_F(CSharedAttributeTest, InitTakesTheStoredValueElseTheDefault) {
  CAppDataGlobal& store = CAppDataGlobal::instance();
  ASSERT_EQ(store.saveString(CString("init-stored"), CString("true"), nullptr), nullptr);
  ASSERT_EQ(store.saveString(CString("init-braces"), CString("{full-name}"), nullptr), nullptr);

  struct Case {
    const char* name;
    const char* defValue; // null: none given
    std::string expected;
    CAttrValue::Kind kind;
  };
  const Case cases[] = {
      {"init-stored", "false", "true", CAttrValue::kBool},
      {"init-unset", "0.5", "0.5", CAttrValue::kText},
      {"init-unset", "40", "40", CAttrValue::kInt},
      {"init-unset", nullptr, "", CAttrValue::kEmpty},
      // Stored text is taken as it is.
      {"init-braces", "", "{full-name}", CAttrValue::kText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + (c.defValue ? c.defValue : "(none)"));
    Attrs attrs{{"storage-type", "global"}, {"attribute", "value"}};
    if (c.defValue)
      attrs.emplace_back("def-value", c.defValue);
    CSharedAttribute* attribute = nullptr;
    ASSERT_EQ(errorLines(makeShared(attrs, &attribute, c.name)), std::vector<std::string>{});
    EXPECT_EQ(attr(attribute, "value"), c.expected);
    const CAttrValue* value = attribute->getAttributes().findValue("value");
    EXPECT_EQ(value ? value->kind() : CAttrValue::kEmpty, c.kind);
  }
  // A default is only a default: nothing was stored for it.
  EXPECT_EQ(str(store.loadString(CString("init-unset"), CString("absent"))), "absent");
}

TEST_F(CSharedAttributeTest, AChangeReachesEveryInstanceThroughItsBridge) {
  const std::vector<std::pair<std::string, Attrs>> sharedAttrs = {
      {"frames-per-second", {{"storage-type", "global"}, {"attribute", "frames-per-second"}, {"def-value", "40"}}},
  };
  CObject* first = newInstance(sharedAttrs);
  CObject* second = newInstance(sharedAttrs);
  CSharedAttribute* writer = sharedOf(first, "frames-per-second");
  CSharedAttribute* other = sharedOf(second, "frames-per-second");
  ASSERT_NE(writer, nullptr);
  ASSERT_NE(other, nullptr);
  EXPECT_EQ(attr(writer, "frames-per-second"), "40");
  EXPECT_EQ(attr(settingsOf(second), "frames-per-second"), "40");

  CAppDataGlobal& store = CAppDataGlobal::instance();
  CSaveCounter counter;
  const CString dataName("frames-per-second");
  counter.setNotifier(&store, &dataName);
  EXPECT_EQ(store.listenerCount(store.getDataId(dataName)), 3);

  ASSERT_EQ(writer->setSharedValue(CString("60")), nullptr);
  EXPECT_EQ(counter.count, 1);
  EXPECT_EQ(counter.origin, writer);
  // Only posted so far, one delivery per instance, the writer's own too.
  EXPECT_EQ(attr(writer, "frames-per-second"), "40");
  EXPECT_EQ(attr(other, "frames-per-second"), "40");
  EXPECT_EQ(loop.pendingCount(), 2);

  EXPECT_EQ(loop.runPending(), 2);
  for (CObject* instance : {first, second}) {
    EXPECT_EQ(attr(sharedOf(instance, "frames-per-second"), "frames-per-second"), "60");
    // The settings object followed at once, through its handler.
    CFpsProbe* settings = settingsOf(instance);
    EXPECT_EQ(attr(settings, "frames-per-second"), "60");
    EXPECT_EQ(settings->seen, (std::vector<std::string>{"40", "60"}));
  }

  // A save by someone else (no shared attribute) is followed the same way.
  ASSERT_EQ(store.saveString(dataName, CString("25"), nullptr), nullptr);
  EXPECT_EQ(loop.runPending(), 2);
  EXPECT_EQ(attr(writer, "frames-per-second"), "25");
  EXPECT_EQ(attr(other, "frames-per-second"), "25");
  counter.setNotifier(nullptr);
}

TEST_F(CSharedAttributeTest, ARemovedInstanceGetsNothingFurther) {
  const std::vector<std::pair<std::string, Attrs>> sharedAttrs = {
      {"removed-fps", {{"storage-type", "global"}, {"attribute", "fps"}, {"def-value", "40"}}},
      {"removed-ui-scale", {{"storage-type", "local"}, {"attribute", "scale"}, {"def-value", "1.0"}}},
  };
  CObject* first = newInstance(sharedAttrs);
  CObject* second = newInstance(sharedAttrs);
  CObject* third = newInstance(sharedAttrs);
  CSharedAttribute* writer = sharedOf(first, "removed-fps");
  CAppDataGlobal& store = CAppDataGlobal::instance();
  const int64_t key = store.getDataId(CString("removed-fps"));
  EXPECT_EQ(store.listenerCount(key), 3);

  // Gone before its delivery ran: the delivery is dropped.
  ASSERT_EQ(writer->setSharedValue(CString("30")), nullptr);
  EXPECT_EQ(loop.pendingCount(), 3);
  destroyInstance(second);
  EXPECT_EQ(store.listenerCount(key), 2);
  EXPECT_EQ(loop.runPending(), 3);
  EXPECT_EQ(attr(sharedOf(first, "removed-fps"), "fps"), "30");
  EXPECT_EQ(attr(sharedOf(third, "removed-fps"), "fps"), "30");

  // Only the shared attribute removed, its bridge still there: the
  // same, and later saves reach only the others.
  CSharedAttribute* leaving = sharedOf(third, "removed-fps");
  ASSERT_EQ(writer->setSharedValue(CString("20")), nullptr);
  leaving->destroy();
  EXPECT_EQ(store.listenerCount(key), 1);
  loop.runPending();
  ASSERT_EQ(writer->setSharedValue(CString("10")), nullptr);
  EXPECT_EQ(loop.pendingCount(), 1);
  loop.runPending();
  EXPECT_EQ(attr(writer, "fps"), "10");
  // The third instance's other shared attribute still follows its own name.
  ASSERT_EQ(sharedOf(first, "removed-ui-scale")->setSharedValue(CString("1.25")), nullptr);
  EXPECT_EQ(loop.runPending(), 2);
  EXPECT_EQ(attr(sharedOf(third, "removed-ui-scale"), "scale"), "1.25");
}

TEST_F(CSharedAttributeTest, WithoutABridgeOnlyInitLoads) {
  const std::vector<std::pair<std::string, Attrs>> sharedAttrs = {
      {"nobridge-fps", {{"storage-type", "global"}, {"attribute", "fps"}, {"def-value", "40"}}},
  };
  CObject* bridged = newInstance(sharedAttrs);
  CObject* plain = newInstance(sharedAttrs, false);
  ASSERT_EQ(sharedOf(plain, "nobridge-fps")->setSharedValue(CString("50")), nullptr);
  // Posted for the bridged instance only; the writer keeps its value.
  EXPECT_EQ(loop.runPending(), 1);
  EXPECT_EQ(attr(sharedOf(bridged, "nobridge-fps"), "fps"), "50");
  EXPECT_EQ(attr(sharedOf(plain, "nobridge-fps"), "fps"), "40");
  // A new one takes the stored value.
  CObject* later = newInstance(sharedAttrs, false);
  EXPECT_EQ(attr(sharedOf(later, "nobridge-fps"), "fps"), "50");
}

TEST_F(CSharedAttributeTest, AFailedSaveIsReturnedAndAnnouncedToNobody) {
  const std::vector<std::pair<std::string, Attrs>> sharedAttrs = {
      {"bad", {{"storage-type", "local"}, {"attribute", "value"}, {"data-name", "../bad"}, {"def-value", "x"}}},
  };
  test::CLogCapture capture;
  CObject* first = newInstance(sharedAttrs);
  CObject* second = newInstance(sharedAttrs);
  CSharedAttribute* writer = sharedOf(first, "bad");
  EXPECT_EQ(attr(writer, "value"), "x");
  const std::vector<std::string> lines = errorLines(writer->setSharedValue(CString("y")));
  ASSERT_FALSE(lines.empty());
  EXPECT_TRUE(endsWith(lines.back(), " ) // ui.global-data.bad")) << lines.back();
  EXPECT_EQ(loop.pendingCount(), 0);
  EXPECT_EQ(attr(sharedOf(second, "bad"), "value"), "x");
  EXPECT_FALSE(exists(gStores->config() + "/bad"));
}

TEST_F(CSharedAttributeTest, SavesFromAnotherThreadArePostedToTheOwnerThread) {
  const std::vector<std::pair<std::string, Attrs>> sharedAttrs = {
      {"threaded", {{"storage-type", "group"}, {"attribute", "value"}, {"def-value", "0"}}},
  };
  CObject* instance = newInstance(sharedAttrs);
  CSharedAttribute* attribute = sharedOf(instance, "threaded");
  constexpr int kSaves = 100;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 1; i <= kSaves; ++i)
      EXPECT_EQ(CAppDataGroup::instance().saveString(CString("threaded"), CString::fromInt(i), nullptr), nullptr);
    done = true;
  });
  // Meanwhile the owner thread keeps changing the object.
  int rounds = 0;
  while (!done) {
    ASSERT_EQ(attribute->setAttrInt(CString(("scratch-" + std::to_string(rounds % 64)).c_str()), rounds, true),
              nullptr);
    ++rounds;
  }
  writer.join();
  EXPECT_EQ(loop.runPending(), kSaves);
  EXPECT_EQ(attr(attribute, "value"), std::to_string(kSaves));
}

TEST_F(CSharedAttributeTest, InstancesComeAndGoWhileAnotherThreadSaves) {
  const std::vector<std::pair<std::string, Attrs>> sharedAttrs = {
      {"churn", {{"storage-type", "group"}, {"attribute", "value"}, {"def-value", "0"}}},
  };
  CObject* kept = newInstance(sharedAttrs);
  constexpr int kSaves = 50;
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 1; i <= kSaves; ++i) {
      EXPECT_EQ(CAppDataGroup::instance().saveString(CString("churn"), CString::fromInt(i), nullptr), nullptr);
      // Leaves the store's lock to the owner thread now and then.
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    done = true;
  });
  int rounds = 0;
  while (!done || rounds < 3) {
    CObject* passing = newInstance(sharedAttrs);
    loop.runPending();
    destroyInstance(passing);
    ++rounds;
  }
  writer.join();
  loop.runPending();
  EXPECT_EQ(attr(sharedOf(kept, "churn"), "value"), std::to_string(kSaves));
  EXPECT_EQ(CAppDataGroup::instance().listenerCount(CAppDataGroup::instance().getDataId(CString("churn"))), 1);
}

} // namespace
} // namespace orv
