#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeList.h"
#include "Audio/CAudioParamChangeNode.h"
#include "Audio/CAudioParamData.h"
#include "Audio/CAudioParamStorage.h"
#include "Audio/ParamTestSupport.h"

using namespace orv;
using namespace orv::test;
using testing::ElementsAre;

namespace {

// Parameters are only compared by address here.
CAudioParam* fakeParam(int i) {
  static char slots[8];
  return reinterpret_cast<CAudioParam*>(&slots[i]);
}

constexpr CAudioParamFormat kFloat1{1, CAudioParamFormat::kFloat, false, false};
constexpr CAudioParamFormat kString{1, CAudioParamFormat::kString, false, false};

// A run [start, start + count) whose element e holds base + e, or for string
// data an item with that number as text.
struct CRun {
  CRun(const CAudioParamFormat& format, int32_t group, int32_t start, int32_t count, bool truncate, double base) {
    change.setFormat(format);
    change.group = group;
    change.start = start;
    change.count = count;
    change.truncate = truncate;
    for (int32_t i = 0; i < count; ++i) {
      const double v = base + start + i;
      if (format.hasItems()) {
        values.push_back(double(table.addString(CString::fromInt(int32_t(v)))));
      } else {
        for (int32_t c = 0; c < format.elementSize; ++c)
          values.push_back(v + c / 10.0);
      }
    }
    change.values = values.empty() ? nullptr : values.data();
    change.items = &table;
  }
  CRun(const CRun&) = delete;
  CAudioParamChange change;
  std::vector<double> values;
  CAudioParamData table;
};

// What a storage holds after the changes, as text per element.
std::vector<std::string> applied(const CAudioParamFormat& f, int32_t initial,
                                 const std::vector<const CAudioParamChange*>& changes) {
  CAudioParamStorage s;
  CAudioParamData table;
  const double def = f.hasItems() ? double(table.addString("d")) : -1.0;
  s.setFormat(f);
  s.setDefaultsRow(&def, 1, &table);
  CRun init(f, 0, 0, initial, true, 0);
  s.assign(init.change);
  for (const CAudioParamChange* c : changes)
    s.assign(*c);
  std::vector<std::string> out;
  for (int32_t e = 0; e < s.getElementCount(0); ++e) {
    const double v = s.getGroup(0)[e];
    out.push_back(f.hasItems() ? narrow(s.items.getString(CAudioParamStorage::toItemId(v)))
                               : std::to_string(int(v)));
  }
  return out;
}

int32_t itemCount(const CAudioParamChangeNode& node) {
  return node.table.getCount();
}

} // namespace

struct FoldCase {
  const char* name;
  int32_t nodeStart, nodeCount;
  bool nodeTruncate;
  int32_t start, count;
  bool truncate;
  bool folds;
  int32_t start2, count2;
  bool truncate2;
};

TEST(CAudioParamChangeListTest, FoldingRules) {
  const std::vector<FoldCase> cases = {
      {"adjacent after", 10, 2, false, 12, 2, false, true, 10, 4, false},
      {"gap after", 10, 2, false, 13, 1, false, false, 10, 2, false},
      {"adjacent before", 10, 2, false, 8, 2, false, true, 8, 4, false},
      {"gap before", 10, 2, false, 7, 2, false, false, 10, 2, false},
      {"gap before, truncating", 10, 2, false, 7, 2, true, true, 7, 2, true},
      {"inside", 10, 10, false, 12, 2, false, true, 10, 10, false},
      {"inside, truncating", 10, 10, false, 12, 2, true, true, 10, 4, true},
      {"covering", 10, 2, false, 5, 10, false, true, 5, 10, false},
      {"covering a truncating node", 10, 2, true, 5, 10, false, true, 5, 10, true},
      {"overlapping the head", 10, 10, false, 8, 4, false, true, 8, 12, false},
      {"overlapping the tail", 10, 4, false, 12, 6, false, true, 10, 8, false},
      {"after a truncating node", 10, 2, true, 12, 2, false, true, 10, 4, true},
      {"inside a truncating node", 10, 10, true, 11, 1, false, true, 10, 10, true},
      {"same start, shorter", 10, 5, false, 10, 2, false, true, 10, 5, false},
      {"same start, truncating", 10, 5, false, 10, 2, true, true, 10, 2, true},
      {"empty change at the end, truncating", 10, 5, false, 12, 0, true, true, 10, 2, true},
      {"empty node", 10, 0, false, 10, 3, false, true, 10, 3, false},
  };
  for (const CAudioParamFormat& f : {kFloat1, kString}) {
    for (const FoldCase& c : cases) {
      SCOPED_TRACE(std::string(c.name) + (f.hasItems() ? " (strings)" : ""));
      CRun first(f, 0, c.nodeStart, c.nodeCount, c.nodeTruncate, 100);
      CRun second(f, 0, c.start, c.count, c.truncate, 200);
      CAudioParamChangeNode node(fakeParam(0), first.change);
      EXPECT_EQ(node.merge(second.change), c.folds);
      EXPECT_EQ(node.change.start, c.start2);
      EXPECT_EQ(node.change.count, c.count2);
      EXPECT_EQ(node.change.truncate, c.truncate2);
      EXPECT_EQ(node.change.values, node.change.count > 0 ? node.array.items() : nullptr);
      if (f.hasItems()) {
        EXPECT_EQ(itemCount(node), node.change.count);
      }
      if (!c.folds)
        continue;
      // The folded node does what the two changes did one after the other.
      for (int32_t initial : {0, 3, 11, 25}) {
        SCOPED_TRACE(initial);
        EXPECT_EQ(applied(f, initial, {&node.change}), applied(f, initial, {&first.change, &second.change}));
      }
    }
  }
}

