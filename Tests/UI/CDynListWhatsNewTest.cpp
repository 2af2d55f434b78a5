// The history list: the rows made from the shared root's "whatsnew"
// entries, whatever the list id, with separators only between entries.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Core/CStringArray.h"
#include "Core/CreatorTable.h"
#include "Support/CScratchStores.h"
#include "Support/CViewTestTree.h"
#include "UI/CDynListWhatsNew.h"

namespace orv {
namespace {

using test::str;
using Lines = std::vector<std::string>;

const auto* const gStores = ::testing::AddGlobalTestEnvironment(new test::CScratchStoresEnvironment("whatsnew"));

const CreatorTable kRows[] = {
    {"ui:dynlist-whats-new", &CDynListWhatsNew::create, &CDynListWhatsNew::registerEvents},
    {"content", &CObject::create, &CObject::registerEvents},
    {nullptr, nullptr, nullptr},
};

class CDynListWhatsNewTest : public test::CViewTestFixture {
protected:
  void SetUp() override {
    test::CViewTestFixture::SetUp();
    ASSERT_EQ(CObject::registerCreators(kRows), nullptr);
    tree = std::make_unique<test::CViewTestTree>();
  }
  void TearDown() override {
    tree.reset();
    test::CViewTestFixture::TearDown();
  }
  // A shared-root entry with one "p" child per paragraph, each holding one
  // "content" child per line.
  void entry(const char* name, const char* version, const char* date, const std::vector<Lines>& paragraphs) {
    CObject* e = tree->addObject(tree->shared, "core:object", name, {{"version", version}, {"date", date}});
    ASSERT_NE(e, nullptr) << name;
    for (size_t p = 0; p < paragraphs.size(); ++p) {
      CObject* paragraph = tree->addObject(e, "core:object", ("p" + std::to_string(p)).c_str());
      ASSERT_NE(paragraph, nullptr);
      for (size_t q = 0; q < paragraphs[p].size(); ++q)
        ASSERT_NE(tree->addObject(paragraph, "content", ("c" + std::to_string(q)).c_str(),
                                  {{"value", paragraphs[p][q]}}),
                  nullptr);
    }
  }
  static Lines items(CDynList* list, int32_t listId, const Lines& before = {}) {
    CStringArray out;
    for (const std::string& b : before)
      out.add(CString(b.c_str()));
    list->getListItems(listId, out);
    Lines l;
    for (int32_t i = 0; i < out.count(); ++i)
      l.push_back(str(*out[i]));
    return l;
  }

  std::unique_ptr<test::CViewTestTree> tree;
};

TEST_F(CDynListWhatsNewTest, VersionLinesBulletsAndSeparatorsBetweenEntries) {
  // Another child first: the list still opens with the first entry's line.
  ASSERT_NE(tree->addObject(tree->shared, "core:object", "project", {{"version", "9"}}), nullptr);
  entry("whatsnew-1-1", "1.1.0", "2026-12-20", {{"Faster meters."}, {"Two", "lines"}});
  ASSERT_NE(tree->addObject(tree->shared, "core:object", "news-whatsnew", {{"version", "8"}}), nullptr);
  entry("whatsnew-1-0", "1.0.0", "2026-11-02", {});
  entry("whatsnew", "0.9", "", {{""}});
  auto* list = tree->add<CDynListWhatsNew>(tree->ui, "ui:dynlist-whats-new", "news");
  ASSERT_NE(list, nullptr);
  const std::string bullet = "[IMG=is.button#DynListCircle:ListItemMarker] ";
  const Lines expected = {
      "[B]Version 1.1.0, 2026-12-20[/B]",
      bullet + "Faster meters.",
      bullet + "Two",
      bullet + "lines",
      "[IMG=is.button#HR:Action]",
      "[B]Version 1.0.0, 2026-11-02[/B]",
      "[IMG=is.button#HR:Action]",
      "[B]Version 0.9, [/B]",
      bullet,
  };
  for (const int32_t id : {0, -1, 12})
    EXPECT_EQ(items(list, id, {"stale"}), expected) << "list " << id << " (emptied first)";
  EXPECT_EQ(list->getItemValue(0, 0), -1) << "no item records";
}

TEST_F(CDynListWhatsNewTest, NoEntriesGiveAnEmptyList) {
  ASSERT_NE(tree->addObject(tree->shared, "core:object", "project"), nullptr);
  auto* list = tree->add<CDynListWhatsNew>(tree->ui, "ui:dynlist-whats-new", "news");
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(items(list, 0, {"stale"}), Lines{});
  EXPECT_EQ(str(list->getItemTitle(0, 0)), "");
}

} // namespace
} // namespace orv
