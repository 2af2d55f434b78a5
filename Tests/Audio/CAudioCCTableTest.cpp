#include "Audio/CAudioCCTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Audio/ExtParamTestSupport.h"
#include "Audio/ParamTestSupport.h"
#include "Core/CAppData.h"
#include "Core/CAppDataLocal.h"
#include "Core/CByteArray.h"
#include "Core/CInputStream.h"
#include "Core/CMemoryReader.h"
#include "Core/CWriteSeqBuffer.h"
#include "Support/CDataSetBuilder.h"
#include "Support/CLogCapture.h"
#include "Support/CScratchFolder.h"
#include "Support/TestFiles.h"
#include "Support/MakeChild.h"
#include "Support/TestIdentity.h"

namespace orv {
namespace {

using test::CLogCapture;
using test::CRecord;
using test::contentOf;
using test::errorLines;

// Sets an environment variable for the scope.
class CEnvVar {
public:
  CEnvVar(const char* name, const std::string& value) : mName(name) {
    if (const char* old = std::getenv(name))
      mOld = old;
    setenv(name, value.c_str(), 1);
  }
  ~CEnvVar() {
    if (mOld)
      setenv(mName, mOld->c_str(), 1);
    else
      unsetenv(mName);
  }

private:
  const char* mName;
  std::optional<std::string> mOld;
};

CByteArray toBytes(const test::Bytes& b) {
  CByteArray a;
  a.assign(b.data(), int32_t(b.size()));
  return a;
}

// One zlib block of that id, as the stores write it.
std::string block(const test::Bytes& content, uint32_t id) {
  CWriteSeqBuffer buffer;
  EXPECT_EQ(buffer.writeCompressedData(toBytes(content), id), nullptr);
  CByteArray bytes;
  buffer.getData(bytes);
  return std::string(reinterpret_cast<const char*>(bytes.data()), size_t(bytes.length()));
}

class CAudioCCTableTest : public test::ExtParamTreeTest {
protected:
  CAudioCCTableTest() : xdg("XDG_CONFIG_HOME", scratch.path + "/config"), home("HOME", scratch.path + "/home") {}

  void SetUp() override {
    ExtParamTreeTest::SetUp();
    a = collector->getParam("plugin.modMain.a");
    b = collector->getParam("plugin.modMain.b");
  }

  // The local store of the test identity.
  std::string localFolder() const {
    return scratch.path + "/config/" + test::kTestMaker + "/" + test::kTestCategory + "/" + test::kTestProduct;
  }
  std::string mapFile() const { return localFolder() + "/ccmap"; }

  void store(const CRecord& record) {
    ASSERT_EQ(errorLines(appData.save("ccmap", toBytes(record.bytes), nullptr, CAppData::kDataBlockId)),
              std::vector<std::string>{});
  }

  // A table of the instance reading from appData; initChilds must succeed.
  CAudioCCTable* makeTable(CAppData& from) {
    CObject* object = nullptr;
    EXPECT_EQ(errorLines(plugin->addChild(object, "audio:cctable", CString(("cctable" + std::to_string(++counter)).c_str()), false)),
              std::vector<std::string>{});
    auto* table = dynamic_cast<CAudioCCTable*>(object);
    EXPECT_NE(table, nullptr);
    if (table == nullptr)
      return nullptr;
    table->setStore(&from);
    EXPECT_EQ(errorLines(test::initChild(table, std::vector<std::pair<const char*, const char*>>{})),
              std::vector<std::string>{});
    return table;
  }

  // The bound slots by number, as parameter names.
  static std::map<int, std::string> slotsOf(CAudioCCTable* table) {
    std::map<int, std::string> out;
    for (int n = -1; n <= CAudioCCTable::kSlotCount; ++n)
      if (CAudioParam* p = table->getSlot(n))
        out[n] = test::str(p->getName());
    return out;
  }

