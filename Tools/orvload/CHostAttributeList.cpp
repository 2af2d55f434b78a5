#include "CHostAttributeList.h"

#include <algorithm>
#include <cstring>

namespace orvload {

using namespace Steinberg;

tresult PLUGIN_API CHostAttributeList::queryInterface(const TUID iid, void** obj) {
  if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, Vst::IAttributeList::iid)) {
    addRef();
    *obj = static_cast<Vst::IAttributeList*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

uint32 PLUGIN_API CHostAttributeList::release() {
  const uint32 left = --refs;
  if (left == 0)
    delete this;
  return left;
}

tresult PLUGIN_API CHostAttributeList::setInt(AttrID id, int64 value) {
  if (id == nullptr)
    return kInvalidArgument;
  ints[id] = value;
  return kResultOk;
}

tresult PLUGIN_API CHostAttributeList::getInt(AttrID id, int64& value) {
  const auto it = id != nullptr ? ints.find(id) : ints.end();
  if (it == ints.end())
    return kResultFalse;
  value = it->second;
  return kResultOk;
}

tresult PLUGIN_API CHostAttributeList::setFloat(AttrID id, double value) {
  if (id == nullptr)
    return kInvalidArgument;
  floats[id] = value;
  return kResultOk;
}

tresult PLUGIN_API CHostAttributeList::getFloat(AttrID id, double& value) {
  const auto it = id != nullptr ? floats.find(id) : floats.end();
  if (it == floats.end())
    return kResultFalse;
  value = it->second;
  return kResultOk;
}

tresult PLUGIN_API CHostAttributeList::setString(AttrID id, const Vst::TChar* string) {
  if (id == nullptr || string == nullptr)
    return kInvalidArgument;
  strings[id] = std::u16string(reinterpret_cast<const char16_t*>(string));
  return kResultOk;
}

tresult PLUGIN_API CHostAttributeList::getString(AttrID id, Vst::TChar* string, uint32 sizeInBytes) {
  const auto it = id != nullptr ? strings.find(id) : strings.end();
  if (it == strings.end() || string == nullptr || sizeInBytes < 2)
    return kResultFalse;
  // As hosts do: the text and its 0 as far as the buffer goes, so a text
  // that fills the buffer comes without its 0.
  const size_t units = std::min<size_t>(it->second.size() + 1, sizeInBytes / 2);
  std::memcpy(string, it->second.c_str(), units * 2);
  return kResultOk;
}

tresult PLUGIN_API CHostAttributeList::setBinary(AttrID id, const void* data, uint32 sizeInBytes) {
  if (id == nullptr || (data == nullptr && sizeInBytes > 0))
    return kInvalidArgument;
  const char* bytes = static_cast<const char*>(data);
  binaries[id] = std::vector<char>(bytes, bytes + sizeInBytes);
  return kResultOk;
}

tresult PLUGIN_API CHostAttributeList::getBinary(AttrID id, const void*& data, uint32& sizeInBytes) {
  const auto it = id != nullptr ? binaries.find(id) : binaries.end();
  if (it == binaries.end())
    return kResultFalse;
  data = it->second.data();
  sizeInBytes = uint32(it->second.size());
  return kResultOk;
}

} // namespace orvload