TEST(CAudioParamChangeListTest, OtherFormatsAreNotFolded) {
  CRun first(kFloat1, 0, 0, 2, false, 0);
  CAudioParamChangeNode node(fakeParam(0), first.change);
  for (const CAudioParamFormat& f : {CAudioParamFormat{2, 0, false, false}, kString,
                                     CAudioParamFormat{1, 0, true, false}, CAudioParamFormat{1, 0, false, true}}) {
    CRun other(f, 0, 0, 1, false, 50);
    EXPECT_FALSE(node.merge(other.change));
  }
  EXPECT_EQ(node.change.count, 2);
  EXPECT_THAT(std::vector<double>(node.array.begin(), node.array.end()), ElementsAre(0, 1));
}

TEST(CAudioParamChangeListTest, NodesOwnTheirValuesAndItems) {
  CAudioParamChangeNode* node;
  {
    CRun strings(kString, 1, 0, 3, true, 7);
    strings.change.source = &strings;
    node = new CAudioParamChangeNode(fakeParam(1), strings.change);
    EXPECT_EQ(node->change.source, &strings);
  }
  EXPECT_EQ(node->param, fakeParam(1));
  EXPECT_EQ(node->change.items, &node->table);
  EXPECT_EQ(node->change.values, node->array.items());
  EXPECT_EQ(narrow(node->table.getString(CAudioParamStorage::toItemId(node->change.values[2]))), "9");
  {
    // Folding clones the change's items; the replaced ones leave the node.
    CRun later(kString, 1, 1, 1, false, 50);
    EXPECT_TRUE(node->merge(later.change));
  }
  EXPECT_EQ(itemCount(*node), 3);
  std::vector<std::string> texts;
  for (int32_t i = 0; i < node->change.count; ++i)
    texts.push_back(narrow(node->table.getString(CAudioParamStorage::toItemId(node->change.values[i]))));
  EXPECT_THAT(texts, ElementsAre("7", "51", "9"));
  delete node;

  // More than 8 doubles go to a pool block of the node's own.
  CRun wide(CAudioParamFormat{4, 0, false, false}, 0, 0, 5, false, 0);
  CAudioParamChangeNode big(fakeParam(0), wide.change);
  EXPECT_EQ(big.array.count(), 20);
  EXPECT_NE(big.change.values, wide.change.values);
  EXPECT_FALSE(big.array.isInline());
}

namespace {

std::vector<std::string> describe(const CAudioParamChangeList& list) {
  std::vector<std::string> out;
  for (const CAudioParamChangeNode* n = list.head; n; n = n->next) {
    std::string d = 'p' + std::to_string(reinterpret_cast<const char*>(n->param) - reinterpret_cast<const char*>(fakeParam(0))) +
                    " g" + std::to_string(n->change.group) + " [" + std::to_string(n->change.start) + "," +
                    std::to_string(n->change.start + n->change.count) + ")";
    out.push_back(d);
  }
  if (list.head) {
    EXPECT_EQ(list.tail->next, nullptr);
  }
  return out;
}

void add(CAudioParamChangeList& list, int p, const CAudioParamChange& c) {
  list.append(new CAudioParamChangeNode(fakeParam(p), c));
}

} // namespace

