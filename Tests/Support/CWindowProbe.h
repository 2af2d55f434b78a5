#pragma once

// A window object that records its window events: the event's name, then
// the data in name order ("mouse-wheel delta=1 is-alt=0 ..."):
//
//   ASSERT_TRUE(CWindowProbe::registerOnce());   // the tag "test:window-probe"
//   probe->only({"button"}) == {"mouse-button button=76"}

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CreatorTable.h"
#include "Support/CEventProbe.h"
#include "Support/RegisterRowsOnce.h"
#include "Support/TestText.h"
#include "UI/CWindowContent.h"

namespace orv::test {

class CWindowProbe : public CObject {
public:
  static constexpr const char* kEvents[] = {
      "paint",      "mouse-button", "mouse-move",        "mouse-wheel",  "mouse-xbutton",
      "mouse-exit", "key-press",    "update-pixel-size", "close-window", "drop-files",
  };

  static CObject* create() { return new CWindowProbe(); }
  // Registers the tag once per program; false when that fails.
  static bool registerOnce() {
    static const CreatorTable rows[] = {
        {"test:window-probe", &CWindowProbe::create, &CWindowProbe::registerEvents},
        {nullptr, nullptr, nullptr},
    };
    return registerRowsOnce(rows);
  }
  static void registerEvents(CClassInfo* info) {
    CObject::registerEvents(info);
    add(info, std::make_index_sequence<std::size(kEvents)>{});
  }

  std::vector<std::string> lines;
  // The lines of one event.
  std::vector<std::string> named(const char* event) const {
    std::vector<std::string> out;
    const std::string prefix = std::string(event) + " ";
    for (const std::string& line : lines)
      if (line == event || line.compare(0, prefix.size(), prefix) == 0)
        out.push_back(line);
    return out;
  }
  // The lines with only the listed keys of the data.
  std::vector<std::string> only(std::initializer_list<const char*> keys) const {
    std::vector<std::string> out;
    for (const std::string& line : lines)
      out.push_back(CEventProbe::withKeys(line, line.find(' '), keys));
    return out;
  }
  // Set: "close-window" destroys the content, as the window object does.
  std::unique_ptr<CWindowContent>* content = nullptr;

private:
  template <size_t I>
  static CError* record(CObject* object, CAttrMap& data) {
    auto* probe = static_cast<CWindowProbe*>(object);
    const std::string line = CEventProbe::line(kEvents[I], data);
    probe->lines.push_back(line);
    if (probe->content != nullptr && line == "close-window") {
      probe->content->reset();
    }
    return nullptr;
  }
  template <size_t... I>
  static void add(CClassInfo* info, std::index_sequence<I...>) {
    (info->events.addData(kEvents[I], &record<I>), ...);
  }
};

} // namespace orv::test
