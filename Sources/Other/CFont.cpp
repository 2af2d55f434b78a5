#include "Other/CFont.h"

#include <cmath>
#include <utility>

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"

namespace orv {
namespace {

bool hasLayer(const CImage* image) {
  return image != nullptr && image->layerCount() > 0;
}

} // namespace

const CImage* CFont::glyph(uint32_t code) const noexcept {
  if (code < kFirstPrintable)
    return nullptr;
  const CImage* image = code < uint32_t(imageCount()) ? images.image(int32_t(code)) : nullptr;
  if (hasLayer(image))
    return image;
  const CImage* mark = imageCount() > kMissingGlyph ? images.image(kMissingGlyph) : nullptr;
  return hasLayer(mark) ? mark : nullptr;
}

void CFont::swap(CFont& other) noexcept {
  images.swap(other.images);
  std::swap(ascent, other.ascent);
  std::swap(descent, other.descent);
  std::swap(lineGap, other.lineGap);
  std::swap(height, other.height);
}

CError* CFont::read(CInputStream& in) noexcept {
  uint32_t version = 0;
  if (CError* err = in.read(&version, 4))
    return ORV_ERROR(err);
  if (version != kVersion)
    return ORV_ERROR(nullptr, emptyString, "@orvstr_CFont_read_BadVersion Unsupported font version %1.",
                     CString::fromInt64(version));
  CFont fresh;
  if (CError* err = fresh.images.read(in))
    return ORV_ERROR(err);
  double metrics[4] = {};
  if (CError* err = in.read(metrics, int32_t(sizeof metrics))) {
    CError::release(err); // replaced by the message that names what is missing
    return ORV_ERROR(nullptr, emptyString, "@orvstr_CFont_read_NoMetrics The font's four metrics are missing.");
  }
  for (double m : metrics) {
    if (!std::isfinite(m))
      return ORV_ERROR(nullptr, emptyString, "@orvstr_CFont_read_BadMetrics The font's metrics are not numbers.");
  }
  fresh.ascent = metrics[0];
  fresh.descent = metrics[1];
  fresh.lineGap = metrics[2];
  fresh.height = metrics[3];
  swap(fresh);
  return nullptr;
}

CError* CFont::write(COutputStream& out) const noexcept {
  const double metrics[4] = {ascent, descent, lineGap, height};
  CError* err = out.write(&kVersion, 4);
  if (err == nullptr)
    err = images.write(out);
  if (err == nullptr)
    err = out.write(metrics, int32_t(sizeof metrics));
  return err ? ORV_ERROR(err) : nullptr;
}

} // namespace orv
