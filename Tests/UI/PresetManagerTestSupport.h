#pragma once

// Preset managers over a scripted client connector: "ui" holds the
// connector and an "audio:interface-client"; each manager opened in the
// window "ui.win" gets the views of the product's window (the two lists
// with their value lists, the bank and preset buttons). The connector writes
// each registry message the manager sends as one line without its listener
// id; tests answer as the audio side would ("update-registry",
// "registry-data"). User banks live in the scratch stores.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Audio/CAudioPresetBankList.h"
#include "Audio/CParamInterfaceMessage.h"
#include "Core/CAppData.h"
#include "Core/CAppDataLocal.h"
#include "Core/CByteArray.h"
#include "Core/CMemoryReader.h"
#include "Core/CWriteSeqBuffer.h"
#include "Core/CreatorTable.h"
#include "Platform/CMainLoop.h"
#include "Support/CViewTestTree.h"
#include "Support/TestText.h"
#include "UI/CPresetManager.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/UIParamTestSupport.h"

namespace orv::test {

using Lines = std::vector<std::string>;

// The registry messages of a manager, one line each, without the listener
// id; "activate-preset" shows its group and the preset's name. With
// refuseActivate the audio side refuses every preset.
class CPresetConnector : public CRecordingClientConnector {
public:
  static CObject* create() { return new CPresetConnector(); }
  static void registerEvents(CClassInfo* info) { CRecordingClientConnector::registerEvents(info); }

  bool sendToBase(const CByteArray& block) override {
    CMessageView m(block);
    std::string line = m.name;
    auto i = [&] { line += " " + std::to_string(m.readInt()); };
    auto s = [&] { line += " '" + m.readString() + "'"; };
    auto skipId = [&] { (void)m.readInt(); };
    if (m.name == "listen-registry") {
      s();
    } else if (m.name == "unlisten-registry") {
      skipId();
    } else if (m.name == "set-current-program" || m.name == "activate-factory-preset") {
      skipId(), i();
    } else if (m.name == "rename-preset") {
      skipId(), i(), s();
    } else if (m.name == "request-preset") {
      skipId(), i(), i(), i(), i();
    } else if (m.name == "request-bank") {
      skipId(), i(), i();
    } else if (m.name == "activate-preset") {
      skipId(), i();
      CAudioPreset preset;
      EXPECT_EQ(takeMessage(preset.load(m.reader)), "");
      line += " '" + str(preset.name) + "'";
    }
    lines.push_back(line);
    return !(refuseActivate && m.name == "activate-preset");
  }
  bool refuseActivate = false;
};

// A list whose pending edit box shows: the row a rename box opens on, or -1.
class CProbeList : public CTextView {
public:
  static CObject* create() { return new CProbeList(); }
  static void registerEvents(CClassInfo* info) { CTextView::registerEvents(info); }
  int32_t renameRow() const {
    if (!isPendingEditBox)
      return -1;
    return pendingEditParagraph < 0 ? wrapper->getSelectedRow() : pendingEditParagraph;
  }
  void dropRename() { isPendingEditBox = false; }
  Lines rows() {
    Lines out;
    if (hasNoItems())
      return out;
    for (int32_t r = 0; r < wrapper->getParagraphCount(); ++r)
      out.push_back(str(wrapper->getParagraph(r).sourceText));
    return out;
  }
  int32_t selected() const { return wrapper->getSelectedRow(); }
  // A click on a row, as the user makes it.
  void choose(int32_t row) {
    wrapper->setSelectedParagraph(row);
    EXPECT_EQ(takeMessage(sendEvent(CString("selected-paragraph-changed"), false)), "");
  }
  // The edit box gave row its text.
  void typeInto(int32_t row, const char* text) {
    wrapper->setParagraphText(row, CString(text));
    CAttrMap data;
    data.entry(CString("paragraph-index")).setInt(row);
    EXPECT_EQ(takeMessage(sendEventWithData(CString("paragraph-text-changed"), data, false)), "");
  }
};

// A preset with one entry whose blob holds value.
inline CAudioPreset makePreset(const std::string& name, uint8_t value = 0) {
  CAudioPreset p;
  p.name = CString(name.c_str());
  CByteArray blob;
  blob.assign(&value, 1);
  p.setEntry(CString("gain"), blob);
  return p;
}

inline CAudioPresetBank makeBank(const std::string& name, const std::vector<std::string>& presets) {
  CAudioPresetBank b;
  b.name = CString(name.c_str());
  for (const std::string& p : presets)
    b.presets.appendCopy(makePreset(p));
  return b;
}

// The bytes of an entry of banks, with count in front (the banks' number
// unless given).
inline CByteArray bankEntry(const std::vector<CAudioPresetBank>& banks, int32_t count = -1) {
  CWriteSeqBuffer buffer;
  const int32_t n = count < 0 ? int32_t(banks.size()) : count;
  EXPECT_EQ(takeMessage(buffer.write(&n, 4)), "");
  for (const CAudioPresetBank& b : banks)
    EXPECT_EQ(takeMessage(b.save(buffer)), "");
  CByteArray bytes;
  buffer.getData(bytes);
  return bytes;
}

// The stored user banks as names and preset names.
inline std::vector<std::pair<std::string, Lines>> storedBanks() {
  CByteArray bytes;
  EXPECT_EQ(takeMessage(CAppDataLocal::instance().load(CString("shared-banks"), bytes, CAppData::kListBlockId, true)),
            "");
  CAudioPresetBankList list;
  CMemoryReader reader(bytes.data(), bytes.length());
  EXPECT_EQ(takeMessage(list.load(reader)), "");
  std::vector<std::pair<std::string, Lines>> out;
  for (const CAudioPresetBank* b : list.banks) {
    Lines names;
    for (const CAudioPreset* p : b->presets)
      names.push_back(str(p->name));
    out.emplace_back(str(b->name), names);
  }
  return out;
}

// As root, permissions alone do not stop writes: the effective user is
// nobody while it lives.
class CReadOnlyFolder {
public:
  explicit CReadOnlyFolder(const std::string& path) : path(path) {
    EXPECT_EQ(chmod(path.c_str(), 0555), 0) << path;
    if (geteuid() == 0) {
      EXPECT_EQ(seteuid(65534), 0);
      dropped = true;
    }
  }
  ~CReadOnlyFolder() {
    if (dropped) {
      EXPECT_EQ(seteuid(0), 0);
    }
    EXPECT_EQ(chmod(path.c_str(), 0755), 0);
  }
  CReadOnlyFolder(const CReadOnlyFolder&) = delete;
  CReadOnlyFolder& operator=(const CReadOnlyFolder&) = delete;

private:
  std::string path;
  bool dropped = false;
};

class CPresetManagerFixture : public CViewTestFixture {
protected:
  struct CManager {
    CPresetManager* pm = nullptr;
    CProbeList* banks = nullptr;
    CProbeList* presets = nullptr;
  };

