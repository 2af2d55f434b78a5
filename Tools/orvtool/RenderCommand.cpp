// orvtool render IN.xml OUT.png [--scale F] [--sectors N] [--resources DIR]
//                [--clock S] [--event VIEW NAME [FIELD=VALUE]...]...
//
// Renders a data-set fragment without a window: IN.xml is compiled as
// "orvtool dsc" compiles it and loaded into an interface root view ("ui.win",
// whose attributes are the fragment root's, e.g. "width" and "height" in
// units; its children are the fragment's), laid out at total scale F with the
// recording window sink, painted in z order (prepareDraw, then paint) in N
// sectors side by side, and written as an 8-bit RGB PNG. Any N gives the same
// picture. --resources DIR serves DIR's image sets and fonts under the names
// data sets use ("../../../Gfx/Imagesets/NAME.is", "../../../Gfx/Fonts/NAME.fnt").
// Before the render, in the order given, --clock S sets the sink's clock (in
// seconds, 0 or more; 0 until set) and --event runs the event NAME on the
// object VIEW (a path from the root view: ".knob" for its child "knob", or
// a full name) with the fields as its data, as the window would send a
// press, a hover or "mouse-enter". "ui.global-settings" exists with its
// defaults, so controls find their settings, and "ui.plugin-control"
// without a client, so an A/B switch finds it.

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "CFolderResources.h"
#include "CRenderTree.h"
#include "PngWriter.h"
#include "Core/CArguments.h"
#include "Core/CAttrMap.h"
#include "Core/CCreatorRegistry.h"
#include "Core/CError.h"
#include "Core/CObject.h"
#include "Core/CreatorTable.h"
#include "Other/CLinearBitmap.h"
#include "ToolCommand.h"
#include "ToolSupport.h"
#include "UI/CColorSwatch.h"
#include "UI/CDynamicColor.h"
#include "UI/CDynamicPalette.h"
#include "UI/CGlobalSettings.h"
#include "UI/CHeadlessRender.h"
#include "UI/CStdEventBridge.h"
#include "UI/CPluginControl.h"
#include "UI/CUIParam.h"
#include "UI/CUIParamController.h"
#include "UI/CView.h"
#include "UI/CViewColorSlot.h"
#include "UI/CViewCommand.h"
#include "UI/CViewState.h"
#include "UI/Controls/CButton.h"
#include "UI/Controls/CButtonAB.h"
#include "UI/Controls/CCaption.h"
#include "UI/Controls/CFrame.h"
#include "UI/Controls/CKnob.h"
#include "UI/Controls/CKnobLabels.h"
#include "UI/Controls/CMultiChangeDisplay.h"
#include "UI/Controls/CPicture.h"
#include "UI/Resources/CFontObject.h"
#include "UI/Resources/CImageSetObject.h"

