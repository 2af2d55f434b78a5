#include "Audio/CAudioPresetBlock.h"

#include "Core/CError.h"
#include "Core/CInputStream.h"
#include "Core/COutputStream.h"

namespace orv {

CError* CAudioPresetBlock::read(CInputStream& in) noexcept {
  if (CError* err = in.readCompressedData(record, blockId))
    return ORV_ERROR(err);
  return nullptr;
}

CError* CAudioPresetBlock::write(COutputStream& out) const noexcept {
  if (CError* err = out.writeCompressedData(record, blockId))
    return ORV_ERROR(err);
  return nullptr;
}

} // namespace orv