  void SetUp() override {
    CViewTestFixture::SetUp();
    static const CreatorTable rows[] = {
        {"test:preset-connector", &CPresetConnector::create, &CPresetConnector::registerEvents},
        {"test:list", &CProbeList::create, &CProbeList::registerEvents},
        {nullptr, nullptr, nullptr},
    };
    ASSERT_EQ(CObject::registerCreators(rows), nullptr);
    // No banks, default preset or selection of another test.
    for (const char* name : {"shared-banks", "default-preset", "preset-manager-selection"})
      ASSERT_EQ(CAppDataLocal::instance().save(CString(name), CByteArray(), nullptr, CAppData::kDataBlockId), nullptr);
    tree = std::make_unique<CViewTestTree>();
    connector = tree->add<CPresetConnector>(tree->ui, "test:preset-connector", "interface-client-connector");
    client = tree->add<CAudioInterfaceClient>(tree->ui, "audio:interface-client", "interface-client",
                                              {{"client-connector", "^interface-client-connector"}});
    ASSERT_NE(client, nullptr);
    connector->lines.clear();
  }
  void TearDown() override {
    tree.reset();
    CViewTestFixture::TearDown();
  }

  static void storeBanks(const std::vector<CAudioPresetBank>& banks, int32_t count = -1) {
    ASSERT_EQ(CAppDataLocal::instance().save(CString("shared-banks"), bankEntry(banks, count), nullptr,
                                             CAppData::kListBlockId),
              nullptr);
  }

