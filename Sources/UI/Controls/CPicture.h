#pragma once

#include <cstdint>

#include "Core/CTarget.h"
#include "UI/CPreparedImage.h"
#include "UI/CView.h"

namespace orv {

// "ui:picture": shows frame 0 of its image-set range, aligned in its area
// ("pic-alignment-h/-v") or inside a crop rectangle, or repeated as tiles
// ("is-tiling-x/-y"). "crop" "0" aligns in paint layer 1 (the area widened
// by "spread"); any other text, the empty one included, gives insets in
// the border syntax (scaled, not rounded) and a paint layer of its own.
// With "pic-alignment-target" the image stands where that view's own image
// would. Its compact size is its image's. Every attribute is read in init.
class CPicture : public CView {
public:
  CPicture() noexcept = default;
  ~CPicture() override = default;

  [[nodiscard]] CError* init() override;
  [[nodiscard]] CError* handleViewAreaUpdate(const CViewRect& full, const CViewRect& visible) override;
  void paint(const CPaintContext& context) override;
  bool prepareDraw() override;
  [[nodiscard]] CError* updateContentSize() override;

  int32_t getPicturePaintLayer() const noexcept { return paintLayer; }
  bool isCropOn() const noexcept { return cropOn; }
  int32_t getImageX() const noexcept { return imageX; }
  int32_t getImageY() const noexcept { return imageY; }

  static CObject* create();
  static void registerEvents(CClassInfo* info);

private:
  CTarget<CView*> alignmentTarget;
  CPreparedImage prepared;
  int32_t imageX = 0;
  int32_t imageY = 0;
  int32_t alignH = -1;
  int32_t alignV = -1;
  double cropLeft = 0.0;
  double cropTop = 0.0;
  double cropRight = 0.0;
  double cropBottom = 0.0;
  bool cropOn = false;
  bool tileX = false;
  bool tileY = false;
  int32_t paintLayer = 1;
};

} // namespace orv
