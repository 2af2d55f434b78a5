#pragma once

// One VST3 instance made in-process by the library linked into the test
// (not through the bundle), so that its inside can be seen: initialised by
// the test host's application, with THandler as the controller's component
// handler. Every host object must be given back by the end of the test.

#include <gtest/gtest.h>

#include <pthread.h>

#include "Audio/VST/CAudioWrapperVST3.h"
#include "CHostApplication.h"
#include "Platform/CMainLoop.h"
#include "PluginTestSupport.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace orv::test {

template <class THandler>
class CAdapterFixture : public CPluginFixture {
protected:
  void SetUp() override {
    using namespace Steinberg;
    using namespace Steinberg::Vst;
    CPluginFixture::SetUp();
    plat::CMainLoop::instance().setMainThread(pthread_self());
    unknown = vst::CAudioWrapperVST3::createInstance(nullptr);
    ASSERT_NE(unknown, nullptr);
    ASSERT_EQ(unknown->queryInterface(IComponent::iid, reinterpret_cast<void**>(&component)), kResultOk);
    ASSERT_EQ(component->initialize(static_cast<IHostApplication*>(&host)), kResultOk);
    ASSERT_EQ(unknown->queryInterface(IEditController::iid, reinterpret_cast<void**>(&controller)), kResultOk);
    controller->setComponentHandler(&handler);
    wrapper = static_cast<vst::CAudioWrapperVST3*>(static_cast<IAudioProcessor*>(unknown));
  }
  void TearDown() override {
    if (controller != nullptr) {
      controller->setComponentHandler(nullptr);
      controller->release();
    }
    if (component != nullptr) {
      component->terminate();
      component->release();
    }
    if (unknown != nullptr) {
      EXPECT_EQ(unknown->release(), 0u);
    }
    EXPECT_TRUE(host.checkBalanced());
    EXPECT_TRUE(handler.checkBalanced());
    plat::CMainLoop::instance().reset();
    CPluginFixture::TearDown();
  }

  orvload::CHostApplication host;
  THandler handler;
  Steinberg::FUnknown* unknown = nullptr;
  Steinberg::Vst::IComponent* component = nullptr;
  Steinberg::Vst::IEditController* controller = nullptr;
  vst::CAudioWrapperVST3* wrapper = nullptr;
};

} // namespace orv::test
