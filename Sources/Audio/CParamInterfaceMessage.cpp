#include "Audio/CParamInterfaceMessage.h"

#include <cstring>

#include "Audio/CAudioParamRecordIO.h"
#include "Core/CByteArray.h"
#include "Core/CInputStream.h"
#include "Core/CString.h"

namespace orv {

CParamInterfaceMessage::CParamInterfaceMessage(const char* name) noexcept { addString(CString(name)); }

CParamInterfaceMessage& CParamInterfaceMessage::addInt(int32_t value) noexcept {
  check(CAudioParamRecordIO::writeInt32(buffer, value));
  return *this;
}

CParamInterfaceMessage& CParamInterfaceMessage::addString(const CString& text) noexcept {
  check(buffer.writeString(text));
  return *this;
}

void CParamInterfaceMessage::check(CError* error) noexcept {
  if (error != nullptr)
    logAndRelease(ORV_ERROR(error));
}

void CParamInterfaceMessage::take(CByteArray& block) noexcept { buffer.getData(block); }

bool CParamInterfaceMessage::hasName(const CByteArray& block, const char* name) noexcept {
  const size_t n = std::strlen(name);
  if (block.length() < 4 || size_t(block.length() - 4) < n)
    return false;
  int32_t length = 0;
  std::memcpy(&length, block.data(), 4);
  return length == int32_t(n) && std::memcmp(block.data() + 4, name, n) == 0;
}

CError* CParamInterfaceMessage::readInt(CInputStream& in, int32_t& value) noexcept {
  return CAudioParamRecordIO::readInt32(in, value);
}

CError* CParamInterfaceMessage::readField(CInputStream& in, CString& value) noexcept { return in.readString(value); }

CError* CParamInterfaceMessage::readFlag(CInputStream& in, bool& value) noexcept {
  int32_t v = 0;
  if (CError* error = CAudioParamRecordIO::readInt32(in, v))
    return error;
  value = v != 0;
  return nullptr;
}

} // namespace orv