namespace orv::tool {

namespace {

constexpr const char* kWho = "orvtool render";
constexpr double kMaxScale = 16.0;
constexpr int32_t kMaxSectors = 4096;
// A picture is at most this many pixels a side (256 MiB of bitmap).
constexpr int32_t kMaxSide = 8192;

#define ORV_RENDER_ROW(tag, Class) CreatorTable{tag, &Class::create, &Class::registerEvents}

// The library's view and resource classes.
const CreatorTable kRenderCreators[] = {
    ORV_RENDER_ROW("core:object", CObject),
    ORV_RENDER_ROW("font", CFontObject),
    ORV_RENDER_ROW("ui:button-ab", CButtonAB),
    ORV_RENDER_ROW("ui:button-base", CButton),
    ORV_RENDER_ROW("ui:caption", CCaption),
    ORV_RENDER_ROW("imageset", CImageSetObject),
    ORV_RENDER_ROW("ui:color-swatch", CColorSwatch),
    ORV_RENDER_ROW("ui:dynamic-color", CDynamicColor),
    ORV_RENDER_ROW("ui:dynamic-palette", CDynamicPalette),
    ORV_RENDER_ROW("ui:frame-base", CFrame),
    ORV_RENDER_ROW("ui:global-settings", CGlobalSettings),
    ORV_RENDER_ROW("ui:knob", CKnob),
    ORV_RENDER_ROW("ui:knob-labels", CKnobLabels),
    ORV_RENDER_ROW("ui:multichange-display", CMultiChangeDisplay),
    ORV_RENDER_ROW("ui:plugin-control", CPluginControl),
    ORV_RENDER_ROW("ui:shadow", CFrame),
    ORV_RENDER_ROW("ui:ui-event-bridge", CStdEventBridge),
    ORV_RENDER_ROW("ui:ui-param", CUIParam),
    ORV_RENDER_ROW("ui:ui-param-controller", CUIParamController),
    ORV_RENDER_ROW("ui:multichange-display-item", CView),
    ORV_RENDER_ROW("ui:picture", CPicture),
    ORV_RENDER_ROW("ui:view", CView),
    ORV_RENDER_ROW("ui:view-color-slot", CViewColorSlot),
    ORV_RENDER_ROW("ui:view-command", CViewCommand),
    ORV_RENDER_ROW("ui:view-state", CViewState),
    {nullptr, nullptr, nullptr},
};

#undef ORV_RENDER_ROW

// A tag no creator knows would load as a plain object and paint nothing:
// "FILE:LINE: unknown tag 'T'" for the first one, empty when all are known.
// The source has compiled already, so it parses.
std::string findUnknownTag(const std::string& source, const std::string& fileName) {
  pugi::xml_document document;
  if (!document.load_buffer(source.data(), source.size()))
    return std::string();
  const CCreatorRegistry& registry = CCreatorRegistry::instance();
  std::string found;
  struct CWalker : pugi::xml_tree_walker {
    const CCreatorRegistry* registry;
    std::string* found;
    bool for_each(pugi::xml_node& node) override {
      const std::string tag = node.name();
      if (node.type() != pugi::node_element || tag == "template" || tag == "content" ||
          registry->lookup(CString(tag.c_str())) != nullptr)
        return true;
      *found = tag;
      offset = node.offset_debug();
      return false;
    }
    std::ptrdiff_t offset = 0;
  } walker;
  walker.registry = &registry;
  walker.found = &found;
  document.document_element().traverse(walker);
  if (found.empty())
    return found;
  const auto end = source.begin() + std::min<std::ptrdiff_t>(walker.offset, std::ptrdiff_t(source.size()));
  const long line = 1 + long(std::count(source.begin(), end, '\n'));
  return fileName + ":" + std::to_string(line) + ": unknown tag '" + found + "'";
}

[[nodiscard]] CError* badInput(const char* message) {
  return ORV_ERROR(nullptr, emptyString, message);
}

// One step before the render: a clock setting or an event.
struct CRenderStep {
  bool isClock = false;
  double seconds = 0.0;
  std::string view;
  std::string name;
  std::vector<std::pair<std::string, std::string>> fields;
};

// Takes --clock and --event with their arguments out of argv (in order)
// into steps, leaving the rest in rest; a message on a malformed one.
std::string takeSteps(int argc, char** argv, std::vector<CRenderStep>& steps, std::vector<char*>& rest) {
  for (int i = 0; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--clock") {
      CRenderStep step;
      step.isClock = true;
      bool ok = false;
      if (i + 1 < argc)
        step.seconds = CString(argv[i + 1]).toDouble(&ok);
      if (!ok || !std::isfinite(step.seconds) || step.seconds < 0.0)
        return "--clock needs a number of seconds, 0 or more";
      steps.push_back(step);
      ++i;
    } else if (arg == "--event") {
      if (i + 2 >= argc || argv[i + 1][0] == '-' || argv[i + 2][0] == '-')
        return "--event needs a view and an event name";
      CRenderStep step;
      step.view = argv[i + 1];
      step.name = argv[i + 2];
      i += 2;
      while (i + 1 < argc && argv[i + 1][0] != '-') {
        const std::string field = argv[++i];
        const size_t eq = field.find('=');
        if (eq == std::string::npos || eq == 0)
          return "--event field '" + field + "' is not FIELD=VALUE";
        step.fields.push_back({field.substr(0, eq), field.substr(eq + 1)});
      }
      steps.push_back(step);
    } else {
      rest.push_back(argv[i]);
    }
  }
  return std::string();
}

[[nodiscard]] CError* runSteps(CRenderTree& tree, const std::vector<CRenderStep>& steps) {
  for (const CRenderStep& step : steps) {
    if (step.isClock) {
      tree.getSink().clock = step.seconds;
      continue;
    }
    CObject* target = tree.getWindow()->findObject(CString(step.view.c_str()));
    if (target == nullptr)
      return ORV_ERROR(nullptr, emptyString, "--event: there is no view '%1'.", CString(step.view.c_str()));
    CAttrMap data;
    for (const auto& [field, value] : step.fields)
      data.setFromString(CString(field.c_str()), CString(value.c_str()));
    if (CError* err = target->runEvent(CString(step.name.c_str()), data))
      return ORV_ERROR(err, emptyString, "--event %1 %2 failed.", CString(step.view.c_str()),
                       CString(step.name.c_str()));
  }
  return nullptr;
}

} // namespace

