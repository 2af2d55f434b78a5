// The preset manager's reload after a save of the shared banks: every open
// manager re-reads the stored entry (32 banks of 128 presets, from the
// store's cache) and refreshes its two lists, with a user bank shown.
// Printed per manager for 1 and 8 open managers, against the goal of
// 10 ms per manager.

#include "Audio/CAudioPreset.h"
#include "Audio/CAudioPresetBank.h"
#include "Core/CAppData.h"
#include "Core/CAppDataGlobal.h"
#include "Core/CAppDataGroup.h"
#include "Core/CAppDataLocal.h"
#include "Core/CApplication.h"
#include "Core/CByteArray.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CObjectEventHost.h"
#include "Core/CWriteSeqBuffer.h"
#include "Core/CreatorTable.h"
#include "Core/CString.h"
#include "Platform/CMainLoop.h"
#include "Support/TestIdentity.h"
#include "UI/CPresetManager.h"
#include "UI/CRecordingViewSink.h"
#include "UI/CStdEventBridge.h"
#include "UI/CTextView.h"
#include "UI/CTextWrapper.h"
#include "UI/CValueList.h"
#include "UI/CView.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using orv::CString;
using orv::bench::check;

constexpr double kGoal = 10e-3;
constexpr int kBanks = 32;
constexpr int kPresets = 128;

const orv::CreatorTable kRows[] = {
    {"ui:ui-event-bridge", &orv::CStdEventBridge::create, &orv::CStdEventBridge::registerEvents},
    {"ui:view", &orv::CView::create, &orv::CView::registerEvents},
    {"ui:textview", &orv::CTextView::create, &orv::CTextView::registerEvents},
    {"ui:value-list-manual", &orv::CValueList::create, &orv::CValueList::registerEvents},
    {"ui:preset-manager", &orv::CPresetManager::create, &orv::CPresetManager::registerEvents},
    {nullptr, nullptr, nullptr},
};

// The entry: 32 banks of 128 presets with a few parameters each.
orv::CByteArray sharedBanks() {
  orv::CWriteSeqBuffer buffer;
  const int32_t count = kBanks;
  check(buffer.write(&count, 4));
  for (int b = 0; b < kBanks; ++b) {
    orv::CAudioPresetBank bank;
    bank.name = CString(("Bank " + std::to_string(b)).c_str());
    for (int p = 0; p < kPresets; ++p) {
      orv::CAudioPreset preset;
      preset.name = CString(("5k2w:Preset " + std::to_string(p)).c_str());
      for (const char* key : {"modTandemEcho.delay", "modTandemEcho.feedback", "modTandemEcho.gain"}) {
        orv::CByteArray blob;
        const uint8_t bytes[24] = {uint8_t(p), uint8_t(b)};
        blob.assign(bytes, sizeof bytes);
        preset.setEntry(CString(key), blob);
      }
      bank.presets.appendCopy(preset);
    }
    check(bank.save(buffer));
  }
  orv::CByteArray bytes;
  buffer.getData(bytes);
  return bytes;
}

orv::CObject* add(orv::CObject* parent, const char* tag, const char* name,
                  const std::vector<std::pair<const char*, const char*>>& attrs = {}, bool lifecycle = true) {
  orv::CObject* child = nullptr;
  check(parent->addChild(child, CString(tag), CString(name), false));
  for (const auto& [attr, text] : attrs)
    check(child->setAttrStringFromDataSet(CString(attr), CString(text), false));
  if (lifecycle) {
    check(child->init());
    check(child->postInit());
    check(child->initChilds());
  }
  return child;
}

void addList(orv::CObject* c, const char* name) {
  orv::CObject* part = add(c, "ui:view", name);
  orv::CObject* frame = add(part, "ui:view", "frame");
  add(frame, "ui:value-list-manual", "value-list");
  add(frame, "ui:textview", "list",
      {{"text-source", "^value-list"}, {"text-source-single-value", "-1"}, {"is-paragraph-selectable", "true"},
       {"no-items-title", "<no items>"}, {"allow-no-paragraphs", "true"}});
}

