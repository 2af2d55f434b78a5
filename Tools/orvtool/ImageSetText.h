#pragma once

#include <string>

namespace orv {
class CFont;
class CImageSet;
} // namespace orv

namespace orv::tool {

// The field list of an image set or a font as text, one record a line: every
// layer's fields with the length and Adler-32 of its pixel bytes, then the
// ranges (and a font's metrics), so that two sets can be compared as text.
std::string imageSetText(const CImageSet& set);
std::string fontText(const CFont& font);

} // namespace orv::tool
