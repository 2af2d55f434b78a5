#include "Core/CStringArray.h"

namespace orv {

CStringArray::CStringArray(const CStringArray& other) : Base(other) {}

void CStringArray::assign(const CStringArray& other) {
  Base::operator=(other);
}

CString* CStringArray::add(const CString& text) {
  CString* s = newOwned<CString>(text);
  Base::add(s);
  return s;
}

CString* CStringArray::add(const char* text) {
  CString* s = newOwned<CString>(text);
  Base::add(s);
  return s;
}

int32_t CStringArray::indexOf(const CString& text) const noexcept {
  for (int32_t i = 0; i < count_; ++i) {
    const CString* s = items_[i];
    if (s && *s == text)
      return i;
  }
  return -1;
}

int32_t CStringArray::indexOf(const char* text) const noexcept {
  for (int32_t i = 0; i < count_; ++i) {
    const CString* s = items_[i];
    if (s && s->isEqual(text))
      return i;
  }
  return -1;
}

} // namespace orv
