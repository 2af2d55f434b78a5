#pragma once

// Instances' visualisation sides without a graph: under one shared root
// (with the enable definitions), any number of "plugin"-like objects, each
// with an environment, a parameter collector and a visualisation collector
// (export slots on or off). Blocks are the collector's per-block turn on a
// thread marked as the audio thread; "viz-data" payloads are read back into
// plain values.

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Audio/CAudioEnv.h"
#include "Audio/CAudioParam.h"
#include "Audio/CAudioParamChangeContext.h"
#include "Audio/CAudioParamCollector.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CAudioParamTestSupport.h"
#include "Audio/CAudioVizCollector.h"
#include "Audio/CAudioVizDataMeter.h"
#include "Audio/CAudioVizDataPayload.h"
#include "Audio/CAudioVizSlotManager.h"
#include "Core/CByteArray.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CMemoryReader.h"
#include "Core/CObject.h"
#include "Core/CWriteSeqBuffer.h"
#include "Platform/CSpinLockGuard.h"
#include "Platform/CThreadRole.h"
#include "Support/MakeChild.h"
#include "Support/TestCreators.h"
#include "Support/TestText.h"
#include "Support/VizDefinitions.h"
#include "Support/VizPayload.h"

namespace orv::test {

class CVizCollectorFixture : public ::testing::Test {
protected:
  struct CInstance {
    CObject* plugin = nullptr;
    CAudioEnv* env = nullptr;
    CAudioParamCollector* params = nullptr;
    CAudioVizCollector* viz = nullptr;
    CAudioParam* exportSlot = nullptr;
  };

  static constexpr const char* kSlotParam = "plugin.modMain.export-slot";

  void SetUp() override {
    CCreatorRegistry::instance().clear();
    ASSERT_TRUE(registerTestCreators());
    root = CObject::create();
    root->initRoot(nullptr);
    CObject::setSharedRoot(root);
    ASSERT_EQ(takeMessage(addVizDefinitions(root)), "");
  }
  void TearDown() override {
    CObject::setSharedRoot(nullptr);
    if (root != nullptr)
      root->destroy();
    root = nullptr;
    infos.clear();
    CCreatorRegistry::instance().clear();
  }

  // An instance named name; with slots, its export-slot parameter (eight
  // groups, 0: no slot) and the names' parameters exist before the
  // collector joins the slot manager.
  CInstance instance(const char* name, bool slots) {
    CInstance in;
    EXPECT_EQ(takeMessage(makeChild(root, "core:object", name, CVizDefAttrs(), in.plugin)), "");
    CObject* made = nullptr;
    EXPECT_EQ(takeMessage(makeChild(in.plugin, "audio:audio-env", "audio-env", CVizDefAttrs(), made)), "");
    in.env = dynamic_cast<CAudioEnv*>(made);
    EXPECT_EQ(takeMessage(makeChild(in.plugin, "audio:param-collector", "param-collector",
                                    CVizDefAttrs{{"env", "^audio-env"}}, made)),
              "");
    in.params = dynamic_cast<CAudioParamCollector*>(made);
    CVizDefAttrs attrs = {{"env", "^audio-env"}, {"param-collector", "^param-collector"}};
    if (slots) {
      in.exportSlot = param(in, kSlotParam, floatFormat(), Groups(8, std::vector<double>{0.0}));
      param(in, "plugin.modMain.io-params.group-names", stringFormat(), {},
            {{"STEREO", "G-2", "G-3", "G-4", "G-5", "G-6", "G-7", "G-8"}});
      param(in, "plugin.modMain.instance-name", stringFormat(), {}, {{""}});
      param(in, "plugin.modMain.host-track-name", stringFormat(), {}, {{""}});
      param(in, "plugin.modMain.export-opt1", floatFormat(), Groups(8, std::vector<double>{0.0}));
      param(in, "plugin.modMain.export-opt2", floatFormat(), Groups(8, std::vector<double>{0.0}));
      attrs.push_back({"export-slot-param", kSlotParam});
      attrs.push_back({"export-opt-param1", "plugin.modMain.export-opt1"});
      attrs.push_back({"export-opt-param2", "plugin.modMain.export-opt2"});
    }
    EXPECT_EQ(takeMessage(makeChild(in.plugin, "audio:viz-collector", "viz-collector", attrs, made)), "");
    in.viz = dynamic_cast<CAudioVizCollector*>(made);
    return in;
  }
  CAudioParam* param(CInstance& in, const char* fullName, const CAudioParamFormat& format, const Groups& defaults,
                     const std::vector<std::vector<std::string>>& texts = {}) {
    infos.push_back(makeInfo(fullName, format, defaults, texts));
    CAudioParam* p = in.params->getParam(CString(fullName));
    p->setInfo(infos.back().get(), nullptr, CAudioParamChangeContext());
    return p;
  }

