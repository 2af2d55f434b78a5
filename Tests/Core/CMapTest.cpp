#include "Core/CMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <random>
#include <vector>

#include "Core/CArray.h"
#include "Core/CString.h"

namespace orv {
namespace {

using CNodeBase = CMapBase::CNodeBase;

// Checks links, colours and black heights below n; returns the black height
// (counting missing children as one) or -1 after reporting a fault.
int checkSubtree(const CNodeBase* n, const CNodeBase* parent, int32_t& nodes) {
  if (n == nullptr)
    return 1;
  ++nodes;
  if (n->parent != parent) {
    ADD_FAILURE() << "parent link broken";
    return -1;
  }
  if (n->red != 0 && n->red != 1) {
    ADD_FAILURE() << "colour flag " << n->red;
    return -1;
  }
  if (n->red && ((n->left && n->left->red) || (n->right && n->right->red))) {
    ADD_FAILURE() << "red node with a red child";
    return -1;
  }
  const int l = checkSubtree(n->left, n, nodes);
  const int r = checkSubtree(n->right, n, nodes);
  if (l < 0 || r < 0)
    return -1;
  if (l != r) {
    ADD_FAILURE() << "black heights differ: " << l << " vs " << r;
    return -1;
  }
  return l + (n->red ? 0 : 1);
}

// The red-black rules, the search order (strictly ascending walk) and count.
template <class M>
void expectValidMap(const M& m) {
  if (m.root() != nullptr) {
    EXPECT_EQ(m.root()->red, 0) << "red root";
  }
  int32_t nodes = 0;
  EXPECT_GE(checkSubtree(m.root(), nullptr, nodes), 1);
  EXPECT_EQ(nodes, m.count());
  int32_t walked = 0;
  for (auto* n = m.first(); n; n = M::next(n)) {
    ++walked;
    if (auto* after = M::next(n)) {
      EXPECT_LT(M::compare(n->key, after->key), 0) << "walk out of order";
    }
  }
  EXPECT_EQ(walked, m.count());
}

int height(const CNodeBase* n) {
  return n ? 1 + std::max(height(n->left), height(n->right)) : 0;
}

template <class M>
std::vector<typename M::CNode*> walkDown(const M& m) {
  std::vector<typename M::CNode*> nodes;
  for (auto* n = m.last(); n; n = M::prev(n))
    nodes.push_back(n);
  return nodes;
}

using CIntMap = CMap<int32_t, int32_t>;

TEST(CMapTest, FirstEntryAndAscendingTriple) {
  CIntMap m;
  EXPECT_EQ(m.root(), nullptr);
  EXPECT_EQ(m.first(), nullptr);
  EXPECT_EQ(m.find(1), nullptr);

  auto* one = m.findOrInsert(1);
  EXPECT_EQ(m.root(), one);
  EXPECT_EQ(one->red, 0);
  EXPECT_EQ(one->value, 0);
  EXPECT_EQ(m.count(), 1);

  auto* two = m.findOrInsert(2);
  auto* three = m.findOrInsert(3);
  ASSERT_EQ(m.root(), two);
  EXPECT_EQ(two->red, 0);
  EXPECT_EQ(two->parent, nullptr);
  EXPECT_EQ(two->left, one);
  EXPECT_EQ(two->right, three);
  EXPECT_EQ(one->red, 1);
  EXPECT_EQ(three->red, 1);
  EXPECT_EQ(one->parent, two);
  EXPECT_EQ(three->parent, two);
  EXPECT_EQ(m.count(), 3);
}

TEST(CMapTest, FindOrInsertOfExistingKeyKeepsNodeAndValue) {
  CIntMap m;
  for (int32_t k : {5, 3, 8, 1})
    m.findOrInsert(k)->value = k * 10;
  auto* n = m.find(3);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(m.findOrInsert(3), n);
  EXPECT_EQ(n->value, 30);
  EXPECT_EQ(m.count(), 4);
  m[8] += 1;
  EXPECT_EQ(m.find(8)->value, 81);
  EXPECT_EQ(m.count(), 4);
}

TEST(CMapTest, AscendingInsertKeepsHeightBound) {
  CIntMap m;
  for (int32_t k = 1; k <= 1000; ++k)
    m.findOrInsert(k)->value = -k;
  expectValidMap(m);
  EXPECT_LE(height(m.root()), int(2 * std::log2(1001.0)));
  int32_t expected = 1;
  for (auto& n : m) {
    EXPECT_EQ(n.key, expected);
    EXPECT_EQ(n.value, -expected);
    ++expected;
  }
  std::vector<CIntMap::CNode*> down = walkDown(m);
  ASSERT_EQ(down.size(), 1000u);
  EXPECT_EQ(down.front()->key, 1000);
  EXPECT_EQ(down.back()->key, 1);
}

TEST(CMapTest, ErasingTwoChildNodeRelinksSuccessorNode) {
  CIntMap m;
  for (int32_t k = 1; k <= 15; ++k)
    m.findOrInsert(k)->value = k * 100;
  // Find a node with two children whose successor lies deeper down.
  CIntMap::CNode* victim = nullptr;
  for (auto& n : m) {
    if (n.left && n.right && n.right->left) {
      victim = &n;
      break;
    }
  }
  ASSERT_NE(victim, nullptr);
  auto* successor = CIntMap::next(victim);
  const int32_t successorKey = successor->key;
  int32_t* successorValue = &successor->value;
  // And one whose successor is its own right child.
  const int32_t victimKey = victim->key;
  m.erase(victim);
  EXPECT_EQ(m.find(victimKey), nullptr);
  EXPECT_EQ(m.find(successorKey), successor);
  EXPECT_EQ(*successorValue, successorKey * 100);
  EXPECT_EQ(m.count(), 14);
  expectValidMap(m);

  for (auto& n : m) {
    if (n.left && n.right && n.right->left == nullptr) {
      auto* right = static_cast<CIntMap::CNode*>(n.right);
      const int32_t key = n.key;
      m.erase(&n);
      EXPECT_EQ(m.find(key), nullptr);
      EXPECT_EQ(m.find(right->key), right);
      EXPECT_EQ(right->value, right->key * 100);
      break;
    }
  }
  EXPECT_EQ(m.count(), 13);
  expectValidMap(m);
}

TEST(CMapTest, ErasingRootAndLastEntry) {
  CIntMap m;
  auto* one = m.findOrInsert(1);
  auto* two = m.findOrInsert(2);
  EXPECT_EQ(two->red, 1);
  m.erase(one);
  EXPECT_EQ(m.root(), two);
  EXPECT_EQ(two->red, 0);
  EXPECT_EQ(two->parent, nullptr);
  EXPECT_EQ(m.count(), 1);
  m.remove(2);
  EXPECT_EQ(m.root(), nullptr);
  EXPECT_EQ(m.count(), 0);
  EXPECT_EQ(m.first(), nullptr);
  EXPECT_EQ(m.last(), nullptr);
}

TEST(CMapTest, RemoveOfAbsentKeyAndClear) {
  CIntMap m;
  m.remove(4);
  for (int32_t k : {4, 2, 6})
    m.findOrInsert(k);
  auto* root = m.root();
  m.remove(5);
  EXPECT_EQ(m.count(), 3);
  EXPECT_EQ(m.root(), root);
  m.clear();
  EXPECT_EQ(m.count(), 0);
  EXPECT_EQ(m.root(), nullptr);
  m.clear();
  m.findOrInsert(9);
  EXPECT_EQ(m.count(), 1);
}

TEST(CMapTest, SmallTreesStayValidWhateverIsErased) {
  // Every entry of small trees built in several orders, erased one by one
  // down to empty: the cases near the root that large trees rarely reach.
  std::mt19937 rng(7);
  for (int32_t n = 1; n <= 12; ++n) {
    std::vector<int32_t> keys(n);
    for (int32_t i = 0; i < n; ++i)
      keys[i] = i;
    for (int round = 0; round < 6; ++round) {
      if (round == 1)
        std::reverse(keys.begin(), keys.end());
      else if (round > 1)
        std::shuffle(keys.begin(), keys.end(), rng);
      CIntMap m;
      for (int32_t k : keys)
        m.findOrInsert(k)->value = k;
      for (int32_t first = 0; first < n; ++first) {
        CIntMap copy(m);
        std::vector<int32_t> order = keys;
        std::rotate(order.begin(), order.begin() + first, order.end());
        for (int32_t k : order) {
          copy.remove(k);
          expectValidMap(copy);
          ASSERT_FALSE(testing::Test::HasFailure()) << "n " << n << " round " << round;
        }
        EXPECT_EQ(copy.root(), nullptr);
      }
    }
  }
}

TEST(CMapTest, RandomizedAgainstStdMap) {
  std::mt19937 rng(12345);
  CIntMap m;
  struct CExpected {
    int32_t value;
    int32_t* address;
  };
  std::map<int32_t, CExpected> ref;
  auto checkAll = [&] {
    expectValidMap(m);
    ASSERT_EQ(m.count(), int32_t(ref.size()));
    auto it = ref.begin();
    for (auto& n : m) {
      ASSERT_EQ(n.key, it->first);
      ASSERT_EQ(&n.value, it->second.address) << "value of " << n.key << " moved";
      ASSERT_EQ(n.value, it->second.value);
      ++it;
    }
  };
  for (int step = 0; step < 100000; ++step) {
    const int32_t key = int32_t(rng() % 4000) - 2000;
    const uint32_t op = rng() % 10;
    if (op < 6) {
      auto* n = m.findOrInsert(key);
      auto found = ref.find(key);
      if (found == ref.end()) {
        ASSERT_EQ(n->value, 0);
        n->value = step;
        ref[key] = {step, &n->value};
      } else {
        ASSERT_EQ(&n->value, found->second.address);
        ASSERT_EQ(n->value, found->second.value);
      }
    } else if (op < 8) {
      m.remove(key);
      ref.erase(key);
    } else {
      auto* n = m.find(key);
      auto found = ref.find(key);
      ASSERT_EQ(n != nullptr, found != ref.end());
      if (n) {
        m.erase(n);
        ref.erase(found);
      }
    }
    if (step % 4000 == 0 || step == 99999)
      checkAll();
  }
  EXPECT_GT(ref.size(), 1000u);
  // Drain it completely.
  while (auto* n = m.first()) {
    m.erase(n);
    if (m.count() % 500 == 0)
      expectValidMap(m);
  }
  EXPECT_EQ(m.root(), nullptr);
}

TEST(CMapTest, CopyHasSameShapeAndIsIndependent) {
  CMap<int32_t, CArray<int32_t>> m;
  for (int32_t k = 0; k < 50; ++k)
    m.findOrInsert((k * 37) % 50)->value.add(k);
  auto copy = m;
  EXPECT_EQ(copy.count(), m.count());
  std::vector<const CNodeBase*> a, b;
  auto collect = [](auto& self, const CNodeBase* n, std::vector<const CNodeBase*>& out) -> void {
    if (!n)
      return;
    out.push_back(n);
    self(self, n->left, out);
    self(self, n->right, out);
  };
  collect(collect, m.root(), a);
  collect(collect, copy.root(), b);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) {
    auto* x = static_cast<const decltype(m)::CNode*>(a[i]);
    auto* y = static_cast<const decltype(m)::CNode*>(b[i]);
    EXPECT_NE(x, y);
    EXPECT_EQ(x->key, y->key);
    EXPECT_EQ(x->red, y->red);
    EXPECT_EQ((x->left == nullptr), (y->left == nullptr));
    EXPECT_EQ((x->right == nullptr), (y->right == nullptr));
    ASSERT_EQ(x->value.count(), 1);
    EXPECT_EQ(x->value[0], y->value[0]);
    EXPECT_NE(x->value.items(), y->value.items());
  }
  for (int32_t k = 0; k < 50; k += 2)
    copy.remove(k);
  copy.find(1)->value[0] = -1;
  expectValidMap(copy);
  expectValidMap(m);
  EXPECT_EQ(m.count(), 50);
  EXPECT_NE(m.find(1)->value[0], -1);

