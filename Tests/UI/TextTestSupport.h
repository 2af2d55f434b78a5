#pragma once

// Synthetic fonts and image sets for the text engine's tests: five fonts of
// distinct advances (codes 32 to 255, one pixel each), ascent 8, descent 2
// and height 10 at scale 1, held by the font object "ui.font"; and the image
// set "is.button" with the images "first" (4 x 4), "HR" (10 x 3) and "big"
// (6 x 20).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Core/COrvMemAllocator.h"
#include "Core/CString.h"
#include "Other/CFont.h"
#include "Other/CImage.h"
#include "Support/CViewTestTree.h"
#include "UI/CTextWrapper.h"
#include "UI/Resources/CFontObject.h"
#include "UI/Resources/CImageSetObject.h"

namespace orv::test {

// Advances at scale 1 by style: bold, bold italic, italic, regular, superscript.
inline constexpr double kTextAdvance[CFontObject::kStyleCount] = {6.5, 7.5, 5.25, 5.5, 4.4};
// Every font's space.
inline constexpr double kSpaceAdvance = 3.0;

inline CFont* makeTextFont(double advance) {
  CFont* f = orvNew<CFont>();
  const uint32_t pixel = 0xFF000000u;
  for (int code = 0; code < 256; ++code) {
    CImage* image = f->images.addImage();
    if (code < 32)
      continue;
    CImageLayerData& d = image->addLayer()->data;
    EXPECT_EQ(d.setPixels(1, 1, 0, -1, 1.0, 0, 1, 255, &pixel, 32), nullptr);
    d.advance = code == ' ' ? kSpaceAdvance : advance;
  }
  f->ascent = 8.0;
  f->descent = 2.0;
  f->height = 10.0;
  return f;
}

inline CFontObject* addTextFonts(CViewTestTree& tree) {
  auto* font = dynamic_cast<CFontObject*>(tree.addObject(tree.ui, "font", "font"));
  if (font == nullptr)
    return nullptr;
  for (int s = 0; s < CFontObject::kStyleCount; ++s)
    font->style[s] = makeTextFont(kTextAdvance[s]);
  return font;
}

inline CImageSetObject* addButtonImages(CViewTestTree& tree) {
  CObject* group = tree.add<CObject>(tree.shared, "core:object", "is");
  auto* object = group != nullptr ? tree.add<CImageSetObject>(group, "imageset", "button") : nullptr;
  if (object == nullptr)
    return nullptr;
  struct Image {
    const char* name;
    int w, h;
  } images[] = {{"first", 4, 4}, {"HR", 10, 3}, {"big", 6, 20}};
  for (int i = 0; i < 3; ++i) {
    std::vector<uint32_t> block(size_t(images[i].w * images[i].h), 0xFFFFFFFFu);
    CImageLayerData& d = object->set.addImage()->addLayer()->data;
    EXPECT_EQ(d.setPixels(images[i].w, images[i].h, 0, 0, 1.0, 0, 4, 255, block.data(), 32), nullptr);
    object->set.names.set(CString(images[i].name), i, i);
  }
  return object;
}

// A wrapper owned by the tree's window, with the fonts, left aligned in a
// width of 200.
struct CTextFixture {
  explicit CTextFixture(CViewTestTree& tree) : wrapper(tree.window) {
    font = addTextFonts(tree);
    images = addButtonImages(tree);
    EXPECT_EQ(wrapper.setFontObject(font), nullptr);
    wrapper.setAvailableWidth(200);
    wrapper.setTextAlignment(CTextWrapper::kAlignLeft);
  }
  // The characters of a line's items, by their text indexes in text.
  static std::string itemText(const CLine& line, const std::string& text) {
    std::string s;
    for (const CCharItem& item : line.items)
      s += item.textIndex < int32_t(text.size()) ? text[size_t(item.textIndex)] : '?';
    return s;
  }
  std::vector<std::string> lineTexts(int32_t paragraph) {
    const CParagraph& p = wrapper.getParagraph(paragraph);
    std::string text = str(p.displayText);
    std::vector<std::string> out;
    for (const CLine* line : p.lines)
      out.push_back(itemText(*line, text));
    return out;
  }
  std::vector<std::string> texts() {
    std::vector<std::string> out;
    for (int32_t i = 0; i < wrapper.getParagraphCount(); ++i)
      out.push_back(str(wrapper.getParagraph(i).displayText));
    return out;
  }

  CTextWrapper wrapper;
  CFontObject* font = nullptr;
  CImageSetObject* images = nullptr;
};

} // namespace orv::test
