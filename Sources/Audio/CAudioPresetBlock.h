#pragma once

#include <cstdint>

#include "Core/CByteArray.h"
#include "Core/CDataSet.h"
#include "Core/CError.h"
#include "Core/CMemoryReader.h"
#include "Core/CWriteSeqBuffer.h"

namespace orv {

class CInputStream;
class COutputStream;

// One zlib block of a fixed id holding a record's bytes, so that presets,
// banks and bank lists load from resources or files and save files through
// the data-set file code (temporary file beside the target, forced to disk,
// renamed over it).
class CAudioPresetBlock : public CDataSet {
public:
  explicit CAudioPresetBlock(uint32_t id) noexcept : blockId(id) {}
  ~CAudioPresetBlock() override = default;

  uint32_t typeId() const noexcept override { return blockId; }
  // One block of the id; record changes only on success.
  [[nodiscard]] CError* read(CInputStream& in) noexcept override;
  // record as one block of the id.
  [[nodiscard]] CError* write(COutputStream& out) const noexcept override;

  // record becomes what thing.save writes.
  template <class T>
  [[nodiscard]] CError* takeRecord(const T& thing) noexcept {
    CWriteSeqBuffer buffer;
    if (CError* err = thing.save(buffer))
      return ORV_ERROR(err);
    buffer.getData(record);
    return nullptr;
  }
  // thing.load reads from the start of record; bytes after its record are
  // ignored.
  template <class T>
  [[nodiscard]] CError* giveRecord(T& thing) const noexcept {
    CMemoryReader reader(record.data(), record.length());
    if (CError* err = thing.load(reader))
      return ORV_ERROR(err);
    return nullptr;
  }

  // The four ways a record travels as a block of the id; errors come back
  // without a location line of their own, the caller adds it.
  template <class T>
  [[nodiscard]] static CError* save(const T& thing, uint32_t id, COutputStream& out) noexcept {
    CAudioPresetBlock block(id);
    CError* err = block.takeRecord(thing);
    return err != nullptr ? err : block.write(out);
  }
  template <class T>
  [[nodiscard]] static CError* load(T& thing, uint32_t id, CInputStream& in) noexcept {
    CAudioPresetBlock block(id);
    CError* err = block.read(in);
    return err != nullptr ? err : block.giveRecord(thing);
  }
  template <class T>
  [[nodiscard]] static CError* loadFrom(T& thing, uint32_t id, const CString& fileName) noexcept {
    CAudioPresetBlock block(id);
    CError* err = block.loadResource(fileName);
    return err != nullptr ? err : block.giveRecord(thing);
  }
  template <class T>
  [[nodiscard]] static CError* saveTo(const T& thing, uint32_t id, const CString& path) noexcept {
    CAudioPresetBlock block(id);
    CError* err = block.takeRecord(thing);
    return err != nullptr ? err : block.saveFile(path);
  }

  const uint32_t blockId;
  CByteArray record;
};

} // namespace orv