// A window of n managers over the stored entry.
struct CManagers {
  explicit CManagers(int n) {
    root = orv::CObject::create();
    root->initRoot(new orv::CObjectEventHost());
    orv::CObject* ui = nullptr;
    check(root->addChild(ui, CString("ui:ui-event-bridge"), CString("ui"), true));
    auto* window = static_cast<orv::CView*>(add(ui, "ui:view", "win", {}, false));
    window->setWindowSink(&sink);
    check(window->init());
    check(window->postInit());
    check(window->initChilds());
    for (int i = 0; i < n; ++i) {
      const std::string name = "pm" + std::to_string(i);
      auto* pm = static_cast<orv::CPresetManager*>(
          add(window, "ui:preset-manager", name.c_str(),
              {{"bank-list-path", "c.banks.frame.list"}, {"preset-list-path", "c.presets.frame.list"},
               {"store-name", "shared-banks"}},
              false));
      check(pm->init());
      check(pm->postInit());
      orv::CObject* c = add(pm, "ui:view", "c");
      addList(c, "banks");
      addList(c, "presets");
      check(pm->initChilds());
      // A user bank shown, as after an edit of it.
      pm->getBankList()->getWrapper()->setSelectedParagraph(2 + i % kBanks);
      check(pm->onPresetUpdate());
      managers.push_back(pm);
    }
  }
  ~CManagers() {
    root->destroy();
    orv::plat::CMainLoop::instance().runPending();
  }
  orv::CRecordingViewSink sink;
  orv::CObject* root = nullptr;
  std::vector<orv::CPresetManager*> managers;
};

void reload(benchmark::State& state) {
  CManagers window(int(state.range(0)));
  for (auto _ : state)
    for (orv::CPresetManager* pm : window.managers)
      check(pm->loadUserBanks(false));
  if (window.managers[0]->getUserBanks().count() != kBanks ||
      window.managers[0]->getPresetList()->getWrapper()->getParagraphCount() != kPresets)
    state.SkipWithError("the entry did not load");
  state.counters["managers"] = double(state.range(0));
}

} // namespace

int main(int argc, char** argv) {
  orv::CApplication::startLibrary(orv::test::testIdentity());
  // Stores in a scratch folder: nothing of the user's is read or written.
  std::string folder = "/tmp/orv-presetbench-XXXXXX";
  if (mkdtemp(folder.data()) == nullptr)
    return 1;
  setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
  setenv("HOME", (folder + "/home").c_str(), 1);
  for (orv::CAppData* store : {static_cast<orv::CAppData*>(&orv::CAppDataGlobal::instance()),
                               static_cast<orv::CAppData*>(&orv::CAppDataGroup::instance()),
                               static_cast<orv::CAppData*>(&orv::CAppDataLocal::instance())})
    store->setModuleFolder(CString((folder + "/modules/").c_str()));
  check(orv::CObject::registerCreators(kRows));
  orv::CObject* shared = orv::CObject::create();
  shared->initRoot(nullptr);
  orv::CObject::setSharedRoot(shared);
  check(orv::CAppDataLocal::instance().save(CString("shared-banks"), sharedBanks(), nullptr,
                                            orv::CAppData::kListBlockId));

  // One name per count: the results are kept by name.
  benchmark::RegisterBenchmark("presets/reload-1", reload)->Arg(1);
  benchmark::RegisterBenchmark("presets/reload-8", reload)->Arg(8);
  orv::bench::CBestTimes results;
  const bool ran = orv::bench::runBenchmarks(argc, argv, "0.2", results);
  orv::CObject::setSharedRoot(nullptr);
  shared->destroy();
  std::error_code error;
  std::filesystem::remove_all(folder, error);
  if (!ran)
    return 1;
  std::printf("\n%-56s %10s %10s\n", "case (ms per manager)", "time", "goal");
  for (int n : {1, 8}) {
    const double t = results.best("presets/reload-" + std::to_string(n));
    if (t < 0)
      continue;
    const double each = t / n;
    char label[80];
    std::snprintf(label, sizeof label, "reload of %d x %d presets, %d open manager%s", kBanks, kPresets, n,
                  n == 1 ? "" : "s");
    std::printf("%-56s %10.3f %10.3f%s\n", label, each * 1e3, kGoal * 1e3, each > kGoal ? "  over the goal" : "");
  }
  return 0;
}
