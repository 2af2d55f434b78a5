#pragma once

#include <atomic>

#include "Core/COrvMemAllocator.h"
#include "pluginterfaces/base/ipluginbase.h"

namespace orv::vst {

// The module's plug-in factory (the SDK sources we build have none): an
// IPluginFactory3 over one factory record and up to kMaxClasses classes,
// each with a create function. The record's flags should hold kUnicode, so
// hosts read the classes through getClassInfoUnicode.
//
// One factory per module: getCached hands the current one out with one more
// reference; when the host has released it completely it is destroyed and
// the cache is empty again. Main thread only.
class CPluginFactory final : public Steinberg::IPluginFactory3 {
public:
  using tresult = Steinberg::tresult;
  using int32 = Steinberg::int32;
  // Makes one instance with one reference, or null; context as registered.
  using CreateFunction = Steinberg::FUnknown* (*)(void* context);

  static constexpr int32 kMaxClasses = 4;

  // A new factory with one reference (the host's), cached, or null when the
  // pool has no room.
  static CPluginFactory* create(const Steinberg::PFactoryInfo& info) noexcept;
  // The cached factory with one more reference, or null.
  static Steinberg::IPluginFactory* getCached() noexcept;

  // False when the table is full or create is null. The cid is the key.
  bool registerClass(const Steinberg::PClassInfo2& info, CreateFunction create, void* context = nullptr) noexcept;

  // FUnknown: IPluginFactory, IPluginFactory2, IPluginFactory3.
  tresult PLUGIN_API queryInterface(const Steinberg::TUID iid, void** obj) override;
  Steinberg::uint32 PLUGIN_API addRef() override;
  Steinberg::uint32 PLUGIN_API release() override;

  // IPluginFactory
  tresult PLUGIN_API getFactoryInfo(Steinberg::PFactoryInfo* info) override;
  int32 PLUGIN_API countClasses() override;
  tresult PLUGIN_API getClassInfo(int32 index, Steinberg::PClassInfo* info) override;
  // kInvalidArgument for null arguments, kNoInterface for an unknown class,
  // kOutOfMemory when the create function fails, else the instance's answer
  // to the interface asked for (the instance goes when it refuses).
  tresult PLUGIN_API createInstance(Steinberg::FIDString cid, Steinberg::FIDString iid, void** obj) override;
  // IPluginFactory2
  tresult PLUGIN_API getClassInfo2(int32 index, Steinberg::PClassInfo2* info) override;
  // IPluginFactory3: texts widened byte by byte. The host's context is not
  // used (kNotImplemented).
  tresult PLUGIN_API getClassInfoUnicode(int32 index, Steinberg::PClassInfoW* info) override;
  tresult PLUGIN_API setHostContext(Steinberg::FUnknown* context) override;

private:
  struct CClass {
    Steinberg::PClassInfo2 info;
    CreateFunction create;
    void* context;
  };

  explicit CPluginFactory(const Steinberg::PFactoryInfo& info) noexcept;
  ~CPluginFactory();
  const CClass* findClass(Steinberg::FIDString cid) const noexcept;
  template <class T, class... Args>
  friend T* orv::orvNew(Args&&... args);
  template <class T>
  friend void orv::orvDelete(T* p) noexcept;

  std::atomic<Steinberg::uint32> refs{1};
  Steinberg::PFactoryInfo factoryInfo;
  CClass classes[kMaxClasses];
  int32 classCount = 0;
};

} // namespace orv::vst
