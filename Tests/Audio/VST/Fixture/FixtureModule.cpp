// The fixture bundle's entry points: the three Linux exports over our
// module entry and factory.

#include "Audio/VST/CModuleEntry.h"
#include "Audio/VST/CPluginFactory.h"
#include "Audio/VST/VSTModuleExports.h"
#include "CGainFixture.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/vsttypes.h"

namespace {

// Test-only class id.
const Steinberg::TUID kFixtureCid = INLINE_UID(0x6A0E1F3B, 0x52C44D1A, 0x9E3B7C21, 0x4F8D0A66);

} // namespace

bool ModuleEntry(void*) {
  return orv::vst::CModuleEntry::enter(true);
}

bool ModuleExit() {
  return orv::vst::CModuleEntry::exit();
}

Steinberg::IPluginFactory* PLUGIN_API GetPluginFactory() {
  using namespace Steinberg;
  if (IPluginFactory* cached = orv::vst::CPluginFactory::getCached())
    return cached;
  const PFactoryInfo info("Orvalis Test", "https://www.orvalis.example", "support@orvalis.example",
                          PFactoryInfo::kUnicode);
  orv::vst::CPluginFactory* factory = orv::vst::CPluginFactory::create(info);
  if (factory == nullptr)
    return nullptr;
  const PClassInfo2 gain(kFixtureCid, PClassInfo::kManyInstances, kVstAudioEffectClass, "Gain Fixture", 0, "Fx",
                         nullptr, "1.0.0", kVstVersionString);
  factory->registerClass(gain, &orv::test::CGainFixture::createInstance);
  return factory;
}
