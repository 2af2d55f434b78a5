#pragma once

// One product instance made through its VST3 class, for the targets that
// call it as a host does: initialised, set up at 44.1 kHz for 32-bit blocks
// of at most kMaxBlock frames, active and processing. Made at the first
// input (fuzz::lasting) and released at exit. CFuzzBytes reads the input a
// field at a time (zeros past its end).

#include <pthread.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>

#include "Audio/VST/CAudioWrapperVST3.h"
#include "Core/CApplication.h"
#include "FuzzSupport.h"
#include "Platform/CMainLoop.h"
#include "Products/ProductApplication.h"
#include "Support/CScratchStores.h"
#include "TandemEcho/ProductIdentity.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace orv::fuzz {

class CFuzzBytes {
public:
  CFuzzBytes(const uint8_t* data, size_t size) : data(data), size(size) {}
  template <class T>
  T take() {
    T value{};
    const size_t n = std::min(sizeof(T), size - at);
    if (n > 0)
      std::memcpy(&value, data + at, n);
    at += n;
    return value;
  }
  bool empty() const { return at >= size; }
  size_t left() const { return size - at; }

private:
  const uint8_t* data;
  size_t size;
  size_t at = 0;
};

class CVST3Instance {
public:
  static constexpr int32_t kMaxBlock = 512;

  static CVST3Instance& get() { return lasting<CVST3Instance>(); }

  CVST3Instance() {
    using namespace Steinberg;
    using namespace Steinberg::Vst;
    CApplication::startLibrary(getProductIdentity());
    stores.emplace("fuzz-vst3-host");
    check(test::startProductApplication() == nullptr, "the product's application did not start");
    plat::CMainLoop::instance().setMainThread(pthread_self());
    FUnknown* unknown = vst::CAudioWrapperVST3::createInstance(nullptr);
    check(unknown->queryInterface(IComponent::iid, reinterpret_cast<void**>(&component)) == kResultOk,
          "the instance is no component");
    check(unknown->queryInterface(IAudioProcessor::iid, reinterpret_cast<void**>(&processor)) == kResultOk,
          "the instance is no processor");
    check(unknown->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller)) == kResultOk,
          "the instance is no controller");
    wrapper = static_cast<vst::CAudioWrapperVST3*>(static_cast<IAudioProcessor*>(unknown));
    unknown->release();
    check(component->initialize(nullptr) == kResultOk, "the instance did not initialise");
    ProcessSetup setup{kRealtime, kSample32, kMaxBlock, 44100.0};
    check(processor->setupProcessing(setup) == kResultOk, "the set-up was refused");
    check(component->setActive(true) == kResultOk, "the instance did not activate");
    processor->setProcessing(true);
  }
  ~CVST3Instance() {
    processor->setProcessing(false);
    component->setActive(false);
    controller->release();
    processor->release();
    component->terminate();
    component->release();
    test::stopProductApplication();
    stores.reset();
  }

  Steinberg::Vst::IComponent* component = nullptr;
  Steinberg::Vst::IAudioProcessor* processor = nullptr;
  Steinberg::Vst::IEditController* controller = nullptr;
  vst::CAudioWrapperVST3* wrapper = nullptr;

private:
  std::optional<test::CScratchStores> stores;
};

} // namespace orv::fuzz
