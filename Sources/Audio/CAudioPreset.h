#pragma once

#include <cstdint>

#include "Core/CByteArray.h"
#include "Core/CDataSet.h"
#include "Core/CMap.h"
#include "Core/CString.h"

namespace orv {

class CError;
class CInputStream;
class COutputStream;

// A named snapshot of the stored values of a registry's parameters. The name
// carries the registry's id and ":" in front ("5k2w:Default"); each entry
// maps a parameter name relative to the registry's prefix to that
// parameter's blob (its definition's full name as a stream string, then its
// storage record). Entries are ordered by CString::compare, so keys are
// case-sensitive and unique. Copies share nothing.
//
// Record: name (string), entry count (int32), then key (string) and blob
// (int32 length and bytes) per entry in key order. A count below 1 means no
// entries. Stored on its own as one zlib block "aprs".
class CAudioPreset {
public:
  using CEntryMap = CMap<CString, CByteArray>;

  static constexpr uint32_t kBlockId = CDataSet::makeTypeId('a', 'p', 'r', 's');

  CAudioPreset() noexcept = default;
  ~CAudioPreset() = default;
  // Copies the entry tree node by node, keeping its shape.
  CAudioPreset(const CAudioPreset& other) = default;
  CAudioPreset& operator=(const CAudioPreset& other) = default;

  // Writes the preset record.
  [[nodiscard]] CError* save(COutputStream& out) const noexcept;
  // Replaces name and entries by a preset record. The record is read
  // completely before anything changes: on failure the preset is as it was.
  // A key listed twice keeps the later blob.
  [[nodiscard]] CError* load(CInputStream& in) noexcept;
  // The record as one "aprs" block, and back.
  [[nodiscard]] CError* saveBlock(COutputStream& out) const noexcept;
  [[nodiscard]] CError* loadBlock(CInputStream& in) noexcept;
  // Reads one "aprs" block from the embedded resource of that name, else
  // from the file of that name. Bytes after the record are ignored.
  [[nodiscard]] CError* loadFile(const CString& name) noexcept;
  // Replaces the file by one "aprs" block, atomically: a failure leaves the
  // old file as it was.
  [[nodiscard]] CError* saveFile(const CString& path) const noexcept;

  // Removes every entry; the name stays.
  void clear() noexcept { entries.clear(); }
  // Sets the blob of key, adding the entry when missing.
  void setEntry(const CString& key, const CByteArray& blob);
  // The blob of exactly that key, or null.
  const CByteArray* findEntry(const CString& key) const noexcept;

  // The text before the first ":" of the name (empty without ":"), and the
  // text after it (the whole name without ":").
  CString getPrefix() const noexcept;
  CString getShortName() const noexcept;
  // Whether the prefix is exactly the registry id (same length, same code
  // units; case counts).
  bool isCompatibleWith(const CString& registryId) const noexcept;

  // Whether a product with (or without) mid/side pairs and a side-chain
  // input can use this routing preset: "ms-pairs" in use needs mid/side,
  // "sidechain" off the identity mapping or any "sidechain-mute" needs the
  // side-chain. An entry that cannot be read counts as not in use.
  bool checkRoutingParams(bool allowMidSide, bool allowSidechain) const noexcept;
  // Reads group 0 of a numeric blob of element size 1, each value rounded
  // half away from zero. Mode 0 and 2: true when any value is not 0; mode 1:
  // true when value i is not i for some i. False for any other mode, a blob
  // that does not read, or a storage without groups.
  static bool testStoredValues(const CByteArray& blob, int32_t mode) noexcept;

  CString name;
  CEntryMap entries;

private:
  // The record reader without the all-or-nothing copy.
  [[nodiscard]] CError* read(CInputStream& in) noexcept;
};

} // namespace orv
