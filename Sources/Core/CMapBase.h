#pragma once

#include <cstdint>

namespace orv {

class CString;

// The key-independent half of the ordered map: the red-black links, rotation,
// rebalancing, unlinking and in-order stepping. Nodes are only relinked,
// never copied, so a node keeps its address for the life of its entry.
class CMapBase {
public:
  struct CNodeBase {
    CNodeBase* left;
    CNodeBase* right;
    CNodeBase* parent;
    int32_t red; // 1 = red, 0 = black
  };

  // Restores the red-black rules after the red node x was linked below p.
  static void rebalanceAfterInsert(CNodeBase** root, CNodeBase* x, CNodeBase* p) noexcept;
  // Unlinks z (relinking its successor into its place when it has two
  // children) and rebalances. z's key and value stay in z.
  static void removeNode(CNodeBase** root, CNodeBase* z) noexcept;
  // Rebalances for the black node x, still linked, about to lose one black.
  static void rebalanceAfterRemove(CNodeBase** root, CNodeBase* x) noexcept;

  static void rotateLeft(CNodeBase** root, CNodeBase* n) noexcept;
  static void rotateRight(CNodeBase** root, CNodeBase* n) noexcept;

  static CNodeBase* leftmost(CNodeBase* n) noexcept {
    while (n->left)
      n = n->left;
    return n;
  }
  static CNodeBase* rightmost(CNodeBase* n) noexcept {
    while (n->right)
      n = n->right;
    return n;
  }
  // In-order successor and predecessor; null at the end.
  static CNodeBase* nextNode(CNodeBase* n) noexcept;
  static CNodeBase* prevNode(CNodeBase* n) noexcept;

  // Three-way comparison of a string key with a plain 8-bit string, in the
  // order of CString::compare.
  static int32_t compareKey(const CString& key, const char* probe) noexcept;

  int32_t count() const noexcept { return count_; }
  bool isEmpty() const noexcept { return count_ == 0; }

protected:
  CNodeBase* root_ = nullptr;
  int32_t count_ = 0;
};

} // namespace orv
