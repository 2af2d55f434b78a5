// The process's key-focus holder: one window at a time, released only by the
// window that holds it, shared by every thread through its lock.

#include "UI/CKeyFocus.h"

#include <gtest/gtest.h>

#include <thread>

#include "Core/CObject.h"

namespace orv {
namespace {

TEST(CKeyFocusTest, HoldsOneWindowAndOnlyItsOwnReleaseClearsIt) {
  CKeyFocus holder;
  CObject* first = CObject::create();
  CObject* second = CObject::create();
  EXPECT_EQ(holder.getWindow(), nullptr);
  holder.setWindow(first);
  holder.setWindow(first);
  EXPECT_EQ(holder.getWindow(), first);
  holder.setWindow(nullptr);
  EXPECT_EQ(holder.getWindow(), first) << "null is no window";
  holder.releaseWindow(second);
  EXPECT_EQ(holder.getWindow(), first) << "another window's release changes nothing";
  holder.setWindow(second);
  EXPECT_EQ(holder.getWindow(), second);
  holder.releaseWindow(first);
  EXPECT_EQ(holder.getWindow(), second);
  holder.releaseWindow(second);
  EXPECT_EQ(holder.getWindow(), nullptr);
  holder.releaseWindow(nullptr);
  EXPECT_EQ(holder.getWindow(), nullptr);
  first->destroy();
  second->destroy();
}

TEST(CKeyFocusTest, TheProcessHasOneHolder) {
  CObject* window = CObject::create();
  CKeyFocus::instance().setWindow(window);
  CObject* seen = nullptr;
  std::thread reader([&] { seen = CKeyFocus::instance().getWindow(); });
  reader.join();
  EXPECT_EQ(seen, window);
  CKeyFocus::instance().releaseWindow(window);
  EXPECT_EQ(CKeyFocus::instance().getWindow(), nullptr);
  window->destroy();
}

} // namespace
} // namespace orv
