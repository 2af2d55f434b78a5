#pragma once

#include <cstdint>

#include "Audio/CAudioBufferPool.h"
#include "Audio/CDCDAWContextWorkspace.h"
#include "Core/CArray.h"
#include "Core/CCheckedObject.h"
#include "Core/CMap.h"
#include "Platform/CThreadRole.h"

namespace orv {

// One plug-in instance's buffer pools (row 0 is the instance's pool) and the
// context workspaces its processes share by key. Every process keeps a
// pointer to it and hands it to its modules. Destroyed after every process,
// module and delay line of the instance.
class CPagedTable : public CCheckedObject {
public:
  CPagedTable() noexcept = default;
  // Workspaces first, then the records, then the pools from the last.
  ~CPagedTable();
  CPagedTable(const CPagedTable&) = delete;
  CPagedTable& operator=(const CPagedTable&) = delete;

  // Pool i, made on demand (rows before it are cleared first).
  CAudioBufferPool* getRow(int32_t i);
  int32_t getRowCount() const noexcept { return pools.count(); }

  // The workspace under key, or null.
  ORV_REALTIME CDCDAWContextWorkspace* findWorkspace(int32_t key) const noexcept;
  // Stores workspace (owned) under key; one stored there before is destroyed.
  void setWorkspace(int32_t key, CDCDAWContextWorkspace* workspace);

  // A pool block of bytes that lives until the table is destroyed.
  void* addRecord(uint64_t bytes);

private:
  // 16 bytes, so the record's own bytes stay 16-byte aligned.
  struct alignas(16) CRecord {
    CRecord* next;
  };

  CArray<CAudioBufferPool*, 8> pools;
  CRecord* records = nullptr;
  CMap<int32_t, CDCDAWContextWorkspace*, true> workspaces;
};

} // namespace orv
