#pragma once

namespace orv::plat {

// The answer to the library's confirmation alerts. No alert window is shown:
// alerts are written to the log, and a confirmation takes the answer set
// here (tests inject it); while none is set, no one presses the default
// button.
class CAlerts {
public:
  enum class Answer { kNone, kDefault, kOther };

  // Holds for every later confirmation until it is changed.
  static void setAnswer(Answer answer) noexcept;
  static Answer answer() noexcept;
};

} // namespace orv::plat
