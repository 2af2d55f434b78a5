#pragma once

#include <atomic>

#include "pluginterfaces/base/funknown.h"

namespace orvload {

// Reference counting and interface lookup for the host's own objects. The
// host owns them (they start with its one reference and are never deleted
// by release); checkBalanced tells whether the plug-in gave back every
// reference it took.
template <class First, class... Others>
class CHostUnknown : public First, public Others... {
public:
  Steinberg::tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override {
    if (Steinberg::FUnknownPrivate::iidEqual(iid, Steinberg::FUnknown::iid))
      return hand(static_cast<First*>(this), obj);
    if (Steinberg::FUnknownPrivate::iidEqual(iid, First::iid))
      return hand(static_cast<First*>(this), obj);
    Steinberg::tresult result = Steinberg::kNoInterface;
    ((result == Steinberg::kNoInterface && Steinberg::FUnknownPrivate::iidEqual(iid, Others::iid)
          ? (void)(result = hand(static_cast<Others*>(this), obj))
          : (void)0),
     ...);
    if (result != Steinberg::kResultOk)
      *obj = nullptr;
    return result;
  }
  Steinberg::uint32 PLUGIN_API addRef() override { return ++refs; }
  Steinberg::uint32 PLUGIN_API release() override { return --refs; }

  // The plug-in holds no reference any more.
  bool checkBalanced() const noexcept { return refs.load() == 1; }
  int refCount() const noexcept { return int(refs.load()); }

protected:
  virtual ~CHostUnknown() = default;

private:
  template <class I>
  Steinberg::tresult hand(I* object, void** obj) {
    addRef();
    *obj = object;
    return Steinberg::kResultOk;
  }

  std::atomic<Steinberg::uint32> refs{1};
};

} // namespace orvload
