#pragma once

// The host's objects a VST3 process call reads, filled from fuzz input:
// parameter changes with their queues and points, and an attribute list.
// Their reference counts are the host's own (always 1).

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "pluginterfaces/vst/ivstattributes.h"
#include "pluginterfaces/vst/ivstparameterchanges.h"

namespace orv::fuzz {

template <class I>
class CHostObject : public I {
public:
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID, void** obj) override {
    *obj = nullptr;
    return Steinberg::kNoInterface;
  }
  Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
  Steinberg::uint32 PLUGIN_API release() override { return 1; }
};

class CFuzzQueue final : public CHostObject<Steinberg::Vst::IParamValueQueue> {
public:
  using int32 = Steinberg::int32;
  Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
  int32 PLUGIN_API getPointCount() override { return count; }
  Steinberg::tresult PLUGIN_API getPoint(int32 index, int32& offset, Steinberg::Vst::ParamValue& value) override {
    if (index < 0 || index >= int32(points.size()))
      return Steinberg::kResultFalse;
    offset = points[size_t(index)].first;
    value = points[size_t(index)].second;
    return Steinberg::kResultOk;
  }
  Steinberg::tresult PLUGIN_API addPoint(int32, Steinberg::Vst::ParamValue, int32&) override {
    return Steinberg::kResultFalse;
  }

  Steinberg::Vst::ParamID id = 0;
  // What getPointCount answers (may differ from the points held).
  int32 count = 0;
  std::vector<std::pair<int32, double>> points;
};

class CFuzzChanges final : public CHostObject<Steinberg::Vst::IParameterChanges> {
public:
  using int32 = Steinberg::int32;
  int32 PLUGIN_API getParameterCount() override { return count; }
  Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData(int32 index) override {
    return index >= 0 && index < int32(queues.size()) ? &queues[size_t(index)] : nullptr;
  }
  Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData(const Steinberg::Vst::ParamID&, int32&) override {
    return nullptr;
  }

  int32 count = 0;
  std::vector<CFuzzQueue> queues;
};

// Keys with integers and UTF-16 strings (copied as the host's would be:
// cut to the caller's size, which is in bytes).
class CFuzzAttributes final : public CHostObject<Steinberg::Vst::IAttributeList> {
public:
  using tresult = Steinberg::tresult;
  using AttrID = Steinberg::Vst::IAttributeList::AttrID;
  tresult PLUGIN_API setInt(AttrID, Steinberg::int64) override { return Steinberg::kResultFalse; }
  tresult PLUGIN_API getInt(AttrID id, Steinberg::int64& value) override {
    value = integer;
    return has(id) ? Steinberg::kResultOk : Steinberg::kResultFalse;
  }
  tresult PLUGIN_API setFloat(AttrID, double) override { return Steinberg::kResultFalse; }
  tresult PLUGIN_API getFloat(AttrID, double&) override { return Steinberg::kResultFalse; }
  tresult PLUGIN_API setString(AttrID, const Steinberg::Vst::TChar*) override { return Steinberg::kResultFalse; }
  tresult PLUGIN_API getString(AttrID id, Steinberg::Vst::TChar* out, Steinberg::uint32 sizeInBytes) override {
    if (!has(id))
      return Steinberg::kResultFalse;
    const size_t units = std::min<size_t>(text.size(), sizeInBytes / sizeof(Steinberg::Vst::TChar));
    if (units > 0)
      std::memcpy(out, text.data(), units * sizeof(Steinberg::Vst::TChar));
    return Steinberg::kResultOk;
  }
  tresult PLUGIN_API setBinary(AttrID, const void*, Steinberg::uint32) override { return Steinberg::kResultFalse; }
  tresult PLUGIN_API getBinary(AttrID, const void*&, Steinberg::uint32&) override { return Steinberg::kResultFalse; }

  bool has(AttrID id) const {
    for (const std::string& k : keys)
      if (k == id)
        return true;
    return false;
  }

  std::vector<std::string> keys;
  Steinberg::int64 integer = 0;
  // Units as given: with or without a terminating zero.
  std::u16string text;
};

} // namespace orv::fuzz
