#pragma once

// Interface parameters over a recording client connector: "ui" holds the
// connector, an "audio:interface-client" without a group-names parameter
// (groups are named "1", "2", ...) and the bridges a test adds. The
// connector writes every message the editor side sends as one line, field
// by field; tests inform a bridge by delivering "update-param-info" and
// "update-param" as the audio side would.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioParamChange.h"
#include "Audio/CAudioParamChangeBuffer.h"
#include "Audio/CAudioParamData.h"
#include "Audio/CAudioParamInfo.h"
#include "Audio/CParamInterfaceClientConnector.h"
#include "Audio/CParamInterfaceMessage.h"
#include "Audio/Converters/CAudioParamConverterGain.h"
#include "Audio/Converters/CAudioParamConverterReal.h"
#include "Audio/ParamInterfaceTestSupport.h"
#include "Core/CByteArray.h"
#include "Core/CClassInfo.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CObject.h"
#include "Core/CObjectEventHost.h"
#include "Support/MakeChild.h"
#include "Support/TestText.h"
#include "UI/CMinMax.h"
#include "UI/CParamBridge.h"
#include "UI/CStdEventBridge.h"
#include "UI/CParamGroupSelector.h"
#include "UI/CUIParam.h"
#include "UI/CUIParamConverter.h"
#include "UI/CUIParamUpdateHandler.h"
#include "UI/CValueList.h"
#include "UI/CView.h"

namespace orv::test {

inline std::string num(double v) {
  char buffer[40];
  std::snprintf(buffer, sizeof buffer, "%.10g", v);
  return buffer;
}

inline CElementRecord rec(double v) {
  CElementRecord r;
  r[0] = v;
  return r;
}

// A client connector that keeps what the client sends, as text lines, and
// counts its polls.
class CRecordingClientConnector : public CParamInterfaceClientConnector {
public:
  static CObject* create() { return new CRecordingClientConnector(); }
  static void registerEvents(CClassInfo* info) { CParamInterfaceClientConnector::registerEvents(info); }

  bool sendToBase(const CByteArray& block) override {
    lines.push_back(decode(block));
    if (echo && CParamInterfaceMessage::hasName(block, CParamInterfaceMessage::kChangeParam))
      queueEcho(block);
    return true;
  }
  // With echo, each "change-param" comes back as "update-param" at the next
  // poll, as the audio side answers.
  void queueEcho(const CByteArray& block) {
    CMemoryReader reader(block.data(), block.length());
    CString name;
    int32_t listener = 0, undo = 0;
    CAudioParamChangeBuffer buffer;
    CAudioParamChange change;
    if (reader.readString(name) != nullptr || reader.read(&listener, 4) != nullptr ||
        reader.read(&undo, 4) != nullptr || change.load(reader, buffer, nullptr) != nullptr) {
      ADD_FAILURE() << "unreadable change-param";
      return;
    }
    CParamInterfaceMessage m(CParamInterfaceMessage::kUpdateParam);
    m.addInt(listener).addRecord(change);
    CByteArray answer;
    m.take(answer);
    appendPending(answer);
  }
  CError* poll() override {
    ++polls;
    return onProcessBaseData();
  }

  static std::string decode(const CByteArray& block) {
    CMessageView m(block);
    std::string line = m.name;
    auto i = [&] { line += " " + std::to_string(m.readInt()); };
    auto s = [&] { line += " '" + m.readString() + "'"; };
    if (m.name == "create-undo-data") {
      i(), s(), i(), i();
    } else if (m.name == "change-param") {
      i(), i();
      const CMessageView::CChangeSeen c = m.readChange();
      line += " g" + std::to_string(c.group) + " s" + std::to_string(c.start) + " n" + std::to_string(c.count);
      for (double v : c.values)
        line += " " + num(v);
    } else if (m.name == "submit-undo-data") {
      i(), s();
    } else if (m.name == "remove-undo-data" || m.name == "unlisten-param" || m.name == "unlisten-viz" ||
               m.name == "request-export-slot-names") {
      i();
    } else if (m.name == "listen-viz") {
      i(), s(), i();
    } else if (m.name == "request-viz-data") {
      i();
      double rate = 0.0;
      EXPECT_EQ(takeMessage(m.reader.read(&rate, 8)), "");
      line += " " + num(rate);
    } else if (m.name == "reset-param") {
      i(), i(), i(), i(), i();
    } else if (m.name == "listen-param" || m.name == "listen-registry") {
      s(), i();
    } else if (m.name == "exchange-shadow-preset" || m.name == "update-shadow-preset" ||
               m.name == "activate-default-preset" || m.name == "unlisten-registry") {
      i();
    }
    return line;
  }

