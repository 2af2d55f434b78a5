// The product's interface root: "UserInterface.xml" loaded beside an
// instance as the editor loads it, its settings in the application-data
// stores and its parameter bridges on the instance's parameters.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "Audio/CAudioInterfaceClient.h"
#include "Audio/CParamInterfaceBaseConnectorUni.h"
#include "Audio/CParamInterfaceClientConnectorUni.h"
#include "Core/CAppDataGlobal.h"
#include "Core/CAppDataGroup.h"
#include "Core/CAppDataLocal.h"
#include "Core/CSharedAttribute.h"
#include "Products/InterfaceTestSupport.h"
#include "Products/PluginTestSupport.h"

namespace orv {
namespace {

using test::str;

// Lines that name a lookup that failed while the interface loaded.
const char* const kLookupFailures[] = {"Color not found", "Range not found", "Target object not found",
                                       "Run-time template", "Unknown event"};

class ProductInterfaceTest : public test::CPluginFixture {
protected:
  // The editor closes before its instance goes.
  void TearDown() override {
    ui.close();
    test::CPluginFixture::TearDown();
  }
  // An instance and the interface root beside it; the lines logged on the
  // way are in logged.
  void open() {
    plugin = &instance();
    capture.take();
    ASSERT_EQ(ui.build(plugin->root), std::vector<std::string>{});
    logged = capture.take();
  }

