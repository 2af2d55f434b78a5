#pragma once

#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "pluginterfaces/vst/ivstattributes.h"

namespace orvload {

// An attribute list (integers, floats, UTF-16 strings, binaries by id),
// deleted when its last reference goes. The host fills one for the channel
// context and makes them for the plug-in on request.
class CHostAttributeList final : public Steinberg::Vst::IAttributeList {
public:
  using AttrID = Steinberg::Vst::IAttributeList::AttrID;

  // A new list with one reference.
  static CHostAttributeList* make() { return new CHostAttributeList; }

  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override { return ++refs; }
  Steinberg::uint32 PLUGIN_API release() override;

  Steinberg::tresult PLUGIN_API setInt(AttrID id, Steinberg::int64 value) override;
  Steinberg::tresult PLUGIN_API getInt(AttrID id, Steinberg::int64& value) override;
  Steinberg::tresult PLUGIN_API setFloat(AttrID id, double value) override;
  Steinberg::tresult PLUGIN_API getFloat(AttrID id, double& value) override;
  Steinberg::tresult PLUGIN_API setString(AttrID id, const Steinberg::Vst::TChar* string) override;
  // The text and its 0, cut to sizeInBytes / 2 units; kResultFalse when absent.
  Steinberg::tresult PLUGIN_API getString(AttrID id, Steinberg::Vst::TChar* string, Steinberg::uint32 sizeInBytes) override;
  Steinberg::tresult PLUGIN_API setBinary(AttrID id, const void* data, Steinberg::uint32 sizeInBytes) override;
  Steinberg::tresult PLUGIN_API getBinary(AttrID id, const void*& data, Steinberg::uint32& sizeInBytes) override;

private:
  CHostAttributeList() = default;
  ~CHostAttributeList() = default;

  std::atomic<Steinberg::uint32> refs{1};
  std::map<std::string, Steinberg::int64> ints;
  std::map<std::string, double> floats;
  std::map<std::string, std::u16string> strings;
  std::map<std::string, std::vector<char>> binaries;
};

} // namespace orvload