  // The host block's turn of the collector, as block processing runs it.
  static void block(CInstance& in, double seconds = 0.01) {
    CAudioVizCollector::CClientList* clients = nullptr;
    bool slotChanged = false;
    {
      plat::CSpinLockGuard guard(in.env->getSpinLock());
      in.env->blockEndTime = in.env->time + seconds;
      clients = in.viz->takePendingClients();
      slotChanged = in.viz->takeSlotSettingsChanged();
    }
    plat::CAudioThreadScope audio;
    in.viz->collect(clients, slotChanged);
    in.env->time += seconds;
  }
  // A meter record of group g told apart by its element, handed over on
  // the audio thread.
  static void submit(CInstance& in, CAudioVizCollector::CSourceEntry* source, int32_t element, int32_t group = 0) {
    auto* r = new CAudioVizDataMeter();
    r->element = element;
    r->group = group;
    r->averageLevel = 0.5;
    r->peakLevel = 1.0;
    plat::CAudioThreadScope audio;
    in.viz->submitData(source, r);
  }
  static CVizPayload vizData(CInstance& in, double rate = 30.0) {
    CWriteSeqBuffer out;
    EXPECT_EQ(takeMessage(in.viz->writeVizData(out, rate)), "");
    CByteArray bytes;
    out.getData(bytes);
    CMemoryReader reader(bytes.data(), bytes.length());
    CVizPayload p = readVizPayload(reader);
    int64_t pos = 0;
    int64_t size = 0;
    EXPECT_EQ(takeMessage(reader.getPosition(&pos)), "");
    EXPECT_EQ(takeMessage(reader.getSize(&size)), "");
    EXPECT_EQ(pos, size) << "bytes after the end mark";
    return p;
  }
  // Element 0 of group 0 of "<source>-enable".
  static double enableOf(CInstance& in, const char* source) {
    CAudioParam* p = in.params->findParam(CString((std::string(source) + "-enable").c_str()));
    if (p == nullptr)
      return -1.0;
    CAudioParam::CLock lock(p, nullptr);
    const CAudioParamStorage& s = p->getValues();
    if (s.getGroupCount() > 0 && s.getElementCount(0) > 0)
      return s.getGroup(0)[0];
    const double* d = s.getDefaultElement(0);
    return d != nullptr ? *d : -1.0;
  }
  // Group g of a float parameter, written as an editor writes it.
  static void setValue(CAudioParam* p, int32_t g, double v) {
    CAudioParam::CLock lock(p, nullptr);
    const std::vector<double> data = {v};
    p->setValues(change(g, 0, data, false, p->getValues().getFormat()), &lock, CAudioParamChangeContext());
  }
  static void setText(CInstance& in, const char* fullName, const char* text) {
    CAudioParam* p = in.params->findParam(CString(fullName));
    ASSERT_NE(p, nullptr);
    CAudioParam::CLock lock(p, nullptr);
    p->setString(0, 0, CString(text), nullptr, &lock, CAudioParamChangeContext());
  }
  // The "export-slot-names" payload as slot -> text.
  static std::map<int32_t, std::string> slotNames(CInstance& in) {
    CWriteSeqBuffer out;
    EXPECT_EQ(takeMessage(in.viz->writeExportSlotNames(out)), "");
    CByteArray bytes;
    out.getData(bytes);
    CMemoryReader reader(bytes.data(), bytes.length());
    CAudioVizSlotManager::CNameMap names;
    EXPECT_EQ(takeMessage(CAudioVizSlotManager::readSlotNames(reader, names)), "");
    std::map<int32_t, std::string> out2;
    for (const auto& node : names)
      out2[node.key] = str(node.value);
    return out2;
  }

  CObject* root = nullptr;
  std::vector<std::unique_ptr<CAudioParamInfo>> infos;
};

} // namespace orv::test
