#pragma once

#include <cstdlib>

namespace orv::plat {

// An xcb reply (or any malloc'd block the xcb calls return), freed at the
// end of its scope.
template <class T>
class CXcbReply {
public:
  explicit CXcbReply(T* reply) noexcept : mReply(reply) {}
  ~CXcbReply() { std::free(mReply); }
  CXcbReply(const CXcbReply&) = delete;
  CXcbReply& operator=(const CXcbReply&) = delete;
  T* operator->() const noexcept { return mReply; }
  T* get() const noexcept { return mReply; }
  explicit operator bool() const noexcept { return mReply != nullptr; }

private:
  T* mReply;
};

} // namespace orv::plat
