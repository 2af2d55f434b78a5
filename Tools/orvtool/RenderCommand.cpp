// orvtool render IN.xml OUT.png [--scale F] [--sectors N] [--resources DIR]
//
// Renders a data-set fragment without a window: IN.xml is compiled as
// "orvtool dsc" compiles it and loaded into an interface root view ("ui.win",
// whose attributes are the fragment root's, e.g. "width" and "height" in
// units; its children are the fragment's), laid out at total scale F with the
// recording window sink, painted in z order (prepareDraw, then paint) in N
// sectors side by side, and written as an 8-bit RGB PNG. Any N gives the same
// picture. --resources DIR serves DIR's image sets and fonts under the names
// data sets use ("../../../Gfx/Imagesets/NAME.is", "../../../Gfx/Fonts/NAME.fnt").

#include <pugixml.hpp>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "CFolderResources.h"
#include "CRenderTree.h"
#include "PngWriter.h"
#include "Core/CArguments.h"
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
#include "UI/CHeadlessRender.h"
#include "UI/CStdEventBridge.h"
#include "UI/CView.h"
#include "UI/CViewColorSlot.h"
#include "UI/CViewCommand.h"
#include "UI/CViewState.h"
#include "UI/Controls/CCaption.h"
#include "UI/Controls/CFrame.h"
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
    ORV_RENDER_ROW("ui:caption", CCaption),
    ORV_RENDER_ROW("imageset", CImageSetObject),
    ORV_RENDER_ROW("ui:color-swatch", CColorSwatch),
    ORV_RENDER_ROW("ui:dynamic-color", CDynamicColor),
    ORV_RENDER_ROW("ui:dynamic-palette", CDynamicPalette),
    ORV_RENDER_ROW("ui:frame-base", CFrame),
    ORV_RENDER_ROW("ui:shadow", CFrame),
    ORV_RENDER_ROW("ui:ui-event-bridge", CStdEventBridge),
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

} // namespace

int runRender(int argc, char** argv) {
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
