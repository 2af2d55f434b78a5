#pragma once

#include <cstdint>

#include "Core/CTarget.h"
#include "UI/CPreparedImage.h"
#include "UI/CView.h"

namespace orv {

class CClassInfo;
class CColor;
class CError;

// "ui:frame-base" and "ui:shadow": a view framed by nine pieces of its image
// set (corners, edges and an optional tiled centre texture), or without
// borders one fill in the colour of image 5. A caption named by
// "path-caption" cuts a gap into the top edge, centred between the corners;
// its "title-changed" reaches the frame as "caption-changed".
//
// Piece slots are (column, row): columns 0 left, 1 middle, 2 right and 3 the
// top edge right of the caption gap; rows 0 top, 1 middle, 2 bottom. Each
// slot has its own paint layer (border mode only); slots (3, 1) and (3, 2)
// are never used. prepareDraw lays the pieces out after an area or caption
// change and prepares their images; paint only fills and blits.
class CFrame : public CView {
public:
  static constexpr int32_t kColumns = 4;
  static constexpr int32_t kRows = 3;
  static constexpr int32_t kSlots = kColumns * kRows;
  static constexpr int32_t slot(int32_t column, int32_t row) noexcept { return column * kRows + row; }

  CFrame() noexcept;
  ~CFrame() override;

  [[nodiscard]] CError* init() override;
  // 1 when the fill colour is opaque.
  double getOpaqueCoverage() const override { return isOpaque ? 1.0 : 0.0; }
  [[nodiscard]] CError* handleViewAreaUpdate(const CViewRect& full, const CViewRect& visible) override;
  void paint(const CPaintContext& context) override;
  // False without borders and without image 5 (nothing to draw).
  bool prepareDraw() override;
  [[nodiscard]] virtual CError* onCaptionChanged();
  // Each piece's rectangle into its paint layer.
  virtual void updatePieceRects();
  // Each drawn piece's image position inside its rectangle.
  virtual void updatePiecePositions();

  bool isLayoutValid() const noexcept { return layoutValid; }
  int32_t getPieceLayer(int32_t column, int32_t row) const noexcept { return pieceLayers[slot(column, row)]; }
  // The piece's image position in window pixels.
  void getPiecePosition(int32_t column, int32_t row, int32_t& x, int32_t& y) const noexcept;

  static CObject* create();
  static void registerEvents(CClassInfo* info);

protected:
  // The slot is positioned and drawn in the current mode.
  bool isDrawn(int32_t column, int32_t row) const noexcept;
  bool isBorderMode() const noexcept { return hasBorders || hasCornersOnly; }

  CTarget<CView*> captionTarget;
  CColor* centerColor = nullptr;
  int32_t centerEntry = 0;
  CPreparedImage pieceImages[kSlots];
  int32_t pieceLayers[kSlots] = {};
  int32_t pieceX[kSlots] = {};
  int32_t pieceY[kSlots] = {};
  bool hasBorders = false;
  bool hasCenter = false;
  bool hasCornersOnly = false;
  bool isFixedFrame = false;
  bool layoutValid = false;
  bool isIgnoreColorOpacity = false;
  bool isTexturedBackground = false;
  bool needsLayout = true;
  int32_t texturedBackgroundOffsetX = 0;
  bool isOpaque = false;
};

} // namespace orv
