#include "Core/CApplication.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CGlobalSeed.h"
#include "Core/CObject.h"
#include "Core/CResourceRegistry.h"
#include "Core/CreatorTable.h"
#include "Core/EmbeddedResourceRow.h"
#include "Support/CDataSetBuilder.h"
#include "Support/CLogCapture.h"

namespace orv {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;
using testing::StartsWith;

std::string str(const CString& s) {
  return std::string(CString::copyNarrow(s).narrowData(), size_t(s.length()));
}

std::vector<std::string> errorLines(CError* error) {
  std::vector<std::string> lines;
  if (error != nullptr) {
    for (int32_t i = 0; i < error->lineCount(); ++i)
      lines.push_back(str(error->line(i)));
    CError::release(error);
  }
  return lines;
}

#define ROW(tag) {tag, &CObject::create, &CObject::registerEvents}
#define END_ROW {nullptr, nullptr, nullptr}

// The second table repeats a tag of the first: its later rows are lost, the
// third table is still registered.
const CreatorTable kFirst[] = {ROW("core:object"), ROW("test:b"), END_ROW};
const CreatorTable kSecond[] = {ROW("core:object"), ROW("test:c"), END_ROW};
const CreatorTable kThird[] = {ROW("test:d"), END_ROW};
const CreatorTable* const kTables[] = {kFirst, kSecond, kThird, nullptr};

// A resource blob: the u32 count and the bytes.
std::string blob(const std::string& bytes) {
  std::string out;
  test::CDataSetBuilder::u32(out, uint32_t(bytes.size()));
  return out + bytes;
}

std::string sharedData() {
  test::CDataSetBuilder b;
  return b.finish(b.element({}, {b.child("core:object", "project", b.element({{"app-name", "Probe"}}))}));
}

class CApplicationTest : public testing::Test {
protected:
  void SetUp() override {
    CCreatorRegistry::instance().clear();
    CResourceRegistry::clear();
    ASSERT_EQ(CObject::getSharedRoot(), nullptr);
    ASSERT_EQ(CApplication::get(), nullptr);
    broken = blob("not a data set");
    good = blob(sharedData());
    // Two rows of one name: the later one counts.
    rows[0] = {broken.data(), "SharedData.xml"};
    rows[1] = {good.data(), "SharedData.xml"};
    rows[2] = {nullptr, ""};
  }
  void TearDown() override {
    finalizeApplication();
    if (CObject* root = CObject::getSharedRoot()) {
      CObject::setSharedRoot(nullptr);
      root->destroy();
    }
    CApplication::setModuleTables(nullptr, nullptr);
    CResourceRegistry::clear();
    CCreatorRegistry::instance().clear();
  }

  std::string broken;
  std::string good;
  EmbeddedResourceRow rows[3];
};

TEST_F(CApplicationTest, StartLogsInOrderRegistersTablesAndLoadsTheLaterSharedData) {
  test::CLogCapture capture;
  CApplication::setModuleTables(kTables, rows);
  ASSERT_EQ(createApplication(), nullptr);
  ASSERT_NE(CApplication::get(), nullptr);

  CCreatorRegistry& registry = CCreatorRegistry::instance();
  EXPECT_NE(registry.lookup(CString("core:object")), nullptr);
  EXPECT_NE(registry.lookup(CString("test:b")), nullptr);
  EXPECT_EQ(registry.lookup(CString("test:c")), nullptr);
  EXPECT_NE(registry.lookup(CString("test:d")), nullptr);
  EXPECT_EQ(registry.count(), 3);
  EXPECT_NE(registry.defaultClassInfo()->events.find("release-child-bridged"), nullptr);

  CObject* root = CObject::getSharedRoot();
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->getListenerId(), -1);
  EXPECT_EQ(root->getEventHost(), nullptr);
  EXPECT_EQ(root->getState(), 4);
  const CObject* project = root->findObject(CString("project"));
  ASSERT_NE(project, nullptr);
  EXPECT_EQ(str(project->getAttrString("app-name")), "Probe");
  EXPECT_FALSE(project->isReadOnly());

  finalizeApplication();
  EXPECT_EQ(CApplication::get(), nullptr);
  finalizeApplication(); // nothing left to finish

  const std::vector<std::string> lines = capture.lines();
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines.front(), "Initializing application...");
  EXPECT_EQ(lines.back(), "Finalizing application...");
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "Finalizing application..."), 1);
  size_t duplicate = lines.size(), loaded = lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].find("core:object") != std::string::npos && duplicate == lines.size())
      duplicate = i;
    if (lines[i].rfind("loadXMLData \"SharedData.xml\" init time: ", 0) == 0)
      loaded = i;
  }
  EXPECT_LT(duplicate, loaded) << "the duplicate tag is logged before the shared data loads";
  EXPECT_LT(loaded, lines.size() - 1);
}