  test::CScratchFolder scratch{"cctable"};
  CEnvVar xdg;
  CEnvVar home;
  CAppDataLocal appData;
  CAudioParam* a = nullptr;
  CAudioParam* b = nullptr;
};

const char* const kA = "plugin.modMain.a";
const char* const kB = "plugin.modMain.b";

TEST_F(CAudioCCTableTest, NoStoredMapGivesEmptySlots) {
  CLogCapture log;
  CAudioCCTable* table = makeTable(appData);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(slotsOf(table), (std::map<int, std::string>{}));
  for (int n = 0; n < CAudioCCTable::kSlotCount; ++n)
    EXPECT_EQ(table->getSlot(n), nullptr);
  EXPECT_EQ(log.lines(), std::vector<std::string>{});
}

TEST_F(CAudioCCTableTest, StoredMaps) {
  const std::string tooLong(CInputStream::kMaxStringBytes + 1, 'x');
  struct Case {
    const char* what;
    CRecord record;
    std::map<int, std::string> slots;
    std::vector<std::string> logged;
  };
  const std::vector<Case> cases = {
      {"two entries", CRecord().i32(2).i32(5).str(kA).i32(127).str(kB), {{5, kA}, {127, kB}}, {}},
      {"count 0 before an entry", CRecord().i32(0).i32(5).str(kA), {}, {}},
      {"a negative count", CRecord().i32(-3).i32(5).str(kA), {}, {}},
      {"a count of 3 with one complete entry", CRecord().i32(3).i32(7).str(kA).i32(8), {{7, kA}},
       {"Premature end of memory resource", "Sources/Audio/CAudioCCTable("}},
      {"numbers 128 and -1", CRecord().i32(3).i32(128).str(kA).i32(-1).str(kB).i32(0).str(kB), {{0, kB}},
       {"Controller number 128 for 'plugin.modMain.a' is outside 0 to 127",
        "Controller number -1 for 'plugin.modMain.b' is outside 0 to 127"}},
      {"names that are not full parameter names",
       CRecord()
           .i32(7)
           .i32(1).str("^.param-collector")
           .i32(2).str("shared::plugin.modMain.a")
           .i32(3).str("/plugin.modMain.a")
           .i32(4).str("modMain.a")
           .i32(5).str("PLUGIN.MODMAIN.A")
           .i32(6).str("plugin.modMain.a ")
           .i32(9).str("plugin.modMain.c"),
       {}, {}},
      {"a later entry of a number wins", CRecord().i32(4).i32(3).str(kA).i32(3).str(kB).i32(4).str(kA).i32(4).str("x"),
       {{3, kB}}, {}},
      {"a name over the limit", CRecord().i32(2).i32(2).str(kA).i32(3).str(tooLong), {{2, kA}},
       {"String length 61441 too long"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    store(c.record);
    const int32_t params = collector->getParamCount();
    CLogCapture log;
    CAudioCCTable* table = makeTable(appData);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(slotsOf(table), c.slots);
    EXPECT_EQ(collector->getParamCount(), params);
    for (const std::string& part : c.logged)
      EXPECT_TRUE(log.contains(part)) << part << "\n" << log.text();
    if (c.logged.empty()) {
      EXPECT_EQ(log.lines(), std::vector<std::string>{});
    }
  }
}

TEST_F(CAudioCCTableTest, ADamagedFileGivesAnEmptyTableAndStays) {
  ASSERT_EQ(std::system(("mkdir -p '" + localFolder() + "'").c_str()), 0);
  const std::string damaged = "not a block at all";
  std::ofstream(mapFile(), std::ios::binary | std::ios::trunc) << damaged;
  CLogCapture log;
  CAudioCCTable* table = makeTable(appData);
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(slotsOf(table), (std::map<int, std::string>{}));
  EXPECT_TRUE(log.contains("Sources/Audio/CAudioCCTable(")) << log.text();
  EXPECT_EQ(contentOf(mapFile()), damaged);
}

TEST_F(CAudioCCTableTest, TheStoredMapSurvivesARoundTrip) {
  store(CRecord().i32(3).i32(64).str(kB).i32(1).str(kA).i32(200).str(kA));
  CAudioCCTable* table = makeTable(appData);
  ASSERT_NE(table, nullptr);
  const std::map<int, std::string> expected{{1, kA}, {64, kB}};
  ASSERT_EQ(slotsOf(table), expected);

  ASSERT_EQ(errorLines(table->saveTable()), std::vector<std::string>{});
  // The stored form: the count, then the entries by number.
  EXPECT_EQ(contentOf(mapFile()),
            block(CRecord().i32(2).i32(1).str(kA).i32(64).str(kB).bytes, CAppData::kDataBlockId));

  // Another process reads it back.
  CAppDataLocal fresh;
  CAudioCCTable* again = makeTable(fresh);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(slotsOf(again), expected);

  // An empty table stores a count of 0.
  store(CRecord().i32(0));
  CAudioCCTable* empty = makeTable(appData);
  ASSERT_NE(empty, nullptr);
  ASSERT_EQ(errorLines(empty->saveTable()), std::vector<std::string>{});
  EXPECT_EQ(contentOf(mapFile()), block(CRecord().i32(0).bytes, CAppData::kDataBlockId));
}

TEST_F(CAudioCCTableTest, ATableWithoutACollectorBindsNothing) {
  store(CRecord().i32(1).i32(5).str(kA));
  CObject* object = nullptr;
  ASSERT_EQ(errorLines(root->addChild(object, "audio:cctable", "lonely", false)), std::vector<std::string>{});
  auto* table = dynamic_cast<CAudioCCTable*>(object);
  ASSERT_NE(table, nullptr);
  table->setStore(&appData);
  ASSERT_EQ(errorLines(table->loadTable()), std::vector<std::string>{});
  EXPECT_EQ(slotsOf(table), (std::map<int, std::string>{}));
}

// The plug-in template's order: the table comes after the host-visible
// parameters and binds the parameters they created. Loaded as a data set,
// so the table reads the process's own local store.
TEST_F(CAudioCCTableTest, ALoadedInstanceBindsItsHostVisibleParameters) {
  ASSERT_EQ(errorLines(CAppDataLocal::instance().save(
                "ccmap",
                toBytes(CRecord()
                            .i32(3)
                            .i32(1).str("plugin.modMain.bypass-enable")
                            .i32(2).str("plugin.modMain.modTandemEcho.delay")
                            .i32(3).str("plugin.modMain.modTandemEcho.feedback")
                            .bytes),
                nullptr, CAppData::kDataBlockId)),
            std::vector<std::string>{});
  test::CDataSetBuilder d;
  auto entry = [&d](const char* name, const char* param, const char* group) {
    return d.child("audio:ext-param", name,
                   d.element({{"param-collector", "plugin.param-collector"},
                              {"ext-name", name},
                              {"param-name", param},
                              {"group", group},
                              {"element-index", "0"}}));
  };
  const std::string bytes = d.finish(d.element(
      {}, {d.child("core:object", "plugin",
                   d.element({}, {d.child("audio:audio-env", "audio-env", d.element({})),
                                  d.child("audio:param-collector", "param-collector",
                                          d.element({{"env", "plugin.audio-env"}})),
                                  d.child("audio:ext-param-list", "ext-param-list",
                                          d.element({{"index", "0"}, {"group", "0"}},
                                                    {entry("Bypass", "plugin.modMain.bypass-enable", "0"),
                                                     d.child("core:object", "note", d.element({})),
                                                     entry("2Delay", "plugin.modMain.modTandemEcho.delay", "1")})),
                                  d.child("audio:cctable", "cctable", d.element({}))}))}));
  CObject* instance = CObject::create();
  instance->initRoot(nullptr);
  CMemoryReader reader(bytes.data(), int32_t(bytes.size()));
  ASSERT_EQ(errorLines(instance->loadDataSet(reader, false)), std::vector<std::string>{});

  auto* entries = dynamic_cast<CAudioExtParamList*>(instance->findObject("plugin.ext-param-list"));
  auto* table = dynamic_cast<CAudioCCTable*>(instance->findObject("plugin.cctable"));
  ASSERT_NE(entries, nullptr);
  ASSERT_NE(table, nullptr);
  ASSERT_EQ(entries->getCount(), 2);
  EXPECT_EQ(test::str(entries->getEntry(0)->getExtName()), "Bypass");
  EXPECT_EQ(test::str(entries->getEntry(1)->getExtName()), "2Delay");
  EXPECT_EQ(entries->getEntry(1)->getGroup(), 1);
  EXPECT_EQ(table->getStore(), &CAppDataLocal::instance());
  // The feedback parameter does not exist yet: its controller stays free.
  EXPECT_EQ(table->getSlot(1), entries->getEntry(0)->getParam());
  EXPECT_EQ(table->getSlot(2), entries->getEntry(1)->getParam());
  EXPECT_EQ(table->getSlot(3), nullptr);
  EXPECT_NE(table->getSlot(1), nullptr);
  instance->destroy();
}

} // namespace
} // namespace orv
