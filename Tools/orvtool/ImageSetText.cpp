#include "ImageSetText.h"

#include <zlib.h>

#include <cstdio>

#include "Other/CFont.h"
#include "Other/CImageSet.h"
#include "ToolSupport.h"

namespace orv::tool {

namespace {

// Shortest text that reads back as the same double ("C" locale: tools never set another).
std::string number(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

void appendLayer(std::string& out, const CImageLayer& layer) {
  const CImageLayerData& d = layer.data;
  const uLong adler = adler32(adler32(0, nullptr, 0), d.pixels.data(), uInt(d.pixels.length()));
  char text[320];
  std::snprintf(text, sizeof text,
                "  layer slot=%d scale=%s size=%dx%d offset=%d,%d full=%d,%d format=%d encoded=%d "
                "sample=%d advance=%s pixels=%d adler32=%08lx\n",
                layer.slot, number(d.scale).c_str(), d.width, d.height, d.xOffset, d.yOffset, d.fullWidth,
                d.fullHeight, d.format, d.encoded, d.sampleValue, number(d.advance).c_str(),
                d.pixels.length(), adler);
  out += text;
}

} // namespace

std::string imageSetText(const CImageSet& set) {
  std::string out = "images " + std::to_string(set.imageCount()) + "\n";
  for (int32_t i = 0; i < set.imageCount(); ++i) {
    const CImage* image = set.image(i);
    const int32_t layers = image != nullptr ? image->layerCount() : 0;
    out += "image " + std::to_string(i) + " layers " + std::to_string(layers) + "\n";
    for (int32_t l = 0; l < layers; ++l)
      appendLayer(out, *image->layer(l));
  }
  out += "ranges " + std::to_string(set.names.count()) + "\n";
  for (const auto& node : set.names.ranges)
    out += "range " + toUTF8(node.key) + " " + std::to_string(node.value.first) + " " +
           std::to_string(node.value.last) + "\n";
  return out;
}

std::string fontText(const CFont& font) {
  return imageSetText(font.images) + "metrics ascent=" + number(font.ascent) + " descent=" +
         number(font.descent) + " line-gap=" + number(font.lineGap) + " height=" + number(font.height) +
         "\n";
}

} // namespace orv::tool