  std::vector<std::string> lines;
  int polls = 0;
  bool echo = false;
};

// A control without a view: its handler calls, one line each.
class CRecordingControl : public CObject, public CUIParamUpdateHandler {
public:
  static CObject* create() { return new CRecordingControl(); }
  static void registerEvents(CClassInfo* info) { CObject::registerEvents(info); }

  void uiParamRegistered(CUIParam* p) override { calls.push_back("registered " + str(p->getShortName())); }
  void uiParamActivated(CUIParam* p) override { calls.push_back("activated " + str(p->getShortName())); }
  void uiParamDeactivated(CUIParam* p) override { calls.push_back("deactivated " + str(p->getShortName())); }
  CError* uiParamValuesChanged(CUIParam* p, int32_t offset, int32_t count) override {
    calls.push_back("values " + str(p->getShortName()) + " " + std::to_string(offset) + " " +
                    std::to_string(count));
    return nullptr;
  }
  CError* uiParamSlotChanged(const CSlotChange& c) override {
    calls.push_back("slot " + std::to_string(c.slot) + " " + std::to_string(c.elementOffset) + " " +
                    std::to_string(c.elementCount));
    return nullptr;
  }
  CError* uiParamActivityChanged(bool a) override {
    calls.push_back(std::string("activity ") + (a ? "1" : "0"));
    return nullptr;
  }
  std::vector<std::string> calls;
};

// A view control whose slots come from its attribute "slots": blank-separated
// paths, "?" before a path marking it optional; "absent-allowed" sets that flag.
class CSlotViewControl : public CView, public CUIParamUpdateHandler {
public:
  static CObject* create() { return new CSlotViewControl(); }
  static void registerEvents(CClassInfo* info) { CView::registerEvents(info); }
  CError* init() override {
    if (CError* error = CView::init())
      return ORV_ERROR(error);
    absentAllowed = getAttrBool("absent-allowed");
    std::string all = str(getAttrString("slots"));
    size_t at = 0;
    while (at < all.size()) {
      size_t end = all.find(' ', at);
      if (end == std::string::npos)
        end = all.size();
      std::string path = all.substr(at, end - at);
      const bool required = path.empty() || path[0] != '?';
      if (!required)
        path = path.substr(1);
      if (!path.empty())
        addUIParamSlot(CString(path.c_str()), required);
      at = end + 1;
    }
    return nullptr;
  }
  // A control checks its slots once its children exist.
  CError* initChilds() override {
    if (CError* error = CView::initChilds())
      return ORV_ERROR(error);
    return checkUIParamActivity();
  }
  CError* uiParamSlotChanged(const CSlotChange& c) override {
    calls.push_back("slot " + std::to_string(c.slot));
    return nullptr;
  }
  CError* uiParamActivityChanged(bool a) override {
    calls.push_back(std::string("activity ") + (a ? "1" : "0"));
    return nullptr;
  }
  std::vector<std::string> calls;
};

// Hears "group-change" (as "group-change N"), "min-max-update",
// "min-max-ready" and "value-changed" of the objects it is told to follow.
class CEventRecorder : public CObject {
public:
  static CObject* create() { return new CEventRecorder(); }
  static void registerEvents(CClassInfo* info) {
    CObject::registerEvents(info);
    ORV_BIND_EVENT_DATA(info, "group-change", CEventRecorder, onGroupChange);
    ORV_BIND_EVENT(info, "min-max-update", CEventRecorder, onMinMaxUpdate);
    ORV_BIND_EVENT(info, "value-changed", CEventRecorder, onValueChanged);
  }
  void follow(CObject* sender, const char* event) {
    listenObject(sender->getFullName(), CString(event), CString(event));
  }
  CError* onGroupChange(CAttrMap& data) {
    CAttrValue* index = data.findValue("index");
    int32_t n = -99;
    if (index != nullptr)
      index->getInt(n);
    events.push_back("group-change " + std::to_string(n));
    return nullptr;
  }
  CError* onMinMaxUpdate() {
    events.push_back("min-max-update");
    return nullptr;
  }
  CError* onValueChanged() {
    events.push_back("value-changed");
    return nullptr;
  }
  std::vector<std::string> events;
};

// What a test parameter looks like on the audio side.
struct CParamFixture {
  std::string visualName = "Delay";
  double min = 0.0;
  double max = 2.0;
  bool singleGroup = false;
  std::string converter = "cvt.real";
  // The defaults row, then each group's elements (element size 1).
  std::vector<double> defaults{1.0};
  // Raw: every value is an empty raw item.
  bool raw = false;
  std::vector<std::vector<double>> groups{{1.0}, {1.0}};
  // A second slot in each element when not empty (element size 2: the
  // defaults and groups then give both slots of each element in turn).
  std::string secondConverter;
  double secondMin = 0.0;
  double secondMax = 1.0;
};

class CUIParamFixture : public ::testing::Test {
protected:
  void SetUp() override {
    CCreatorRegistry::instance().clear();
    tag("audio:cvt-real", &CAudioParamConverterReal::create, &CAudioParamConverterReal::registerEvents);
    tag("audio:cvt-gain", &CAudioParamConverterGain::create, &CAudioParamConverterGain::registerEvents);
    tag("audio:interface-client", &CAudioInterfaceClient::create, &CAudioInterfaceClient::registerEvents);
    tag("test:recording-connector", &CRecordingClientConnector::create, &CRecordingClientConnector::registerEvents);
    tag("test:control", &CRecordingControl::create, &CRecordingControl::registerEvents);
    tag("test:slot-view", &CSlotViewControl::create, &CSlotViewControl::registerEvents);
    tag("ui:param-bridge", &CParamBridge::create, &CParamBridge::registerEvents);
    tag("ui:ui-param", &CUIParam::create, &CUIParam::registerEvents);
    tag("ui:param-group-selector", &CParamGroupSelector::create, &CParamGroupSelector::registerEvents);
    tag("ui:ui-param-converter", &CUIParamConverter::create, &CUIParamConverter::registerEvents);
    tag("ui:min-max", &CMinMax::create, &CMinMax::registerEvents);
    tag("ui:ui-event-bridge", &CStdEventBridge::create, &CStdEventBridge::registerEvents);
    tag("test:recorder", &CEventRecorder::create, &CEventRecorder::registerEvents);
    tag("ui:value-list-manual", &CValueList::create, &CValueList::registerEvents);
    root = CObject::create();
    root->initRoot(new CObjectEventHost());
    CObject::setSharedRoot(root);
    CObject* cvt = make(root, "core:object", "cvt", {});
    make(cvt, "audio:cvt-real", "real", {{"decimals", "2"}});
    make(cvt, "audio:cvt-gain", "gain", {});
    ui = make(root, "ui:ui-event-bridge", "ui", {});
    connector = static_cast<CRecordingClientConnector*>(
        make(ui, "test:recording-connector", "interface-client-connector", {}));
    client = static_cast<CAudioInterfaceClient*>(
        make(ui, "audio:interface-client", "interface-client", {{"client-connector", "^interface-client-connector"}}));
    recorder = static_cast<CEventRecorder*>(make(ui, "test:recorder", "recorder", {}));
    connector->lines.clear();
  }
  void TearDown() override {
    CObject::setSharedRoot(nullptr);
    if (root != nullptr)
      root->destroy();
    CCreatorRegistry::instance().clear();
  }

