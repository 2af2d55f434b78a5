// State names taken from bank lists in application data ("@name", "@/name").

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <stdlib.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Audio/CAudioPresetBankList.h"
#include "Audio/ParamTestSupport.h"
#include "Core/CAppData.h"
#include "Core/CAppDataGlobal.h"
#include "Core/CAppDataGroup.h"
#include "Core/CAppDataLocal.h"
#include "Core/CByteArray.h"
#include "Core/CString.h"
#include "Support/CScratchStores.h"
#include "Support/TestIdentity.h"
#include "Support/TestText.h"

namespace orv {
namespace {

using test::errorLines;
using test::str;
using testing::ElementsAre;
using testing::HasSubstr;

// The stores are the process's own: point them at a scratch folder before
// anything loads or saves.
// The stores are the process's own: point them at a scratch folder once,
// before anything loads or saves.
test::CScratchStoresEnvironment* const gStores = static_cast<test::CScratchStoresEnvironment*>(
    ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("statenames")));

using Banks = std::vector<std::vector<std::string>>;

CByteArray listRecord(const Banks& banks) {
  CAudioPresetBankList list;
  for (const auto& names : banks) {
    CAudioPresetBank* bank = list.banks.addNew();
    for (const std::string& name : names)
      bank->presets.addNew()->name = CString(name.c_str());
  }
  const test::Bytes bytes = test::saveBytes(list);
  CByteArray out;
  out.assign(bytes.data(), int32_t(bytes.size()));
  return out;
}

void store(CAppData& where, const char* name, const CByteArray& record) {
  ASSERT_EQ(errorLines(where.save(CString(name), record, nullptr, CAppData::kListBlockId)),
            std::vector<std::string>{});
}

std::vector<std::string> texts(const CStringArray& a) {
  std::vector<std::string> out;
  for (int32_t i = 0; i < a.count(); ++i)
    out.push_back(str(*a[i]));
  return out;
}

// Parses text into a fresh information that held other names before.
std::vector<std::string> parse(CAudioParamInfo& info, const char* text) {
  info.stateNames.add("old");
  info.stateShortNames.add("old");
  return errorLines(info.parseStateNames(CString("audio.def"), CString(text)));
}

TEST(CAudioParamStateNamesTest, NamesComeFromTheFirstStoredBank) {
  store(CAppDataGlobal::instance(), "names-global",
        listRecord({{"KTIO:Stereo", "KTIO:Dual Mono;DMono", "X:  Wide stereo image ; Widest  ", "NoPrefix",
                     "A:B:C", "K:Left|Right", "K:;", "K:", "K:;Short"},
                    {"KTIO:Second bank"}}));
  CAudioParamInfo info;
  ASSERT_EQ(parse(info, "@/names-global"), std::vector<std::string>{});
  // "|" has no meaning here: only ";" splits.
  EXPECT_THAT(texts(info.stateNames),
              ElementsAre("Stereo", "Dual Mono", "Wide stereo image", "NoPrefix", "B:C", "Left|Right", "", "", "Short"));
  EXPECT_THAT(texts(info.stateShortNames),
              ElementsAre("Stereo", "DMono", "Widest", "NoPrefi", "B:C", "Left|Ri", "", "", "Short"));
}

TEST(CAudioParamStateNamesTest, SlashChoosesTheGlobalStoreAndNoSlashTheLocalOne) {
  store(CAppDataGlobal::instance(), "names-both", listRecord({{"G:Global one", "G:Global two"}}));
  store(CAppDataLocal::instance(), "names-both", listRecord({{"L:Local"}}));
  struct Case {
    const char* text;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"@/names-both", {"Global one", "Global two"}},
      {"@names-both", {"Local"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CAudioParamInfo info;
    ASSERT_EQ(parse(info, c.text), std::vector<std::string>{});
    EXPECT_EQ(texts(info.stateNames), c.names);
    EXPECT_EQ(info.stateShortNames.count(), info.stateNames.count());
  }
}

TEST(CAudioParamStateNamesTest, ListsWithoutBanksOrPresetsGiveNoNames) {
  store(CAppDataLocal::instance(), "names-no-banks", listRecord({}));
  store(CAppDataLocal::instance(), "names-empty-bank", listRecord({{}, {"K:Later bank"}}));
  CByteArray negative;
  negative.assign("\xff\xff\xff\xff", 4);
  store(CAppDataLocal::instance(), "names-negative", negative);
  for (const char* text : {"@names-no-banks", "@names-empty-bank", "@names-negative"}) {
    SCOPED_TRACE(text);
    CAudioParamInfo info;
    ASSERT_EQ(parse(info, text), std::vector<std::string>{});
    EXPECT_EQ(info.stateNames.count(), 0);
    EXPECT_EQ(info.stateShortNames.count(), 0);
  }
}

TEST(CAudioParamStateNamesTest, MissingDataNamesTheAttributeText) {
  for (const char* text : {"@/names-absent", "@names-absent"}) {
    SCOPED_TRACE(text);
    CAudioParamInfo info;
    const std::vector<std::string> lines = parse(info, text);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string("No state names data available in '") + text + "'.");
    EXPECT_THAT(lines[1], HasSubstr("Sources/Audio/CAudioParamInfo( "));
    EXPECT_THAT(lines[1], HasSubstr(" // audio.def"));
    EXPECT_EQ(info.stateNames.count(), 0);
  }
}

TEST(CAudioParamStateNamesTest, DamagedOrBadlyNamedDataIsAnError) {
  // A file in the global store's folder that holds another kind of block.
  const std::string folder = gStores->config() + "/" + test::kTestMaker;
  ASSERT_EQ(std::system(("mkdir -p '" + folder + "'").c_str()), 0);
  std::ofstream(folder + "/names-garbage", std::ios::binary) << std::string("dstr\0\0\0\0\0\0\0\0", 12);

  const auto record = [](const test::CRecord& r) {
    CByteArray out;
    out.assign(r.bytes.data(), int32_t(r.bytes.size()));
    return out;
  };
  CByteArray shortCount;
  shortCount.assign("\x01\x00", 2);
  store(CAppDataLocal::instance(), "names-short-count", shortCount);
  store(CAppDataLocal::instance(), "names-long-name", record(test::CRecord().i32(1).i32(0x7fffffff)));
  store(CAppDataLocal::instance(), "names-many-presets", record(test::CRecord().i32(1).str("").i32(1000000)));
  store(CAppDataLocal::instance(), "names-cut-preset",
        record(test::CRecord().i32(1).str("").i32(2).str("K:One").i32(0).str("K:Tw")));

  struct Case {
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"@/names-garbage", "Invalid ID encountered when reading compressed data"},
      {"@names-short-count", "Premature end of memory resource"},
      {"@names-long-name", "String length 2147483647 too long in readString()."},
      {"@names-many-presets", "1000000"},
      {"@names-cut-preset", "Premature end of memory resource"},
      {"@/", "Invalid application data name ''."},
      {"@../names-global", "Invalid application data name '../names-global'."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CAudioParamInfo info;
    const std::vector<std::string> lines = parse(info, c.text);
    ASSERT_GE(lines.size(), 2u);
    EXPECT_THAT(lines[0], HasSubstr(c.message));
    EXPECT_THAT(lines.back(), HasSubstr("Sources/Audio/CAudioParamInfo( "));
    EXPECT_THAT(lines.back(), HasSubstr(" // audio.def"));
    EXPECT_EQ(info.stateNames.count(), 0);
    EXPECT_EQ(info.stateShortNames.count(), 0);
  }
}

} // namespace
} // namespace orv
