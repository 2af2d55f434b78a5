// The input state: what an event's data and the display give it, and the
// handlers told of program moves of the pointer.

#include "UI/CHIDInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/CAttrMap.h"
#include "Platform/CHeadlessDisplay.h"
#include "UI/CHIDInfoUpdateHandler.h"

namespace orv {
namespace {

using plat::CDisplay;
using plat::CHeadlessDisplay;

CAttrMap eventData(const std::vector<std::pair<const char*, const char*>>& entries) {
  CAttrMap data;
  for (const auto& [name, text] : entries)
    data.setFromString(CString(name), CString(text));
  return data;
}

// An input state whose every field differs from what the cases give.
CHIDInfo heldState() {
  CHIDInfo info;
  info.alt = info.ctrl = info.shift = info.leftButton = info.rightButton = true;
  info.x = info.y = info.dragX = info.dragY = -7.0;
  return info;
}

TEST(CHIDInfoTest, ReadEventTakesThePositionAndUnlessPositionOnlyButtonsAndModifiers) {
  struct Case {
    const char* name;
    std::vector<std::pair<const char*, const char*>> data;
    bool positionOnly;
    double x, y;
    bool left, right, alt, ctrl, shift;
  };
  const Case cases[] = {
      {"mouse-button", {{"x", "100"}, {"y", "200"}, {"is-button-l", "true"}, {"is-shift", "true"}}, false,
       100, 200, true, false, false, false, true},
      {"fractions", {{"x", "10.5"}, {"y", "-3.25"}, {"is-button-r", "true"}, {"is-alt", "true"}, {"is-ctrl", "true"}},
       false, 10.5, -3.25, false, true, true, true, false},
      {"nothing given", {}, false, 0, 0, false, false, false, false, false},
      {"not numbers or truths", {{"x", "left"}, {"y", ""}, {"is-button-l", "maybe"}}, false, 0, 0, false, false,
       false, false, false},
      {"drop-files", {{"x", "100"}, {"y", "200"}, {"is-button-l", "false"}, {"is-alt", "false"}}, true, 100, 200,
       true, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CHIDInfo info = heldState();
    CAttrMap data = eventData(c.data);
    info.readEvent(data, c.positionOnly);
    EXPECT_EQ(info.x, c.x);
    EXPECT_EQ(info.y, c.y);
    EXPECT_EQ(info.dragX, c.x) << "the drag position follows";
    EXPECT_EQ(info.dragY, c.y);
    EXPECT_EQ(info.leftButton, c.left);
    EXPECT_EQ(info.rightButton, c.right);
    EXPECT_EQ(info.alt, c.alt);
    EXPECT_EQ(info.ctrl, c.ctrl);
    EXPECT_EQ(info.shift, c.shift);
  }
}

TEST(CHIDInfoTest, ReadModifiersAddsTheMissingOnesEmpty) {
  CHIDInfo info = heldState();
  CAttrMap data = eventData({{"is-ctrl", "true"}});
  info.readModifiers(data);
  EXPECT_FALSE(info.alt);
  EXPECT_TRUE(info.ctrl);
  EXPECT_FALSE(info.shift);
  EXPECT_TRUE(info.leftButton) << "buttons are not modifiers";
  ASSERT_NE(data.findValue("is-alt"), nullptr);
  EXPECT_TRUE(data.findValue("is-alt")->isEmpty());
  ASSERT_NE(data.findValue("is-shift"), nullptr);
}

TEST(CHIDInfoTest, ReadSystemTakesThePositionOnlyWhenAsked) {
  CHeadlessDisplay& display = CHeadlessDisplay::instance();
  display.reset();
  display.setPointerState({100.0, 200.0, CDisplay::kButtonRight, CDisplay::kModShift | CDisplay::kModAlt});
  struct Case {
    bool readPosition, copyToDrag;
    double x, dragX;
  };
  const Case cases[] = {{false, false, -7, -7}, {false, true, -7, -7}, {true, false, 100, -7}, {true, true, 100, 100}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.readPosition) + std::to_string(c.copyToDrag));
    CHIDInfo info = heldState();
    info.readSystem(c.readPosition, c.copyToDrag);
    EXPECT_EQ(info.x, c.x);
    EXPECT_EQ(info.y, c.readPosition ? 200 : -7);
    EXPECT_EQ(info.dragX, c.dragX);
    EXPECT_EQ(info.dragY, c.dragX == 100 ? 200 : -7);
    EXPECT_FALSE(info.leftButton);
    EXPECT_TRUE(info.rightButton);
    EXPECT_TRUE(info.shift);
    EXPECT_TRUE(info.alt);
    EXPECT_FALSE(info.ctrl);
  }
  // A display that cannot be read changes nothing.
  display.setUnreadable(true);
  CHIDInfo info = heldState();
  info.readSystem(true, true);
  EXPECT_EQ(info.x, -7);
  EXPECT_TRUE(info.leftButton);
  EXPECT_TRUE(info.ctrl);
  display.reset();
}

class CCountingHandler : public CHIDInfoUpdateHandler {
public:
  explicit CCountingHandler(std::vector<std::string>& log, const char* name) : log(log), name(name) {}
  void updateHIDInfo() override {
    log.push_back(name);
    if (onUpdate)
      onUpdate();
  }
  std::vector<std::string>& log;
  const char* name;
  void (*onUpdate)() = nullptr;
};

CHIDInfo* gInfo = nullptr;
CCountingHandler* gVictim = nullptr;

TEST(CHIDInfoTest, HandlersAreToldInOrderOnceEachAndNotAfterTheyLeft) {
  std::vector<std::string> log;
  CCountingHandler first(log, "first");
  CCountingHandler second(log, "second");
  CCountingHandler third(log, "third");
  CHIDInfo info;
  info.addUpdateHandler(&first);
  info.addUpdateHandler(&second);
  info.addUpdateHandler(&first);
  info.addUpdateHandler(&third);
  info.addUpdateHandler(nullptr);
  EXPECT_EQ(info.updateHandlers.count(), 3);
  info.notifyUpdateHandlers();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second", "third"}));

  // The first makes the third leave while they are told; the alias calls the same.
  gInfo = &info;
  gVictim = &third;
  first.onUpdate = [] { gInfo->removeUpdateHandler(gVictim); };
  log.clear();
  info.notifyUpdateHandlers();
  EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
  info.removeUpdateHandler(&third);
  EXPECT_EQ(info.updateHandlers.count(), 2);
  log.clear();
  second.onPointerMoved();
  EXPECT_EQ(log, std::vector<std::string>{"second"});
}

} // namespace
} // namespace orv
