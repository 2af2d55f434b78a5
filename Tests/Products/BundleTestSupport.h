#pragma once

// The built bundle TandemEcho.vst3 loaded in-process with dlopen and driven
// through the VST3 interfaces by the test host's classes (Tools/orvload):
// one instance per test, parameters by their titles and texts, state
// through the host's stream, and blocks of 32- or 64-bit audio.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "CComponentHandler.h"
#include "CHostApplication.h"
#include "CHostModule.h"
#include "CHostStream.h"
#include "CPluginInstance.h"
#include "pluginterfaces/base/ustring.h"
#include "pluginterfaces/vst/ivstaudioprocessor.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"
#include "pluginterfaces/vst/vsttypes.h"

namespace orv::test {

inline std::string ascii16(const Steinberg::char16* text) {
  std::string out;
  for (int i = 0; text[i] != 0; ++i)
    out.push_back(char(text[i]));
  return out;
}

inline std::u16string utf16(const std::string& text) {
  return std::u16string(text.begin(), text.end());
}

class CBundleFixture : public testing::Test {
protected:
  using ParamID = Steinberg::Vst::ParamID;

  void SetUp() override {
    std::string error;
    ASSERT_TRUE(module.load(ORV_TANDEMECHO_BUNDLE, error)) << error;
    plugin = make(error);
    ASSERT_NE(plugin, nullptr) << error;
  }
  void TearDown() override {
    for (auto& p : plugins)
      EXPECT_EQ(p->destroy(), 0u);
    plugins.clear();
    plugin = nullptr;
    EXPECT_TRUE(host.checkBalanced());
    EXPECT_TRUE(handler.checkBalanced());
    EXPECT_TRUE(handler.faults.empty()) << testing::PrintToString(handler.faults);
    if (module.isLoaded()) {
      const orvload::CHostModule::CUnload unload = module.unload();
      EXPECT_EQ(unload.factoryRefsLeft, 0u);
      EXPECT_TRUE(unload.exitAnswer);
      EXPECT_TRUE(unload.closed);
    }
  }

  // One more instance, created and initialised; null with error set.
  orvload::CPluginInstance* make(std::string& error) {
    plugins.push_back(std::make_unique<orvload::CPluginInstance>(module.factory(), host, handler));
    if (!plugins.back()->create(error))
      return nullptr;
    return plugins.back().get();
  }

  // The id of the parameter with this title, or -1.
  static int64_t idOf(orvload::CPluginInstance& p, const std::string& title) {
    Steinberg::Vst::IEditController* c = p.controller;
    for (Steinberg::int32 i = 0; i < c->getParameterCount(); ++i) {
      Steinberg::Vst::ParameterInfo info{};
      if (c->getParameterInfo(i, info) == Steinberg::kResultOk && ascii16(info.title) == title)
        return info.id;
    }
    ADD_FAILURE() << "no parameter " << title;
    return -1;
  }
  // The normalised value of a parameter's own text.
  static double valueOf(orvload::CPluginInstance& p, const std::string& title, const std::string& text) {
    std::u16string units = utf16(text);
    Steinberg::Vst::ParamValue v = -1.0;
    EXPECT_EQ(p.controller->getParamValueByString(ParamID(idOf(p, title)),
                                                  reinterpret_cast<Steinberg::Vst::TChar*>(units.data()), v),
              Steinberg::kResultOk);
    return v;
  }
  static std::string textOf(orvload::CPluginInstance& p, const std::string& title) {
    const ParamID id = ParamID(idOf(p, title));
    Steinberg::Vst::String128 text{};
    EXPECT_EQ(p.controller->getParamStringByValue(id, p.controller->getParamNormalized(id), text),
              Steinberg::kResultOk);
    return ascii16(text);
  }
  // The host's edit: the controller's value, then the same value in the
  // next block's queue (as hosts send both).
  static void setText(orvload::CPluginInstance& p, const std::string& title, const std::string& text) {
    const double v = valueOf(p, title, text);
    const ParamID id = ParamID(idOf(p, title));
    EXPECT_EQ(p.controller->setParamNormalized(id, v), Steinberg::kResultOk);
    p.changes.add(id, 0, v);
  }

  static std::vector<uint8_t> stateOf(orvload::CPluginInstance& p) {
    orvload::CHostStream stream;
    EXPECT_EQ(p.component->getState(&stream), Steinberg::kResultOk);
    return stream.bytes;
  }

  // frames of output for an impulse of 1 on L at sample 0 (or silence), in
  // host blocks of block; channel c of the main output as double.
  static std::vector<std::vector<double>> render(orvload::CPluginInstance& p, int32_t frames, int32_t block,
                                                 bool impulse = true) {
    std::vector<std::vector<double>> out(2, std::vector<double>(size_t(frames), 0.0));
    const bool is64 = p.processSetup.symbolicSampleSize == Steinberg::Vst::kSample64;
    for (int32_t pos = 0; pos < frames; pos += block) {
      const int32_t n = std::min(block, frames - pos);
      p.clearInputs();
      if (impulse && pos == 0) {
        if (is64)
          p.in64(0, 0)[0] = 1.0;
        else
          p.in32(0, 0)[0] = 1.0f;
      }
      EXPECT_EQ(p.process(n), Steinberg::kResultOk);
      for (int c = 0; c < 2; ++c)
        for (int32_t i = 0; i < n; ++i)
          out[size_t(c)][size_t(pos + i)] = is64 ? p.out64(0, c)[i] : double(p.out32(0, c)[i]);
    }
    return out;
  }

  orvload::CHostModule module;
  orvload::CHostApplication host;
  orvload::CComponentHandler handler;
  std::vector<std::unique_ptr<orvload::CPluginInstance>> plugins;
  orvload::CPluginInstance* plugin = nullptr;
};

} // namespace orv::test
