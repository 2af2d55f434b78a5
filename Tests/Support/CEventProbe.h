#pragma once

// An object that records the events of a fixed list it receives, with their
// data, as "event name=text ..." lines (data in name order):
//
//   registerCreators: {"test:event-probe", &CEventProbe::create, &CEventProbe::registerEvents}
//   probe->lines == {"button-released index=3"}

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Core/CAttrMap.h"
#include "Core/CClassInfo.h"
#include "Core/CObject.h"
#include "Support/TestText.h"

namespace orv::test {

class CEventProbe : public CObject {
public:
  static constexpr const char* kEvents[] = {
      "ping", "popup-result", "confirm-close-window", "button-released", "button-cancelled-r",
      "button-pressed-r", "button-released-r", "button-enter", "button-exit", "button-xbutton",
  };

  static CObject* create() { return new CEventProbe(); }
  static void registerEvents(CClassInfo* info) {
    CObject::registerEvents(info);
    add(info, std::make_index_sequence<std::size(kEvents)>{});
  }

  static std::string line(const char* event, CAttrMap& data) {
    std::string out = event;
    for (auto& entry : data) {
      CString text;
      entry.value.getText(text);
      out += ' ' + str(entry.key) + "=" + str(text);
    }
    return out;
  }
  // A line's head (its first headEnd characters) with only the listed keys
  // of its data, in the listed order.
  static std::string withKeys(const std::string& line, size_t headEnd, std::initializer_list<const char*> keys) {
    std::string kept = line.substr(0, headEnd);
    for (const char* key : keys) {
      const std::string needle = std::string(" ") + key + "=";
      const size_t at = line.find(needle);
      if (at != std::string::npos)
        kept += line.substr(at, line.find(' ', at + 1) - at);
    }
    return kept;
  }

  std::vector<std::string> lines;

private:
  template <size_t I>
  static CError* record(CObject* object, CAttrMap& data) {
    static_cast<CEventProbe*>(object)->lines.push_back(line(kEvents[I], data));
    return nullptr;
  }
  template <size_t... I>
  static void add(CClassInfo* info, std::index_sequence<I...>) {
    (info->events.addData(kEvents[I], &record<I>), ...);
  }
};

} // namespace orv::test
