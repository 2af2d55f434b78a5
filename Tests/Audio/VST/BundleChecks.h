#pragma once

// Checks that every VST3 bundle built here passes as a host sees it,
// through the test host's classes (Tools/orvload).

#include <gtest/gtest.h>

#include <initializer_list>

#include "CHostModule.h"
#include "CPluginInstance.h"
#include "base/source/fobject.h"
#include "pluginterfaces/base/ipluginbase.h"

namespace orv::test {

// The module's factory is one object: a second GetPluginFactory answers the
// same one, counted, and it describes itself in Unicode.
inline void expectOneFactory(orvload::CHostModule& module) {
  Steinberg::IPluginFactory* factory = module.factory();
  Steinberg::IPluginFactory* second = module.callGetPluginFactory();
  EXPECT_EQ(second, factory);
  // The module's reference, the second call's and the one addRef answers.
  EXPECT_EQ(factory->addRef(), 3u);
  EXPECT_EQ(factory->release(), 2u);
  second->release();
  Steinberg::PFactoryInfo info;
  ASSERT_EQ(factory->getFactoryInfo(&info), Steinberg::kResultOk);
  EXPECT_EQ(info.flags, 16); // kUnicode only
}

// The processor and the controller are one object, whose run-time class
// chain is chain (most derived first) and holds no EditControllerEx1.
inline void expectOneObject(orvload::CPluginInstance& plugin, std::initializer_list<const char*> chain) {
  using Steinberg::FUnknown;
  FUnknown* a = nullptr;
  FUnknown* b = nullptr;
  ASSERT_EQ(plugin.processor->queryInterface(FUnknown::iid, reinterpret_cast<void**>(&a)), Steinberg::kResultOk);
  ASSERT_EQ(plugin.controller->queryInterface(FUnknown::iid, reinterpret_cast<void**>(&b)), Steinberg::kResultOk);
  EXPECT_EQ(a, b);
  a->release();
  b->release();
  // FObject's own iid differs per module; its IDependent base is the object.
  Steinberg::IDependent* dependent = nullptr;
  ASSERT_EQ(plugin.component->queryInterface(Steinberg::IDependent::iid, reinterpret_cast<void**>(&dependent)),
            Steinberg::kResultOk);
  auto* object = static_cast<Steinberg::FObject*>(dependent);
  for (const char* name : chain)
    EXPECT_TRUE(object->isTypeOf(name)) << name;
  EXPECT_FALSE(object->isTypeOf("EditControllerEx1"));
  object->release();
}

} // namespace orv::test