TEST_F(CApplicationTest, SharedDataThatDoesNotLoadIsLoggedAndTheApplicationStays) {
  const EmbeddedResourceRow onlyBroken[] = {{broken.data(), "SharedData.xml"}, {nullptr, ""}};
  test::CLogCapture capture;
  CApplication::setModuleTables(kTables, onlyBroken);
  EXPECT_EQ(createApplication(), nullptr);
  EXPECT_NE(CApplication::get(), nullptr);
  ASSERT_NE(CObject::getSharedRoot(), nullptr);
  EXPECT_EQ(CObject::getSharedRoot()->getChildCount(), 0);
  const std::vector<std::string> lines = capture.lines();
  EXPECT_GT(lines.size(), 1u);
  for (const std::string& line : lines)
    EXPECT_THAT(line, testing::Not(StartsWith("loadXMLData")));
}

TEST_F(CApplicationTest, SecondSharedObjectAndRootWithoutSharedObjectFail) {
  CApplication::setModuleTables(kTables, nullptr);
  CApplication* application = new CApplication();

  CObject* out = reinterpret_cast<CObject*>(uintptr_t(0x10));
  EXPECT_THAT(errorLines(application->initRootObject(out, emptyString)),
              ElementsAre("No shared object created.", StartsWith("Sources/Core/CApplication(")));
  EXPECT_EQ(out, reinterpret_cast<CObject*>(uintptr_t(0x10)));

  ASSERT_EQ(application->initSharedObject(emptyString), nullptr);
  CObject* shared = CObject::getSharedRoot();
  ASSERT_NE(shared, nullptr);
  EXPECT_EQ(shared->getState(), 3);
  EXPECT_EQ(shared->getListenerId(), -1);
  CObject* child = nullptr;
  ASSERT_EQ(shared->addChild(child, CString("core:object"), CString("kept"), false), nullptr);

  EXPECT_THAT(errorLines(application->initSharedObject(CString("SharedData.xml"))),
              ElementsAre("Shared object already exists.", StartsWith("Sources/Core/CApplication(")));
  EXPECT_EQ(CObject::getSharedRoot(), shared);
  EXPECT_EQ(shared->getChildCount(), 1);

  test::CLogCapture capture;
  application->finish();
  EXPECT_THAT(capture.lines(), ElementsAre("Finalizing application..."));
}

TEST_F(CApplicationTest, RootsHaveTheirOwnEventHosts) {
  CApplication::setModuleTables(kTables, rows);
  ASSERT_EQ(createApplication(), nullptr);
  CApplication* application = CApplication::get();
  ASSERT_NE(application, nullptr);

  CObject* first = nullptr;
  CObject* second = nullptr;
  ASSERT_EQ(application->initRootObject(first, emptyString), nullptr);
  ASSERT_EQ(application->initRootObject(second, emptyString), nullptr);
  ASSERT_NE(first, nullptr);
  ASSERT_NE(second, nullptr);
  for (CObject* root : {first, second}) {
    EXPECT_EQ(root->getState(), 3);
    EXPECT_EQ(root->getParent(), nullptr);
    EXPECT_EQ(root->getRoot(), root);
    EXPECT_NE(root->getEventHost(), nullptr);
    EXPECT_EQ(root->getListenerId(), 0);
    EXPECT_EQ(root->getAttributes().count(), 0);
  }
  EXPECT_NE(first->getEventHost(), second->getEventHost());
  EXPECT_NE(first->getEventHostId(), second->getEventHostId());

  // A root whose data set does not load is destroyed; out stays as it was.
  CObject* failed = nullptr;
  EXPECT_FALSE(errorLines(application->initRootObject(failed, CString("NoSuchData.xml"))).empty());
  EXPECT_EQ(failed, nullptr);

  // A named data set loads into the new root like the shared one.
  CObject* loaded = nullptr;
  ASSERT_EQ(application->initRootObject(loaded, CString("SharedData.xml")), nullptr);
  EXPECT_NE(loaded->findObject(CString("project")), nullptr);
  EXPECT_EQ(loaded->getState(), 4);

  for (CObject* root : {first, second, loaded})
    root->destroy();
}

TEST(CGlobalSeed, ValuesFollowEachOtherAndAreUniqueAcrossThreads) {
  const uint64_t a = nextGlobalSeed();
  EXPECT_EQ(nextGlobalSeed(), a + 1);

  constexpr int kThreads = 4, kEach = 5000;
  std::vector<std::vector<uint64_t>> taken(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&taken, t] {
      for (int i = 0; i < kEach; ++i)
        taken[t].push_back(nextGlobalSeed());
    });
  for (std::thread& thread : threads)
    thread.join();
  std::set<uint64_t> all;
  for (const auto& values : taken)
    all.insert(values.begin(), values.end());
  EXPECT_EQ(all.size(), size_t(kThreads * kEach));
  EXPECT_EQ(*all.begin(), a + 2);
  EXPECT_EQ(*all.rbegin(), a + 1 + kThreads * kEach);
}

TEST(CGlobalSeed, AStartAgainGivesAnotherStartValue) {
  const uint64_t before = nextGlobalSeed();
  usleep(2000); // another time of day
  initGlobalSeed();
  const uint64_t after = nextGlobalSeed();
  EXPECT_NE(after, before + 1);
  EXPECT_NE(after, before);
}

} // namespace
} // namespace orv
