// An editor's edit as the host sees it through the VST3 instance (made
// in-process by the library linked into this test, as an editor inside the
// plug-in would reach it): "change-param" inside an undo entry gives the
// host's component handler beginEdit, one performEdit with the normalised
// value and endEdit for the matching parameter id, once each.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "AdapterTestSupport.h"
#include "Audio/CAudioExtParam.h"
#include "Audio/CAudioExtParamList.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CParamInterfaceBaseConnectorUni.h"
#include "Audio/ParamInterfaceTestSupport.h"
#include "Audio/VST/CAudioWrapperVST3.h"
#include "CHostApplication.h"
#include "CHostUnknown.h"
#include "PluginTestSupport.h"
#include "pluginterfaces/vst/ivstcomponent.h"
#include "pluginterfaces/vst/ivsteditcontroller.h"

namespace orv::test {
namespace {

using namespace Steinberg;
using namespace Steinberg::Vst;

// The host's component handler as a list of calls: "begin ID",
// "perform ID VALUE", "end ID".
class CGestureRecorder final : public orvload::CHostUnknown<IComponentHandler> {
public:
  tresult PLUGIN_API beginEdit(ParamID id) override {
    calls.push_back("begin " + std::to_string(id));
    return kResultOk;
  }
  tresult PLUGIN_API performEdit(ParamID id, ParamValue value) override {
    calls.push_back("perform " + std::to_string(id));
    values.push_back(value);
    return kResultOk;
  }
  tresult PLUGIN_API endEdit(ParamID id) override {
    calls.push_back("end " + std::to_string(id));
    return kResultOk;
  }
  tresult PLUGIN_API restartComponent(int32 flags) override {
    restarts.push_back(flags);
    return kResultOk;
  }

  std::vector<std::string> calls;
  std::vector<int32> restarts;
  std::vector<ParamValue> values;
};

class TandemEchoEditorGestureTest : public CAdapterFixture<CGestureRecorder> {
protected:
  // One editor message run by the instance's interface base; its error text.
  std::string run(CByteArray block) {
    auto* connector = dynamic_cast<CParamInterfaceBaseConnectorUni*>(
        wrapper->getRootObject()->findObject(CString("plugin.interface-base-connector")));
    if (connector == nullptr)
      return "no base connector";
    return runOnBase(*connector, block);
  }

};

TEST_F(TandemEchoEditorGestureTest, AnEditInsideAnUndoEntryIsOneGestureWithTheNormalisedValue) {
  ASSERT_NE(wrapper->getExtParamList(), nullptr);
  CAudioExtParamList* list = wrapper->getExtParamList();
  int32_t pan = -1;
  for (int32_t i = 0; i < list->getCount(); ++i)
    if (str(list->getEntry(i)->getExtName()) == "2Pan")
      pan = i;
  ASSERT_GE(pan, 0);
  const CString name("plugin.modMain.modTandemEcho.panning");
  CAudioParam* panning = wrapper->getCollector()->findParam(name);
  ASSERT_NE(panning, nullptr);
  ASSERT_EQ(run(CMessageBytes("listen-param").text("plugin.modMain.modTandemEcho.panning").i32(1).take()), "");
  handler.calls.clear();

  // Line 2's pan (group 1) to -0.5 inside one entry.
  const std::vector<double> v{-0.5};
  const CAudioParamChange c = change(1, 0, v, false, panning->getValues().getFormat());
  ASSERT_EQ(run(CMessageBytes("create-undo-data").i32(3).text("Pan").i32(0).i32(0).take()), "");
  ASSERT_EQ(run(CMessageBytes("change-param").i32(1).i32(3).change(c).take()), "");
  ASSERT_EQ(run(CMessageBytes("submit-undo-data").i32(3).text("").take()), "");
  // The host hears of values at its next call on the main thread.
  EXPECT_EQ(controller->getParamNormalized(ParamID(pan)), list->getEntry(pan)->getNormalized());
  wrapper->runMainThreadTurn();

  const std::string id = std::to_string(pan);
  EXPECT_THAT(handler.calls, testing::ElementsAre("begin " + id, "perform " + id, "end " + id));
  ASSERT_EQ(handler.values.size(), 1u);
  EXPECT_DOUBLE_EQ(handler.values[0], list->getEntry(pan)->getNormalized());
  EXPECT_DOUBLE_EQ(handler.values[0], controller->getParamNormalized(ParamID(pan)));
  EXPECT_NEAR(handler.values[0], 0.25, 1e-9);
  // The user's edit is no change of the host's own.
  EXPECT_TRUE(handler.restarts.empty());
}

// A program the user picks in the editor is the user's edit: one gesture
// for the program, and every value it changes inside a gesture of its own.
TEST_F(TandemEchoEditorGestureTest, AProgramPickedInTheEditorIsOneGestureOfTheProgram) {
  ASSERT_EQ(run(CMessageBytes("listen-registry").text("plugin.param-registry").i32(7).take()), "");
  handler.calls.clear();
  ASSERT_EQ(run(CMessageBytes("set-current-program").i32(7).i32(3).take()), "");
  wrapper->runMainThreadTurn();
  EXPECT_EQ(std::count(handler.calls.begin(), handler.calls.end(), "begin 999"), 1);
  EXPECT_EQ(std::count(handler.calls.begin(), handler.calls.end(), "perform 999"), 1);
  EXPECT_EQ(std::count(handler.calls.begin(), handler.calls.end(), "end 999"), 1);
  int performs = 0;
  for (size_t i = 0; i < handler.calls.size(); ++i) {
    if (handler.calls[i].rfind("perform ", 0) != 0)
      continue;
    ++performs;
    const std::string id = handler.calls[i].substr(8);
    ASSERT_GT(i, 0u);
    ASSERT_LT(i + 1, handler.calls.size());
    EXPECT_EQ(handler.calls[i - 1], "begin " + id);
    EXPECT_EQ(handler.calls[i + 1], "end " + id);
  }
  EXPECT_GT(performs, 1); // the program and the values it changed
  EXPECT_DOUBLE_EQ(controller->getParamNormalized(999), 0.3);
  EXPECT_TRUE(handler.restarts.empty());
}

} // namespace
} // namespace orv::test
