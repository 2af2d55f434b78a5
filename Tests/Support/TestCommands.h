#pragma once

// Commands run through the shell for tests of built programs and modules.

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace orv::test {

// What the command printed (its errors too); status is its exit code, or -1
// when it did not exit.
inline std::string runCommand(const std::string& command, int* status) {
  std::string out;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  char buffer[4096];
  while (pipe != nullptr && std::fgets(buffer, sizeof(buffer), pipe) != nullptr)
    out += buffer;
  const int raw = pipe != nullptr ? pclose(pipe) : -1;
  *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
  return out;
}

// The dynamic symbols a module defines; nm's output as the one entry when
// nm fails.
inline std::vector<std::string> definedSymbols(const std::string& module) {
  int status = 0;
  const std::string out = runCommand("nm -D --defined-only " + module, &status);
  if (status != 0)
    return {"nm failed: " + out};
  std::vector<std::string> names;
  for (size_t at = 0; at < out.size();) {
    const size_t end = out.find('\n', at);
    const std::string line = out.substr(at, end - at);
    names.push_back(line.substr(line.rfind(' ') + 1));
    at = end == std::string::npos ? out.size() : end + 1;
  }
  return names;
}

} // namespace orv::test
