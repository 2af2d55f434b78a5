#include "Audio/CPagedTable.h"

namespace orv {

CPagedTable::~CPagedTable() {
  workspaces.clear();
  while (records != nullptr) {
    CRecord* next = records->next;
    COrvMemAllocator::free(records);
    records = next;
  }
  for (int32_t i = pools.count() - 1; i >= 0; --i)
    orvDelete(pools[i]);
}

CAudioBufferPool* CPagedTable::getRow(int32_t i) {
  if (i >= pools.count()) {
    const int32_t old = pools.count();
    pools.setCount(i + 1);
    for (int32_t r = old; r <= i; ++r)
      pools[r] = nullptr;
  }
  if (pools[i] == nullptr)
    pools[i] = orvNew<CAudioBufferPool>();
  return pools[i];
}

CDCDAWContextWorkspace* CPagedTable::findWorkspace(int32_t key) const noexcept {
  const auto* node = workspaces.find(key);
  return node != nullptr ? node->value : nullptr;
}

void CPagedTable::setWorkspace(int32_t key, CDCDAWContextWorkspace* workspace) {
  auto* node = workspaces.findOrInsert(key);
  if (node->value != nullptr && node->value != workspace)
    delete node->value;
  node->value = workspace;
}

void* CPagedTable::addRecord(uint64_t bytes) {
  auto* r = static_cast<CRecord*>(COrvMemAllocator::allocate(bytes + sizeof(CRecord)));
  r->next = records;
  records = r;
  return r + 1;
}

} // namespace orv