  static void tag(const char* name, CObject::CreateFunction create, void (*events)(CClassInfo*)) {
    CClassInfo* info = CObject::newClassInfo();
    events(info);
    ASSERT_EQ(CObject::registerCreator(CString(name), create, info), nullptr);
  }
  CObject* make(CObject* parent, const char* tagName, const char* name,
                const std::vector<std::pair<std::string, std::string>>& attrs) {
    CObject* child = nullptr;
    EXPECT_EQ(takeMessage(makeChild(parent, tagName, name, attrs, child)), "") << name;
    return child;
  }
  // The error text of making it.
  std::string makeFails(CObject* parent, const char* tagName, const char* name,
                        const std::vector<std::pair<std::string, std::string>>& attrs) {
    CObject* child = nullptr;
    return takeMessage(makeChild(parent, tagName, name, attrs, child));
  }

  CParamBridge* bridge(const char* name, const char* param) {
    return static_cast<CParamBridge*>(
        make(ui, "ui:param-bridge", name, {{"param", param}, {"interface-client", "ui.interface-client"}}));
  }
  // The audio side's answer to the bridge's "listen-param".
  void inform(CParamBridge* b, const CParamFixture& desc) {
    CAudioParamInfo info;
    info.visualName = CString(desc.visualName.c_str());
    info.fullName = CString("plugin.test");
    info.isSingleGroup = desc.singleGroup;
    info.dataType = desc.raw ? CAudioParamFormat::kRaw : CAudioParamFormat::kFloat;
    info.converterNames.add(CString(desc.converter.c_str()));
    info.minValues.add(desc.min);
    info.maxValues.add(desc.max);
    if (!desc.secondConverter.empty()) {
      info.elementSize = 2;
      info.converterNames.add(CString(desc.secondConverter.c_str()));
      info.minValues.add(desc.secondMin);
      info.maxValues.add(desc.secondMax);
    }
    CAudioParamFormat format = info.getFormat();
    info.defaultStorage.setFormat(format);
    CAudioParamChange whole;
    whole.group = CAudioParamChange::kWholeStorage;
    whole.count = int32_t(desc.defaults.size()) / info.elementSize;
    whole.truncate = true;
    whole.setFormat(format);
    whole.values = desc.defaults.data();
    CAudioParamData items;
    std::vector<double> ids;
    if (desc.raw) {
      for (size_t k = 0; k < desc.defaults.size(); ++k)
        ids.push_back(items.addEmptyRaw());
      whole.values = ids.data();
      whole.items = &items;
    }
    CParamInterfaceMessage m(CParamInterfaceMessage::kUpdateParamInfo);
    m.addInt(b->getListenerId()).addFlag(true).addRecord(info).addFlag(true).addRecord(whole);
    deliver(m);
    for (size_t g = 0; !desc.raw && g < desc.groups.size(); ++g)
      update(b, int32_t(g), 0, desc.groups[g], true);
  }
  // "update-param" for group g from element start.
  void update(CParamBridge* b, int32_t g, int32_t start, const std::vector<double>& values, bool truncate) {
    CAudioParamChange c;
    c.group = g;
    c.start = start;
    c.count = int32_t(values.size()) / b->getInfo()->elementSize;
    c.truncate = truncate;
    c.setFormat(b->getInfo()->getFormat());
    c.values = values.data();
    CParamInterfaceMessage m(CParamInterfaceMessage::kUpdateParam);
    m.addInt(b->getListenerId()).addRecord(c);
    deliver(m);
  }
  // The parameter is gone on the audio side.
  void forget(CParamBridge* b) {
    CParamInterfaceMessage m(CParamInterfaceMessage::kUpdateParamInfo);
    m.addInt(b->getListenerId()).addFlag(false).addFlag(false);
    deliver(m);
  }
  void deliver(CParamInterfaceMessage& m) {
    CByteArray block;
    m.take(block);
    connector->deliver(block);
    EXPECT_EQ(takeMessage(connector->onProcessBaseData()), "");
  }
  // A recording control with one interface parameter "ui-param".
  CRecordingControl* control(const char* name, const std::vector<std::pair<std::string, std::string>>& attrs,
                             CObject* parent = nullptr) {
    auto* c = static_cast<CRecordingControl*>(make(parent != nullptr ? parent : ui, "test:control", name, {}));
    make(c, "ui:ui-param", "ui-param", attrs);
    return c;
  }
  static CUIParam* paramOf(CObject* control) {
    return static_cast<CUIParam*>(control->findChild(CString("ui-param")));
  }
  std::vector<std::string> take() {
    std::vector<std::string> out;
    out.swap(connector->lines);
    return out;
  }

  CObject* root = nullptr;
  CObject* ui = nullptr;
  CRecordingClientConnector* connector = nullptr;
  CAudioInterfaceClient* client = nullptr;
  CEventRecorder* recorder = nullptr;
};

} // namespace orv::test