TEST(CAudioParamChangeListTest, TryMergeFoldsIntoTheLastNodeAfterAWholeStorageNode) {
  CAudioParamChangeList list;
  CRun a(kFloat1, 0, 0, 2, false, 0);
  CRun whole(kFloat1, CAudioParamChange::kWholeStorage, 0, 1, true, 0);
  CRun b(kFloat1, 0, 5, 1, false, 0);
  add(list, 1, a.change);
  add(list, 2, a.change);
  add(list, 1, whole.change);
  EXPECT_FALSE(list.tryMerge(fakeParam(1), CRun(kFloat1, 0, 2, 1, false, 0).change)); // no node after the whole one
  add(list, 1, b.change);
  add(list, 1, a.change);
  EXPECT_TRUE(list.tryMerge(fakeParam(1), CRun(kFloat1, 0, 2, 1, false, 0).change));
  EXPECT_FALSE(list.tryMerge(fakeParam(1), CRun(kFloat1, 0, 9, 1, false, 0).change)); // gap after the last node
  EXPECT_FALSE(list.tryMerge(fakeParam(1), CRun(kFloat1, 1, 0, 1, false, 0).change)); // no node of group 1
  EXPECT_FALSE(list.tryMerge(fakeParam(3), a.change));
  EXPECT_FALSE(list.tryMerge(fakeParam(1), whole.change)); // whole-storage changes never fold
  EXPECT_THAT(describe(list), ElementsAre("p1 g0 [0,2)", "p2 g0 [0,2)", "p1 g9999 [0,1)", "p1 g0 [5,6)", "p1 g0 [0,3)"));
}

TEST(CAudioParamChangeListTest, MergeListFoldsLikeTryMerge) {
  // B's nodes, folded one by one into A with tryMerge, and with mergeList.
  auto fill = [](CAudioParamChangeList& a, CAudioParamChangeList& b, std::vector<CRun*>& runs) {
    int k = 0;
    auto run = [&](int32_t g, int32_t s, int32_t n, bool t) {
      runs.push_back(new CRun(kFloat1, g, s, n, t, double(100 * k++)));
      return runs.back();
    };
    add(a, 1, run(0, 0, 2, false)->change);
    add(a, 2, run(0, 0, 2, false)->change);
    add(a, 1, run(1, 4, 2, false)->change);
    add(b, 1, run(0, 2, 2, false)->change);                             // folds into p1 g0
    add(b, 1, run(CAudioParamChange::kWholeStorage, 0, 1, true)->change); // appended, clears p1
    add(b, 1, run(0, 4, 1, false)->change);                             // appended (p1 g0 is gone)
    add(b, 1, run(0, 5, 1, false)->change);                             // folds into the node just appended
    add(b, 2, run(0, 9, 1, false)->change);                             // gap: appended
    add(b, 2, run(0, 7, 2, false)->change);                             // folds into the one before it
  };
  std::vector<CRun*> runs;
  CAudioParamChangeList a1, b1, a2, b2;
  fill(a1, b1, runs);
  fill(a2, b2, runs);
  a1.mergeList(b1);
  EXPECT_TRUE(b1.isEmpty());
  for (CAudioParamChangeNode* n = b2.detach(); n;) {
    CAudioParamChangeNode* next = n->next;
    if (a2.tryMerge(n->param, n->change))
      delete n;
    else
      a2.append(n);
    n = next;
  }
  EXPECT_THAT(describe(a1), ElementsAre("p1 g0 [0,4)", "p2 g0 [0,2)", "p1 g1 [4,6)", "p1 g9999 [0,1)", "p1 g0 [4,6)",
                                        "p2 g0 [7,10)"));
  EXPECT_EQ(describe(a1), describe(a2));
  std::vector<std::vector<double>> v1, v2;
  for (auto* n = a1.head; n; n = n->next)
    v1.emplace_back(n->array.begin(), n->array.end());
  for (auto* n = a2.head; n; n = n->next)
    v2.emplace_back(n->array.begin(), n->array.end());
  EXPECT_EQ(v1, v2);
  for (CRun* r : runs)
    delete r;
}

TEST(CAudioParamChangeListTest, MergeListAndSpliceWithEmptyLists) {
  CRun r(kFloat1, 0, 0, 1, false, 0);
  CAudioParamChangeList a, b;
  a.mergeList(b);
  EXPECT_TRUE(a.isEmpty());
  add(b, 1, r.change);
  add(b, 1, r.change); // folded only by a merge, not when B moves whole
  a.mergeList(b);
  EXPECT_TRUE(b.isEmpty());
  EXPECT_EQ(describe(a).size(), 2u);
  a.mergeList(b);
  EXPECT_EQ(describe(a).size(), 2u);

  CAudioParamChangeList c;
  add(c, 1, r.change);
  a.splice(c); // spliced unchanged, nothing folds
  EXPECT_TRUE(c.isEmpty());
  EXPECT_EQ(describe(a).size(), 3u);
  CAudioParamChangeList d;
  d.splice(a);
  EXPECT_TRUE(a.isEmpty());
  EXPECT_EQ(describe(d).size(), 3u);
  d.splice(a);
  EXPECT_EQ(describe(d).size(), 3u);
  d.clear();
  EXPECT_TRUE(d.isEmpty());
  EXPECT_EQ(d.tail, nullptr);
}
