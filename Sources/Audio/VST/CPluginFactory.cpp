#include "Audio/VST/CPluginFactory.h"

#include <cstring>

#include "Platform/CMainLoop.h"

namespace orv::vst {

using namespace Steinberg;

namespace {

CPluginFactory* gCachedFactory = nullptr;

// Each byte one UTF-16 unit (0..255), cut to size - 1 units and terminated.
void widen(char16* out, const char8* in, int32 size) noexcept {
  int32 i = 0;
  for (; i < size - 1 && in[i] != 0; ++i)
    out[i] = char16(uint8(in[i]));
  out[i] = 0;
}

// Factory calls are host entries on the main thread too.
void mainThreadTurn() noexcept {
  plat::CMainLoop::instance().runTurns();
}

} // namespace

CPluginFactory::CPluginFactory(const PFactoryInfo& info) noexcept : factoryInfo(info) {}

CPluginFactory::~CPluginFactory() {
  if (gCachedFactory == this)
    gCachedFactory = nullptr;
}

CPluginFactory* CPluginFactory::create(const PFactoryInfo& info) noexcept {
  auto* factory = orvNew<CPluginFactory>(info);
  if (factory != nullptr)
    gCachedFactory = factory;
  return factory;
}

IPluginFactory* CPluginFactory::getCached() noexcept {
  if (gCachedFactory == nullptr)
    return nullptr;
  gCachedFactory->addRef();
  return gCachedFactory;
}

bool CPluginFactory::registerClass(const PClassInfo2& info, CreateFunction create, void* context) noexcept {
  if (create == nullptr || classCount >= kMaxClasses)
    return false;
  classes[classCount++] = CClass{info, create, context};
  return true;
}

tresult PLUGIN_API CPluginFactory::queryInterface(const TUID iid, void** obj) {
  if (obj == nullptr)
    return kInvalidArgument;
  if (FUnknownPrivate::iidEqual(iid, FUnknown::iid) || FUnknownPrivate::iidEqual(iid, IPluginFactory::iid) ||
      FUnknownPrivate::iidEqual(iid, IPluginFactory2::iid) || FUnknownPrivate::iidEqual(iid, IPluginFactory3::iid)) {
    addRef();
    *obj = static_cast<IPluginFactory3*>(this);
    return kResultOk;
  }
  *obj = nullptr;
  return kNoInterface;
}

uint32 PLUGIN_API CPluginFactory::addRef() {
  return refs.fetch_add(1, std::memory_order_relaxed) + 1;
}

uint32 PLUGIN_API CPluginFactory::release() {
  const uint32 left = refs.fetch_sub(1, std::memory_order_acq_rel) - 1;
  if (left == 0)
    orvDelete(this);
  return left;
}

tresult PLUGIN_API CPluginFactory::getFactoryInfo(PFactoryInfo* info) {
  mainThreadTurn();
  if (info == nullptr)
    return kInvalidArgument;
  *info = factoryInfo;
  return kResultOk;
}

int32 PLUGIN_API CPluginFactory::countClasses() {
  mainThreadTurn();
  return classCount;
}

tresult PLUGIN_API CPluginFactory::getClassInfo(int32 index, PClassInfo* info) {
  mainThreadTurn();
  if (info == nullptr || index < 0 || index >= classCount)
    return kInvalidArgument;
  const PClassInfo2& from = classes[index].info;
  *info = PClassInfo();
  std::memcpy(info->cid, from.cid, sizeof(TUID));
  info->cardinality = from.cardinality;
  std::memcpy(info->category, from.category, sizeof(info->category));
  std::memcpy(info->name, from.name, sizeof(info->name));
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfo2(int32 index, PClassInfo2* info) {
  mainThreadTurn();
  if (info == nullptr || index < 0 || index >= classCount)
    return kInvalidArgument;
  *info = classes[index].info;
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::getClassInfoUnicode(int32 index, PClassInfoW* info) {
  mainThreadTurn();
  if (info == nullptr || index < 0 || index >= classCount)
    return kInvalidArgument;
  const PClassInfo2& from = classes[index].info;
  *info = PClassInfoW();
  std::memcpy(info->cid, from.cid, sizeof(TUID));
  info->cardinality = from.cardinality;
  std::memcpy(info->category, from.category, sizeof(info->category));
  widen(info->name, from.name, PClassInfo::kNameSize);
  info->classFlags = from.classFlags;
  std::memcpy(info->subCategories, from.subCategories, sizeof(info->subCategories));
  widen(info->vendor, from.vendor, PClassInfoW::kVendorSize);
  widen(info->version, from.version, PClassInfoW::kVersionSize);
  widen(info->sdkVersion, from.sdkVersion, PClassInfoW::kVersionSize);
  return kResultOk;
}

tresult PLUGIN_API CPluginFactory::setHostContext(FUnknown*) {
  return kNotImplemented;
}

const CPluginFactory::CClass* CPluginFactory::findClass(FIDString cid) const noexcept {
  for (int32 i = 0; i < classCount; ++i)
    if (std::memcmp(classes[i].info.cid, cid, sizeof(TUID)) == 0)
      return &classes[i];
  return nullptr;
}

tresult PLUGIN_API CPluginFactory::createInstance(FIDString cid, FIDString iid, void** obj) {
  mainThreadTurn();
  if (obj == nullptr)
    return kInvalidArgument;
  *obj = nullptr;
  if (cid == nullptr || iid == nullptr)
    return kInvalidArgument;
  const CClass* entry = findClass(cid);
  if (entry == nullptr)
    return kNoInterface;
  FUnknown* instance = entry->create(entry->context);
  if (instance == nullptr)
    return kOutOfMemory;
  const tresult result = instance->queryInterface(iid, obj);
  instance->release();
  if (result != kResultOk)
    *obj = nullptr;
  return result;
}

} // namespace orv::vst
