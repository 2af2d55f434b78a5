// The product's start-up run in this process over the static libraries.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Core/CApplication.h"
#include "Core/CByteArray.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CObject.h"
#include "Core/CResourceRegistry.h"
#include "Core/CSystem.h"
#include "Core/EmbeddedResourceRow.h"
#include "Support/CLogCapture.h"
#include "TandemEcho/CreatorTables.h"

namespace orv {
namespace {

std::string str(const CString& s) {
  return std::string(CString::copyNarrow(s).narrowData(), size_t(s.length()));
}

class TandemEchoStartupTest : public testing::Test {
protected:
  void SetUp() override {
    CApplication::setModuleTables(getCreatorTables(), EmbeddedResourceTable);
    ASSERT_EQ(createApplication(), nullptr);
    lines = capture.take();
  }
  void TearDown() override {
    finalizeApplication();
    if (CObject* root = CObject::getSharedRoot()) {
      CObject::setSharedRoot(nullptr);
      root->destroy();
    }
    CResourceRegistry::clear();
    CCreatorRegistry::instance().clear();
  }

  test::CLogCapture capture;
  std::vector<std::string> lines;
};

TEST_F(TandemEchoStartupTest, StartsCleanlyWithEveryTagAndTheProject) {
  // Nothing but the two start-up lines: no duplicate tag, no load error.
  ASSERT_EQ(lines.size(), 2u) << testing::PrintToString(lines);
  EXPECT_EQ(lines[0], "Initializing application...");
  EXPECT_THAT(lines[1], testing::StartsWith("loadXMLData \"SharedData.xml\" init time: "));
  EXPECT_EQ(CCreatorRegistry::instance().count(), kCreatorTagCount);
  EXPECT_EQ(kCreatorTagCount, 121);

  const CObject* project = CObject::getSharedRoot()->findObject(CString("shared::project"));
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(str(project->getTag()), "core:object");
  EXPECT_EQ(str(project->getAttrString("app-name")), "Tandem Echo");
  EXPECT_EQ(str(project->getAttrString("app-vendor")), "Orvalis");
  EXPECT_EQ(str(project->getAttrString("plugin-category-vst3")), "Fx|Delay");
  EXPECT_FALSE(project->getAttrString("app-version").isEmpty());
  const CString& uuid = project->getAttrString("plugin-uuid");
  EXPECT_EQ(uuid.length(), 36);
  uint8_t bytes[16];
  EXPECT_TRUE(CSystem::parseUUID(uuid, bytes));
}

TEST_F(TandemEchoStartupTest, UIColorNameDefaultIsAStringBlockHoldingGray) {
  const CResourceRegistry::CEntry* entry = CResourceRegistry::find(CString("AppDataLocal_uicolor-name"));
  ASSERT_NE(entry, nullptr);
  const uint8_t head[] = {0x64, 0x73, 0x74, 0x72, 0x08, 0x00, 0x00, 0x00, 0x09, 0x00, 0x24, 0x00};
  ASSERT_GE(entry->size, int32_t(sizeof head));
  EXPECT_EQ(std::memcmp(entry->data, head, sizeof head), 0);

  CMemoryReader block(entry->data, entry->size);
  CByteArray content;
  ASSERT_EQ(block.readCompressedData(content, 0x72747364u), nullptr); // "dstr"
  CMemoryReader item(content.data(), content.length());
  CString value;
  ASSERT_EQ(item.readString(value), nullptr);
  EXPECT_EQ(str(value), "Gray");
}

} // namespace
} // namespace orv