  decltype(m) moved(std::move(copy));
  EXPECT_EQ(moved.count(), 25);
  EXPECT_EQ(copy.count(), 0);
  EXPECT_EQ(copy.root(), nullptr);
  moved = m;
  EXPECT_EQ(moved.count(), 50);
  expectValidMap(moved);
}

TEST(CMapTest, NumericAndPointerKeyOrders) {
  CMap<int32_t, int32_t> ints;
  for (int32_t k : {3, -1, INT32_MIN, 0, INT32_MAX, -7})
    ints.findOrInsert(k);
  std::vector<int32_t> order;
  for (auto& n : ints)
    order.push_back(n.key);
  EXPECT_EQ(order, (std::vector<int32_t>{INT32_MIN, -7, -1, 0, 3, INT32_MAX}));

  // Pointers and 64-bit identifiers order as unsigned numbers.
  CMap<const void*, int32_t> ptrs;
  const void* high = reinterpret_cast<const void*>(~uintptr_t(0) - 15);
  const void* low = reinterpret_cast<const void*>(uintptr_t(16));
  ptrs.findOrInsert(high);
  ptrs.findOrInsert(low);
  EXPECT_EQ(ptrs.first()->key, low);
  EXPECT_EQ(ptrs.last()->key, high);
  CMap<uint64_t, int32_t> ids;
  ids.findOrInsert(uint64_t(1) << 63);
  ids.findOrInsert(5);
  EXPECT_EQ(ids.first()->key, 5u);

  CMap<double, int32_t> reals;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (double k : {2.5, -1.0, 0.0, nan, -1e300, 1e-300})
    reals.findOrInsert(k);
  EXPECT_EQ(reals.count(), 6);
  EXPECT_EQ(reals.findOrInsert(-0.0), reals.find(0.0)); // equality is exact: -0 == 0
  EXPECT_EQ(reals.count(), 6);
  EXPECT_EQ(reals.find(1e-300)->key, 1e-300);
  EXPECT_EQ(reals.find(2.4999999999), nullptr);
  // A NaN key is one entry, after every number; it never matches a number.
  EXPECT_TRUE(std::isnan(reals.last()->key));
  EXPECT_EQ(reals.findOrInsert(nan), reals.last());
  EXPECT_EQ(reals.count(), 6);
  EXPECT_EQ(reals.first()->key, -1e300);
  expectValidMap(reals);
}

struct CItem : COrvMemAllocator {
  static int live;
  int32_t id;
  explicit CItem(int32_t i) : id(i) { ++live; }
  virtual ~CItem() { --live; }
};
int CItem::live = 0;
struct CBigItem : CItem {
  static int live;
  char payload[200] = {};
  explicit CBigItem(int32_t i) : CItem(i) { ++live; }
  ~CBigItem() override { --live; }
};
int CBigItem::live = 0;

TEST(CMapTest, OwningMapDeletesItsObjects) {
  {
    CMap<int32_t, CItem*, true> m;
    for (int32_t k = 0; k < 20; ++k)
      m.findOrInsert(k)->value = k % 2 ? new CBigItem(k) : new CItem(k);
    m.findOrInsert(100); // a null value is skipped
    EXPECT_EQ(CItem::live, 20);
    EXPECT_EQ(CBigItem::live, 10);
    m.remove(1);
    m.erase(m.find(2));
    m.remove(100);
    EXPECT_EQ(CItem::live, 18);
    EXPECT_EQ(CBigItem::live, 9);
    CMap<int32_t, CItem*, true> moved(std::move(m));
    EXPECT_EQ(CItem::live, 18);
    moved.remove(3);
    EXPECT_EQ(CBigItem::live, 8);
    m.findOrInsert(7)->value = new CItem(7);
    m = std::move(moved);
    EXPECT_EQ(CItem::live, 17);
    EXPECT_EQ(m.count(), 17);
    m.clear();
    EXPECT_EQ(CItem::live, 0);
    m.findOrInsert(1)->value = new CBigItem(1);
  }
  EXPECT_EQ(CItem::live, 0);
  EXPECT_EQ(CBigItem::live, 0);

  // A borrowing map only drops its pointers.
  CItem item(5);
  {
    CMap<int32_t, CItem*> borrowed;
    borrowed.findOrInsert(5)->value = &item;
  }
  EXPECT_EQ(CItem::live, 1);
}

CString wide(const char32_t* text) {
  std::vector<uint32_t> codes;
  for (; *text; ++text)
    codes.push_back(uint32_t(*text));
  codes.push_back(0);
  CString s;
  s.setWide(codes.data());
  return s;
}

TEST(CMapTest, StringKeysOrderAsCStringCompare) {
  CMap<CString, int32_t> m;
  std::vector<CString> keys = {CString("b"),      wide(U"a"),        CString("B"),
                               CString("ab"),     CString("\xE9"),   wide(U"e"),
                               wide(U"\u263A"),   CString(""),       wide(U"abc\u0100"),
                               CString("abc"),    wide(U"Zz"),       CString("a long key beyond the inline buffer")};
  for (size_t i = 0; i < keys.size(); ++i)
    m.findOrInsert(keys[i])->value = int32_t(i);
  EXPECT_EQ(m.count(), int32_t(keys.size()));
  expectValidMap(m);

  std::vector<CString> sorted = keys;
  std::sort(sorted.begin(), sorted.end(),
            [](const CString& a, const CString& b) { return CString::compare(a, b) < 0; });
  size_t i = 0;
  for (auto& n : m) {
    ASSERT_LT(i, sorted.size());
    EXPECT_TRUE(n.key == sorted[i]) << "position " << i;
    ++i;
  }
  // Code order: upper case before lower case, 'e' (101) before 'é' (233),
  // the empty key first and U+263A last.
  EXPECT_TRUE(m.first()->key.isEmpty());
  EXPECT_EQ(m.last()->key.charAt(0), 0x263Au);
  using CStrMap = CMap<CString, int32_t>;
  EXPECT_LT(CStrMap::compare(m.find("B")->key, CString("b")), 0);
  EXPECT_LT(CStrMap::compare(m.find(wide(U"e"))->key, CString("\xE9")), 0);

  // Keys of either width are found by a probe of the other width.
  auto* a = m.find("a");
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(a->key.isWide());
  EXPECT_EQ(m.find(wide(U"abc")), m.find("abc"));
  EXPECT_FALSE(m.find("abc")->key.isWide());
  EXPECT_EQ(m.find("ab")->value, 3);
  EXPECT_EQ(m.find("abc\xC4"), nullptr);
  EXPECT_EQ(m.find("Z"), nullptr);
  EXPECT_EQ(m.find("Zz")->value, 10);
  EXPECT_EQ(m.findOrInsert("a long key beyond the inline buffer")->value, 11);

  // A plain probe removes a 32-bit key with the same characters.
  m.remove("e");
  EXPECT_EQ(m.find(wide(U"e")), nullptr);
  m.remove("not there");
  EXPECT_EQ(m.count(), int32_t(keys.size()) - 1);

  // findOrInsert with a plain string builds an 8-bit key.
  auto* fresh = m.findOrInsert("fresh");
  EXPECT_FALSE(fresh->key.isWide());
  EXPECT_TRUE(fresh->key == CString("fresh"));
  m["fresh"] = 42;
  EXPECT_EQ(fresh->value, 42);
  expectValidMap(m);
}

TEST(CMapTest, StringKeysAndValuesCopy) {
  CMap<CString, CString> m;
  for (int32_t k = 0; k < 300; ++k)
    m[CString::fromInt(k)] = CString("value ") + CString::fromInt(k * 2).narrowData();
  CMap<CString, CString> copy(m);
  for (int32_t k = 0; k < 300; k += 3)
    copy.remove(CString::fromInt(k));
  expectValidMap(copy);
  EXPECT_EQ(copy.count(), 200);
  EXPECT_EQ(m.count(), 300);
  EXPECT_TRUE(m.find("150")->value == "value 300");
  EXPECT_EQ(copy.find("150"), nullptr);
  EXPECT_TRUE(copy.find("151")->value == "value 302");
  // "10" sorts before "9": strings compare by code.
  EXPECT_TRUE(m.first()->key == "0");
  EXPECT_TRUE(m.last()->key == "99");
}

} // namespace
} // namespace orv