int runRender(int givenArgc, char** givenArgv) {
  std::vector<CRenderStep> steps;
  std::vector<char*> rest;
  if (const std::string bad = takeSteps(givenArgc, givenArgv, steps, rest); !bad.empty()) {
    printError(kWho, fromUTF8(bad));
    return kUsageStatus;
  }
  const int argc = int(rest.size());
  char** argv = rest.data();
  CArguments arguments;
  arguments.headerText = "renders a view fragment to a PNG";
  arguments.description =
      "Lays out the data-set source IN.xml under an interface root view (the fragment root's attributes "
      "are the root view's, \"width\" and \"height\" in units) and writes its picture to OUT.png.";
  arguments.addRequired("IN.xml", CArguments::kFileName, "<IN.xml>: the fragment.");
  arguments.addRequired("OUT.png", CArguments::kFileName, "<OUT.png>: the picture to write.");
  arguments.addOption('s', "scale", CArguments::kReal, "1", "-s, --scale F: the total scale (pixels per unit).");
  arguments.addOption('n', "sectors", CArguments::kInt, "1", "-n, --sectors N: paint in N sectors side by side.");
  arguments.addOption('r', "resources", CArguments::kText, "",
                      "-r, --resources DIR: image sets (.is) and fonts (.fnt) the fragment names.");
  arguments.description.append(
      " --clock S: the window's clock in seconds from here on. --event VIEW NAME [FIELD=VALUE]...: runs the "
      "event on VIEW (\".child\" from the root view, or a full name) before the render. Both may repeat and "
      "run in the order given.");
  if (const int status = checkCommandLine(arguments, kWho, argc, argv))
    return status;
  const double scale = arguments.getReal("scale");
  const int32_t sectors = arguments.getInt("sectors");
  if (!std::isfinite(scale) || !(scale > 0.0) || scale > kMaxScale) {
    printError(kWho, CString("--scale must be above 0 and at most 16"));
    return kUsageStatus;
  }
  if (sectors < 1 || sectors > kMaxSectors) {
    printError(kWho, CString("--sectors must be 1 to 4096"));
    return kUsageStatus;
  }
  const CString& inPath = arguments.getText("IN.xml");
  std::string source;
  std::string compiled;
  if (const int status = compileSourceFile(kWho, inPath, source, compiled))
    return status;
  if (CError* error = CObject::registerCreators(kRenderCreators))
    return failWith(kWho, error);
  static CFolderResources resources;
  if (arguments.isGiven("resources"))
    if (CError* error = resources.add(arguments.getText("resources")))
      return failWith(kWho, error);
  if (const std::string unknown = findUnknownTag(source, toUTF8(inPath)); !unknown.empty()) {
    printError(kWho, fromUTF8(unknown));
    return kFailureStatus;
  }
  CLinearBitmap picture;
  {
    CRenderTree tree;
    if (CError* error = tree.load(compiled, scale))
      return failWithFile(kWho, inPath, error);
    const CIntRect size = tree.getWindow()->getArea().getPixelRect();
    if (size.width < 1 || size.height < 1)
      return failWithFile(kWho, inPath, badInput("The fragment's root has no size (give \"width\" and \"height\")."));
    if (size.width > kMaxSide || size.height > kMaxSide)
      return failWithFile(kWho, inPath,
                          ORV_ERROR(nullptr, emptyString, "The picture of %1 x %2 pixels is too large (at most %3 a side).",
                                    CString::fromInt(size.width), CString::fromInt(size.height),
                                    CString::fromInt(kMaxSide)));
    if (CError* error = runSteps(tree, steps))
      return failWithFile(kWho, inPath, error);
    const int32_t sectorWidth = (size.width + sectors - 1) / sectors;
    if (CError* error = CHeadlessRender::render(tree.getWindow(), picture, sectorWidth, 0))
      return failWithFile(kWho, inPath, error);
  }
  std::string png;
  if (CError* error = encodePng(picture, png))
    return failWith(kWho, error);
  if (CError* error = writeFileReplacing(arguments.getText("OUT.png"), png))
    return failWith(kWho, error);
  return 0;
}

} // namespace orv::tool
