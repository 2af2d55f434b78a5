#pragma once

#include <cstdint>

#include "Core/CArray.h"

namespace orv {

class CSpriteBlit;

// One frame of an image set made ready to blit: a sprite per layer (owned
// by the window; usable after its preparation pass) and the frame's size in
// window pixels. Empty when the frame does not exist.
struct CPreparedImage {
  CArray<const CSpriteBlit*, 4> sprites;
  int32_t width = 0;
  int32_t height = 0;

  bool isEmpty() const noexcept { return sprites.isEmpty(); }
  void clear() noexcept {
    sprites.clear();
    width = height = 0;
  }
};

} // namespace orv