  test::CPluginInstance* plugin = nullptr;
  test::CInterfaceRoot ui;
  std::vector<std::string> logged;
};

TEST_F(ProductInterfaceTest, LoadsBesideAnInstanceOnItsOwnChannel) {
  ASSERT_NO_FATAL_FAILURE(open());
  // The load's time and each window renderer's start time only.
  for (const std::string& line : logged) {
    EXPECT_TRUE(line.rfind("loadXMLData \"UserInterface.xml\" init time: ", 0) == 0 ||
                line.rfind("Open window on: ", 0) == 0)
        << line;
    for (const char* failure : kLookupFailures)
      EXPECT_EQ(line.find(failure), std::string::npos) << line;
  }
  EXPECT_EQ(str(ui.root->getChild(0)->getFullName()), "ui");
  EXPECT_EQ(str(ui.root->getChild(0)->getTag()), "ui:ui-event-bridge");

  auto* base = dynamic_cast<CParamInterfaceBaseConnectorUni*>(
      plugin->root->findObject(CString("plugin.interface-base-connector")));
  auto* connector = ui.find<CParamInterfaceClientConnectorUni>("ui.interface-client-connector");
  auto* client = ui.find<CAudioInterfaceClient>("ui.interface-client");
  ASSERT_NE(base, nullptr);
  ASSERT_NE(connector, nullptr);
  ASSERT_NE(client, nullptr);
  EXPECT_EQ(connector->getBaseConnector(), base);
  EXPECT_TRUE(base->isRegistered(connector->getChannel()));
  EXPECT_EQ(base->getClientCount(), 1);
  EXPECT_NE(connector->getTimer(), nullptr) << "polled by its own timer";

  // Closing the editor leaves the instance without its channel.
  ui.close();
  EXPECT_EQ(base->getClientCount(), 0);
}

// The objects the controls share, in the order they load: each finds those
// before it.
TEST_F(ProductInterfaceTest, TheRootsObjectsComeInLoadingOrder) {
  ASSERT_NO_FATAL_FAILURE(open());
  const CObject* top = ui.find("ui");
  ASSERT_NE(top, nullptr);
  // The bridges follow the client they sit on: the interface parameters
  // of the palette and of "groupsel" find theirs at init.
  std::vector<std::string> names;
  int32_t bridges = 0;
  for (int32_t i = 0; i < top->getChildCount() && names.size() < 16; ++i) {
    const std::string name = str(top->getChild(i)->getFullName()).substr(3);
    if (name.size() > 7 && name.compare(name.size() - 7, 7, "-bridge") == 0) {
      EXPECT_EQ(i, 2 + bridges) << name;
      ++bridges;
      continue;
    }
    names.push_back(name);
  }
  EXPECT_EQ(bridges, 34);
  EXPECT_EQ(names, (std::vector<std::string>{"interface-client-connector", "interface-client", "global-data",
                                             "group-data", "local-data", "global-settings", "style", "palette",
                                             "color-swatch", "plugin-control", "viz-exchange", "groupsel",
                                             "groupsel2", "uicolor-controller", "param-group-controller",
                                             "meter-min-max-out"}));

  struct Attr {
    const char* path;
    const char* attribute;
    const char* value;
  };
  const Attr attrs[] = {
      {"ui.groupsel", "group-index", "0"},
      {"ui.groupsel2", "group-index", "1"},
      {"ui.groupsel.ui-param-group", "bridge", "ui.groupsel-bridge"},
      {"ui.palette.ui-param-palette", "bridge", "ui.uicolor-palette-bridge"},
      {"ui.meter-min-max-out", "min", "-60"},
      {"ui.meter-min-max-out", "max", "6"},
      {"ui.meter-min-max-out", "is-log", ""},
      {"ui.viz-exchange", "fps", "40"},
      {"ui.plugin-control", "param-registry", "plugin.param-registry"},
  };
  for (const Attr& a : attrs) {
    SCOPED_TRACE(std::string(a.path) + " " + a.attribute);
    const CObject* o = ui.find(a.path);
    ASSERT_NE(o, nullptr);
    EXPECT_EQ(str(o->getAttrString(a.attribute)), a.value);
  }
  EXPECT_EQ(ui.find("ui.groupsel2.ui-param-group"), nullptr);
  EXPECT_NE(plugin->root->findObject(CString("plugin.param-registry")), nullptr);

  // The group controllers' items name bridges: the colour scheme's two and
  // the 21 echo settings.
  const std::pair<const char*, int32_t> controllers[] = {{"ui.uicolor-controller", 2},
                                                         {"ui.param-group-controller", 21}};
  for (const auto& [path, count] : controllers) {
    SCOPED_TRACE(path);
    const CObject* c = ui.find(path);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->getChildCount(), count);
    for (int32_t i = 0; i < c->getChildCount(); ++i) {
      const CObject* bridge = ui.root->findObject(c->getChild(i)->getAttrString("bridge"));
      ASSERT_NE(bridge, nullptr) << str(c->getChild(i)->getAttrString("bridge"));
      EXPECT_EQ(str(bridge->getTag()), "ui:param-bridge");
    }
  }
}

// A second child of one name gets the name "name#1" and is found by that
// name only: a copy left in the data by mistake.
TEST_F(ProductInterfaceTest, NoObjectHasTwoChildrenOfOneName) {
  ASSERT_NO_FATAL_FAILURE(open());
  std::vector<const CObject*> pending{ui.find("ui")};
  ASSERT_NE(pending.back(), nullptr);
  std::vector<std::string> twice;
  while (!pending.empty()) {
    const CObject* o = pending.back();
    pending.pop_back();
    std::set<std::string> names;
    for (int32_t i = 0; i < o->getChildCount(); ++i) {
      const CObject* child = o->getChild(i);
      const std::string name = str(child->getShortName());
      if (!names.insert(name.substr(0, name.find('#'))).second)
        twice.push_back(str(child->getFullName()));
      pending.push_back(child);
    }
  }
  EXPECT_EQ(twice, std::vector<std::string>{});
}

// Every setting: its store, its data name, the attribute that carries it
// and the default it reads while the store holds nothing ("false" is not
// set at all, so it reads as the empty text).
TEST_F(ProductInterfaceTest, SettingsLiveInTheirStoresWithTheirDefaults) {
  ASSERT_NO_FATAL_FAILURE(open());
  enum Store { kGlobal, kGroup, kLocal };
  struct Setting {
    Store store;
    const char* name; // the data name
    const char* attribute;
    const char* value;
  };
  const Setting settings[] = {
      {kGlobal, "mouse-wheel-precision", "mouse-wheel-precision", "0.5"},
      {kGlobal, "shift-key-precision", "shift-key-precision", "0.5"},
      {kGlobal, "drag-precision", "drag-precision", "0.8"},
      {kGlobal, "ui-textures", "ui-textures", "true"},
      {kGlobal, "ui-spotlight", "ui-spotlight", "true"},
      {kGlobal, "ui-shadows", "ui-shadows", "true"},
      {kGlobal, "ui-flat-meters", "ui-flat-meters", ""},
      {kGlobal, "frames-per-second", "frames-per-second", "40"},
      {kGlobal, "high-precision-timer", "high-precision-timer", "true"},
      {kGlobal, "show-knob-labels", "show-knob-labels", "true"},
      {kGlobal, "show-preset-selector", "show-preset-selector", ""},
      {kGlobal, "import-spectrum-filling", "import-spectrum-filling", "true"},
      {kGlobal, "tablet-mode", "tablet-mode", ""},
      {kGlobal, "winpos-store", "winpos-store", "true"},
      {kGlobal, "is-curve-drag-adds-points", "is-curve-drag-adds-points", "true"},
      {kGlobal, "is-eq-auto-click", "is-eq-auto-click", ""},
      {kGlobal, "is-mouse-wheel-on-lists", "is-mouse-wheel-on-lists", ""},
      {kGlobal, "show-virtual-keyboard", "show-virtual-keyboard", ""},
      {kGlobal, "radial-knob-mode", "radial-knob-mode", ""},
      {kGlobal, "cs-crosshair", "cs-crosshair", "true"},
      {kGlobal, "show-all-filter-shapes", "show-all-filter-shapes", ""},
      {kGlobal, "colorized-bands-enable", "colorized-bands-enable", "true"},
      {kGroup, "oversampling-level", "oversampling-level", "1"},
      {kGroup, "dont-show-latency-changes", "dont-show-latency-changes", "true"},
      {kGroup, "force-2ch", "force-2ch", ""},
      {kGroup, "vst-func-sync", "vst-func-sync", ""},
      {kLocal, "ui-min-infrastructure", "min-infrastructure", ""},
      {kLocal, "ui-bottom-group-selector", "bottom-group-selector", ""},
      {kLocal, "ui-scale", "scale", "1.0"},
      {kLocal, "ui-scale2", "scale2", "1.0"},
      {kLocal, "ui-scale-usesr", "scale-usesr", "true"},
      {kLocal, "is-meter-density-mode", "is-meter-density-mode", ""},
  };
  const char* const holders[] = {"ui.global-data", "ui.group-data", "ui.local-data"};
  CAppData* const stores[] = {&CAppDataGlobal::instance(), &CAppDataGroup::instance(), &CAppDataLocal::instance()};
  std::set<std::string> listed;
  for (const Setting& s : settings) {
    const std::string path = std::string(holders[s.store]) + "." + s.name;
    SCOPED_TRACE(path);
    listed.insert(path);
    auto* shared = ui.find<CSharedAttribute>(path);
    ASSERT_NE(shared, nullptr);
    EXPECT_EQ(shared->getStore(), stores[s.store]);
    EXPECT_EQ(str(shared->getDataName()), s.name);
    EXPECT_EQ(str(shared->getAttrName()), s.attribute);
    EXPECT_EQ(str(shared->getAttrString(s.attribute)), s.value);
  }
  // Nothing else under the three holders.
  std::set<std::string> found;
  for (const char* holder : holders) {
    const CObject* h = ui.find(holder);
    ASSERT_NE(h, nullptr) << holder;
    for (int32_t i = 0; i < h->getChildCount(); ++i)
      found.insert(str(h->getChild(i)->getFullName()));
  }
  EXPECT_EQ(found, listed);
}

TEST_F(ProductInterfaceTest, EveryBridgeNamesAParameterOfTheInstance) {
  ASSERT_NO_FATAL_FAILURE(open());
  // Bridge and parameter, relative to "ui." and "plugin.modMain.".
  const std::pair<const char*, const char*> bridges[] = {
      {"bypass-bridge", "bypass-enable"},
      {"use-hostbpm-bridge", "modTandemEcho.use-host-bpm"},
      {"bpm-bridge", "modTandemEcho.bpm"},
      {"mult-num-bridge", "modTandemEcho.mult-num"},
      {"mult-den-bridge", "modTandemEcho.mult-den"},
      {"drygain-bridge", "modTandemEcho.drygain"},
      {"drymute-bridge", "modTandemEcho.drymute"},
      {"wetgain-bridge", "modTandemEcho.wetgain"},
      {"delay-bridge", "modTandemEcho.delay"},
      {"period-bridge", "modTandemEcho.period"},
      {"feedback-bridge", "modTandemEcho.feedback"},
      {"panning-bridge", "modTandemEcho.panning"},
      {"gain-bridge", "modTandemEcho.gain"},
      {"trem-enable-bridge", "modTandemEcho.trem-enable"},
      {"trem-pos-bridge", "modTandemEcho.trem-pos"},
      {"trem-period-bridge", "modTandemEcho.trem-period"},
      {"trem-depth-bridge", "modTandemEcho.trem-depth"},
      {"flt-enable-bridge", "modTandemEcho.flt-enable"},
      {"flt-type-bridge", "modTandemEcho.flt-type"},
      {"flt-freq-bridge", "modTandemEcho.flt-freq"},
      {"flt-q-bridge", "modTandemEcho.flt-q"},
      {"flt-drive-bridge", "modTandemEcho.flt-drive"},
      {"hostbpm-bridge", "host-bpm"},
      {"host-offline-bridge", "host-offline"},
      {"groupsel-bridge", "groupsel"},
      {"ab-state-bridge", "ab-state"},
      {"show-all-channels-bridge", "io-params.show-all-channels"},
      {"meter-peaktime-bridge", "meter-peaktime"},
      {"grouping-bridge", "io-params.grouping"},
      {"group-names-bridge", "io-params.group-names"},
      {"in-channel-names-bridge", "io-params.in-channel-names"},
      {"in-routing-bridge", "io-params.in-routing"},
      {"uicolor-palette-bridge", "uicolor-params.palette"},
      {"uicolor-modename-bridge", "uicolor-params.mode-name"},
  };
  std::set<std::string> listed;
  for (const auto& [bridge, param] : bridges) {
    SCOPED_TRACE(bridge);
    listed.insert(std::string("ui.") + bridge);
    const CObject* b = ui.find(std::string("ui.") + bridge);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(str(b->getAttrString("param")), std::string(test::CPluginInstance::kMain) + param);
    EXPECT_EQ(str(b->getAttrString("interface-client")), "ui.interface-client");
  }
  // Every bridge of the data set, listed or not, names a parameter.
  std::set<std::string> found;
  const CObject* top = ui.find("ui");
  ASSERT_NE(top, nullptr);
  for (int32_t i = 0; i < top->getChildCount(); ++i) {
    const CObject* child = top->getChild(i);
    if (child->getTag() != CString("ui:param-bridge"))
      continue;
    found.insert(str(child->getFullName()));
    EXPECT_NE(plugin->collector->findParam(child->getAttrString("param")), nullptr)
        << str(child->getFullName()) << ": " << str(child->getAttrString("param"));
    EXPECT_NE(ui.root->findObject(child->getAttrString("interface-client")), nullptr);
  }
  EXPECT_EQ(found, listed);
}

} // namespace
} // namespace orv