  // A manager with the views of the product's window; attrs replace or add
  // to the template's attributes.
  CManager open(const char* name, const CViewTestTree::Attrs& attrs = {}) {
    CManager m;
    CObject* made = nullptr;
    EXPECT_EQ(errorLines(tree->window->addChild(made, CString("ui:preset-manager"), CString(name), false)), Lines{});
    m.pm = dynamic_cast<CPresetManager*>(made);
    if (m.pm == nullptr)
      return m;
    CViewTestTree::Attrs all{{"bank-list-path", "c.banks.frame.list"},
                             {"preset-list-path", "c.presets.frame.list"},
                             {"bank-buttons-path", "c.banks.buttons"},
                             {"preset-buttons-path", "c.presets.buttons"},
                             {"interface-client", "ui.interface-client"},
                             {"param-registry", "plugin.param-registry"},
                             {"store-name", "shared-banks"},
                             {"defbankname", "Bank"},
                             {"defpresetname", "Preset"},
                             {"filename-prefix", "TandemEcho_"}};
    for (const auto& a : attrs) {
      bool replaced = false;
      for (auto& b : all)
        if (b.first == a.first) {
          b.second = a.second;
          replaced = true;
        }
      if (!replaced)
        all.push_back(a);
    }
    for (const auto& [attr, text] : all)
      EXPECT_EQ(errorLines(m.pm->setAttrStringFromDataSet(CString(attr.c_str()), CString(text.c_str()), false)),
                Lines{});
    EXPECT_EQ(errorLines(m.pm->init()), Lines{});
    EXPECT_EQ(errorLines(m.pm->postInit()), Lines{});
    CView* c = tree->add(m.pm, "ui:view", "c");
    m.banks = addList(c, "banks", {"add", "delete", "load", "save"}, "bank-can-rename", m.pm);
    m.presets = addList(c, "presets", {"add", "delete", "replace", "load", "save", "activate", "set-default"},
                        "preset-can-rename", m.pm);
    EXPECT_EQ(errorLines(m.pm->initChilds()), Lines{});
    return m;
  }
  CProbeList* addList(CView* c, const char* name, std::initializer_list<const char*> buttons, const char* ask,
                      CPresetManager* pm) {
    CView* part = tree->add(c, "ui:view", name);
    CView* frame = tree->add(part, "ui:view", "frame");
    tree->add<CObject>(frame, "ui:value-list-manual", "value-list");
    auto* list = tree->add<CProbeList>(frame, "test:list", "list",
                                       {{"text-source", "^value-list"},
                                        {"text-source-single-value", "-1"},
                                        {"is-paragraph-selectable", "true"},
                                        {"no-items-title", "<no items>"},
                                        {"allow-no-paragraphs", "true"},
                                        {"active-paragraph-prefix", "> "},
                                        {"editbox-can-rename-event", ask},
                                        {"editbox-can-rename-target", str(pm->getFullName())}});
    CView* row = tree->add(part, "ui:view", "buttons");
    for (const char* b : buttons)
      tree->add(row, "ui:view", b);
    return list;
  }

  void deliver(CParamInterfaceMessage& m) {
    CByteArray block;
    m.take(block);
    connector->deliver(block);
    EXPECT_EQ(takeMessage(connector->onProcessBaseData()), "");
  }
  // "update-registry" for the manager's listener.
  void registry(const CManager& m, bool factory, const std::vector<std::string>& names, int32_t current = -1,
                const char* id = "5k2w") {
    CParamInterfaceMessage msg(CParamInterfaceMessage::kUpdateRegistry);
    msg.addInt(m.pm->getRegistryListenerId()).addInt(factory ? 1 : 0).addString(CString(id)).addInt(current);
    msg.addInt(int32_t(names.size()));
    for (const std::string& n : names)
      msg.addString(CString(n.c_str()));
    deliver(msg);
  }
  // The session and factory banks of the master registry.
  void answerNames(const CManager& m, int32_t current = 1) {
    registry(m, false, kSession, current);
    registry(m, true, kFactory);
  }
  template <class T>
  void answer(const CManager& m, int32_t requestId, bool isPreset, const T& record) {
    CParamInterfaceMessage msg(CParamInterfaceMessage::kRegistryData);
    msg.addInt(m.pm->getRegistryListenerId()).addInt(requestId).addFlag(isPreset).addInt(CParamInterfaceMessage::kDataDelivered);
    msg.addRecord(record);
    deliver(msg);
  }
  void answerFailure(const CManager& m, int32_t requestId, bool isPreset) {
    CParamInterfaceMessage msg(CParamInterfaceMessage::kRegistryData);
    msg.addInt(m.pm->getRegistryListenerId()).addInt(requestId).addFlag(isPreset).addInt(1);
    msg.addString(CString("Preset index out of range."));
    deliver(msg);
  }
  Lines sent() {
    Lines out;
    out.swap(connector->lines);
    return out;
  }
  static Lines disabledButtons(const CManager& m) {
    static const char* const kNames[] = {"bank add",       "bank delete",  "bank load",     "bank save",
                                         "preset add",     "preset delete", "preset replace", "preset load",
                                         "preset save",    "preset activate", "preset set-default"};
    Lines out;
    for (int32_t b = 0; b < CPresetManager::kButtonCount; ++b) {
      CView* v = m.pm->getButton(CPresetManager::Button(b));
      EXPECT_NE(v, nullptr) << kNames[b];
      if (v != nullptr && v->isDisabled())
        out.push_back(kNames[b]);
    }
    return out;
  }
  static void pump() { plat::CMainLoop::instance().runPending(); }

  const std::vector<std::string> kSession{"5k2w:Default", "5k2w:Stereo Ping-Pong", "5k2w:Slapback"};
  const std::vector<std::string> kFactory{"5k2w:Default", "5k2w:Stereo Ping-Pong", "5k2w:Slapback",
                                          "5k2w:Dub Space"};

  std::unique_ptr<CViewTestTree> tree;
  CPresetConnector* connector = nullptr;
  CAudioInterfaceClient* client = nullptr;
};

} // namespace orv::test
