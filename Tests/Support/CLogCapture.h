#pragma once

// Records the log lines written while it is alive:
//
//   CLogCapture capture;
//   ... code that logs ...
//   EXPECT_TRUE(capture.contains("Finalizing application..."));
//   EXPECT_THAT(capture.lines(), testing::ElementsAre("a", "b"));
//
// It installs itself as orv::console and puts the previous console back when
// it goes out of scope; captures nest. Thread-safe.

#include <mutex>
#include <string>
#include <vector>

#include "Core/CConsole.h"

namespace orv::test {

class CLogCapture : public CConsole {
public:
  CLogCapture() noexcept : mPrevious(console) { console = this; }
  ~CLogCapture() override { console = mPrevious; }
  CLogCapture(const CLogCapture&) = delete;
  CLogCapture& operator=(const CLogCapture&) = delete;

  void clear() override {
    std::lock_guard<std::mutex> lock(mMutex);
    mLines.clear();
    ++mClears;
  }
  void addText(const char* text) override {
    std::lock_guard<std::mutex> lock(mMutex);
    mLines.emplace_back(text ? text : "");
  }

  // The lines so far, oldest first (emptied by orv::logClear).
  std::vector<std::string> lines() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mLines;
  }
  // The lines so far, and forget them.
  std::vector<std::string> take() {
    std::lock_guard<std::mutex> lock(mMutex);
    std::vector<std::string> out;
    out.swap(mLines);
    return out;
  }
  size_t count() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mLines.size();
  }
  // The lines joined, each followed by "\n".
  std::string text() const {
    std::lock_guard<std::mutex> lock(mMutex);
    std::string out;
    for (const std::string& line : mLines)
      out += line + "\n";
    return out;
  }
  // Whether some line contains part.
  bool contains(const std::string& part) const {
    std::lock_guard<std::mutex> lock(mMutex);
    for (const std::string& line : mLines)
      if (line.find(part) != std::string::npos)
        return true;
    return false;
  }
  // How often orv::logClear reached this console.
  int clears() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mClears;
  }

private:
  CConsole* mPrevious;
  mutable std::mutex mMutex;
  std::vector<std::string> mLines;
  int mClears = 0;
};

} // namespace orv::test
