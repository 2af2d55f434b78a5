#include "Core/CAttrValue.h"

#include <cmath>
#include <cstdint>

namespace orv {

CAttrValue::CAttrValue(const CAttrValue& other) noexcept {
  copyValueFrom(other);
}

CAttrValue& CAttrValue::operator=(const CAttrValue& other) noexcept {
  if (this != &other)
    copyValueFrom(other);
  return *this;
}

void CAttrValue::copyValueFrom(const CAttrValue& other) noexcept {
  const uint8_t forms = other.mFlags & kFormMask;
  if (forms & kBoolValid)
    mBoolValue = other.mBoolValue;
  if (forms & kRealValid)
    mRealValue = other.mRealValue;
  if (forms & kIntValid)
    mIntValue = other.mIntValue;
  if (forms & kTextValid)
    mTextValue = other.mTextValue;
  if (forms & kPtrValid)
    mPtrValue = other.mPtrValue;
  setKind(Kind(other.mKind), forms);
}

void CAttrValue::setBool(bool value) noexcept {
  mBoolValue = value ? 1 : 0;
  setKind(kBool, kBoolValid);
}

void CAttrValue::setReal(double value) noexcept {
  mRealValue = value;
  setKind(kReal, kRealValid);
}

void CAttrValue::setInt(int32_t value) noexcept {
  mIntValue = value;
  setKind(kInt, kIntValid);
}

void CAttrValue::setText(const CString& value) noexcept {
  mTextValue = value;
  setKind(kText, kTextValid);
}

void CAttrValue::setPointer(void* value) noexcept {
  mPtrValue = value;
  setKind(kPointer, kPtrValid);
}

void CAttrValue::setEmpty() noexcept {
  setKind(kEmpty, 0);
}

void CAttrValue::setFromString(const CString& text) noexcept {
  if (text.isEmpty()) {
    setEmpty();
    return;
  }
  bool ok = false;
  const int32_t n = text.toInt(0, &ok);
  if (ok && CString::fromInt(n) == text) {
    setInt(n);
    return;
  }
  if (text.isEqual("true")) {
    setBool(true);
    return;
  }
  if (text.isEqual("false")) {
    setBool(false);
    return;
  }
  setText(text);
}

bool CAttrValue::getBool(bool& out) noexcept {
  if (mFlags & kBoolValid) {
    out = mBoolValue != 0;
    return true;
  }
  bool value = false;
  switch (mKind) {
  case kReal:
    value = mRealValue >= 0.5 || mRealValue <= -0.5;
    break;
  case kInt:
    value = mIntValue != 0;
    break;
  case kText: {
    bool ok = false;
    value = mTextValue.toBool(false, &ok);
    if (!ok)
      return false;
    break;
  }
  case kEmpty:
    out = false;
    return true;
  default:
    return false;
  }
  mBoolValue = value ? 1 : 0;
  mFlags |= kBoolValid;
  out = value;
  return true;
}

bool CAttrValue::getReal(double& out) noexcept {
  if (mFlags & kRealValid) {
    out = mRealValue;
    return true;
  }
  double value = 0.0;
  switch (mKind) {
  case kBool:
    // Read like the int form.
    value = mBoolValue ? 1.0 : 0.0;
    break;
  case kInt:
    value = double(mIntValue);
    break;
  case kText: {
    bool ok = false;
    value = mTextValue.toDouble(&ok);
    if (!ok)
      return false;
    break;
  }
  case kEmpty:
    out = 0.0;
    return true;
  default:
    return false;
  }
  mRealValue = value;
  mFlags |= kRealValid;
  out = value;
  return true;
}

bool CAttrValue::getInt(int32_t& out) noexcept {
  if (mFlags & kIntValid) {
    out = mIntValue;
    return true;
  }
  int32_t value = 0;
  switch (mKind) {
  case kBool:
    value = mBoolValue ? 1 : 0;
    break;
  case kReal:
    value = roundToInt(mRealValue);
    break;
  case kText: {
    bool ok = false;
    value = mTextValue.toInt(0, &ok);
    if (!ok)
      return false;
    break;
  }
  case kEmpty:
    out = 0;
    return true;
  default:
    return false;
  }
  mIntValue = value;
  mFlags |= kIntValid;
  out = value;
  return true;
}

const CString* CAttrValue::textForm() noexcept {
  if (mFlags & kTextValid)
    return &mTextValue;
  switch (mKind) {
  case kBool:
    mTextValue = mBoolValue ? "true" : "false";
    break;
  case kReal:
    mTextValue = formatReal(mRealValue);
    break;
  case kInt:
    mTextValue = CString::fromInt(mIntValue);
    break;
  case kEmpty: {
    static const CString kNoText;
    return &kNoText;
  }
  default:
    return nullptr;
  }
  mFlags |= kTextValid;
  return &mTextValue;
}

bool CAttrValue::getText(CString& out) noexcept {
  const CString* text = textForm();
  if (text == nullptr)
    return false;
  out = *text;
  return true;
}

bool CAttrValue::getPointer(void*& out) const noexcept {
  if (!(mFlags & kPtrValid))
    return false;
  out = mPtrValue;
  return true;
}

int64_t CAttrValue::roundToInt64(double x) noexcept {
  if (std::isnan(x))
    return 0;
  const double r = x >= 0.0 ? std::floor(x + 0.5) : -std::floor(0.5 - x);
  // 2^63 is exactly representable; anything at or beyond it saturates.
  if (r >= 9223372036854775808.0)
    return INT64_MAX;
  if (r < -9223372036854775808.0)
    return INT64_MIN;
  return int64_t(r);
}

int32_t CAttrValue::roundToInt(double x) noexcept {
  const int64_t r = roundToInt64(x);
  if (r > INT32_MAX)
    return INT32_MAX;
  if (r < INT32_MIN)
    return INT32_MIN;
  return int32_t(r);
}

CString CAttrValue::formatReal(double x) noexcept {
  return CString::formatFixed(roundToInt64(x * 10000.0), 4);
}

} // namespace orv
