#include "Platform/CLockFreeStack.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace orv::plat {
namespace {

struct alignas(16) CNode {
  void* link = nullptr;
  std::atomic<int> owner{-1};
};

TEST(CLockFreeStack, LastInFirstOut) {
  CLockFreeStack s;
  EXPECT_TRUE(s.isEmpty());
  EXPECT_EQ(s.pop(), nullptr);
  CNode n[3];
  for (CNode& x : n)
    s.push(&x);
  EXPECT_FALSE(s.isEmpty());
  EXPECT_EQ(s.pop(), &n[2]);
  s.push(&n[2]);
  EXPECT_EQ(s.pop(), &n[2]);
  EXPECT_EQ(s.pop(), &n[1]);
  EXPECT_EQ(s.pop(), &n[0]);
  EXPECT_EQ(s.pop(), nullptr);
  EXPECT_TRUE(s.isEmpty());
}

// Few nodes and many threads popping and pushing them back: the pattern in
// which a stack without the generation count loses or duplicates nodes (ABA).
TEST(CLockFreeStack, NoNodeIsEverHeldTwice) {
  constexpr int kThreads = 8, kNodes = 4, kRounds = 100000;
  CLockFreeStack s;
  CNode nodes[kNodes];
  for (CNode& n : nodes)
    s.push(&n);
  std::atomic<int> doubleHeld{0};
  std::atomic<int> ready{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      ready.fetch_add(1);
      while (ready.load() < kThreads) {
      }
      for (int i = 0; i < kRounds; ++i) {
        // Hold up to two nodes at once so that the top changes under other poppers.
        auto* a = static_cast<CNode*>(s.pop());
        auto* b = static_cast<CNode*>(s.pop());
        for (CNode* n : {a, b})
          if (n && n->owner.exchange(t) != -1)
            doubleHeld.fetch_add(1);
        for (CNode* n : {a, b})
          if (n) {
            n->owner.store(-1);
            s.push(n);
          }
      }
    });
  for (auto& th : threads)
    th.join();
  EXPECT_EQ(doubleHeld.load(), 0);
  bool seen[kNodes] = {};
  int count = 0;
  while (void* p = s.pop()) {
    const auto i = static_cast<CNode*>(p) - nodes;
    ASSERT_TRUE(i >= 0 && i < kNodes);
    EXPECT_FALSE(seen[i]);
    seen[i] = true;
    ++count;
  }
  EXPECT_EQ(count, kNodes);
}

} // namespace
} // namespace orv::plat
