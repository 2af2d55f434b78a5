#pragma once

#include <cmath>
#include <cstdint>
#include <new>
#include <type_traits>

#include "Core/CMapBase.h"
#include "Core/COrvMemAllocator.h"
#include "Core/CPtrArray.h"

namespace orv {

// The library's ordered map: a red-black tree of pool-allocated nodes. A node
// keeps its address for the life of its entry, so pointers to nodes and their
// values stay valid while other entries come and go.
//
// Keys compare three-way: CString keys with CString::compare (and a plain
// 8-bit string may stand for a key), signed integers numerically, pointers
// and unsigned integers as unsigned numbers, doubles numerically; other class
// keys with a static K::compare(a, b), else with operator<.
//
// With Owning set, V is a pointer and the map deletes the pointed-to object
// (see deleteOwned) when its entry is erased or the map is cleared or
// destroyed; an owning map cannot be copied.
template <class K, class V, bool Owning = false>
class CMap : public CMapBase {
  static_assert(!Owning || std::is_pointer_v<V>, "an owning map holds pointers");
  static constexpr bool kStringKey = std::is_same_v<K, CString>;

public:
  struct CNode : CNodeBase {
    K key;
    V value;

    template <class P>
    explicit CNode(const P& k) : CNodeBase{}, key(k), value() {}
    CNode(const K& k, const V& v) : CNodeBase{}, key(k), value(v) {}
  };

  class iterator {
  public:
    explicit iterator(CNode* n) noexcept : n_(n) {}
    CNode& operator*() const noexcept { return *n_; }
    CNode* operator->() const noexcept { return n_; }
    iterator& operator++() noexcept {
      n_ = CMap::next(n_);
      return *this;
    }
    bool operator==(const iterator& o) const noexcept { return n_ == o.n_; }
    bool operator!=(const iterator& o) const noexcept { return n_ != o.n_; }

  private:
    CNode* n_;
  };

  CMap() noexcept {}
  // A copy has the same keys, values, shape and colours as the source.
  CMap(const CMap& other)
    requires(!Owning)
  {
    copyFrom(other);
  }
  CMap& operator=(const CMap& other)
    requires(!Owning)
  {
    if (this != &other) {
      clear();
      copyFrom(other);
    }
    return *this;
  }
  CMap(CMap&& other) noexcept { takeFrom(other); }
  CMap& operator=(CMap&& other) noexcept {
    if (this != &other) {
      clear();
      takeFrom(other);
    }
    return *this;
  }
  ~CMap() {
    if (root_)
      destroyTree(root());
  }

  CNode* root() const noexcept { return static_cast<CNode*>(root_); }

  // The node holding key, or null.
  CNode* find(const K& key) const noexcept { return findNode(key); }
  CNode* find(const char* key) const noexcept
    requires kStringKey
  {
    return findNode(key);
  }

  // The node holding key; a new node with a copy of key and a default value
  // when there is none (an existing value is left as it is).
  CNode* findOrInsert(const K& key) { return findOrInsertNode(key); }
  CNode* findOrInsert(const char* key)
    requires kStringKey
  {
    return findOrInsertNode(key);
  }
  V& operator[](const K& key) { return findOrInsertNode(key)->value; }
  V& operator[](const char* key)
    requires kStringKey
  {
    return findOrInsertNode(key)->value;
  }

  // Removes the entry of node, which must belong to this map.
  void erase(CNode* node) noexcept {
    removeNode(&root_, node);
    destroyNode(node);
    --count_;
  }
  // Removes the entry whose key equals key; an absent key changes nothing.
  void remove(const K& key) noexcept {
    if (CNode* n = findNode(key))
      erase(n);
  }
  void remove(const char* key) noexcept
    requires kStringKey
  {
    if (CNode* n = findNode(key))
      erase(n);
  }

  void clear() noexcept {
    if (root_)
      destroyTree(root());
    root_ = nullptr;
    count_ = 0;
  }

  // Destroys a whole subtree, children first; root and count are left to the caller.
  static void destroyTree(CNode* node) noexcept {
    if (node->left)
      destroyTree(static_cast<CNode*>(node->left));
    if (node->right)
      destroyTree(static_cast<CNode*>(node->right));
    destroyNode(node);
  }
  // A deep copy of a subtree with the same shape and colours.
  static CNode* copyTree(const CNode* source, CNode* parent) {
    void* block = COrvMemAllocator::allocate(sizeof(CNode));
    CNode* n = ::new (block) CNode(source->key, source->value);
    n->parent = parent;
    n->red = source->red;
    n->left = source->left ? copyTree(static_cast<const CNode*>(source->left), n) : nullptr;
    n->right = source->right ? copyTree(static_cast<const CNode*>(source->right), n) : nullptr;
    return n;
  }

  // Ascending and descending walks; null past the end.
  CNode* first() const noexcept { return root_ ? static_cast<CNode*>(leftmost(root_)) : nullptr; }
  CNode* last() const noexcept { return root_ ? static_cast<CNode*>(rightmost(root_)) : nullptr; }
  static CNode* next(const CNode* n) noexcept {
    return static_cast<CNode*>(nextNode(const_cast<CNode*>(n)));
  }
  static CNode* prev(const CNode* n) noexcept {
    return static_cast<CNode*>(prevNode(const_cast<CNode*>(n)));
  }
  iterator begin() const noexcept { return iterator(first()); }
  iterator end() const noexcept { return iterator(nullptr); }

  // compare(node key, probe): > 0 means the node's key is greater.
  template <class P>
  static int32_t compare(const K& a, const P& b) noexcept {
    if constexpr (kStringKey && std::is_convertible_v<const P&, const char*>) {
      return CMapBase::compareKey(a, b);
    } else if constexpr (std::is_pointer_v<K>) {
      const auto x = reinterpret_cast<uintptr_t>(a);
      const auto y = reinterpret_cast<uintptr_t>(static_cast<K>(b));
      return x < y ? -1 : x > y ? 1 : 0;
    } else if constexpr (std::is_enum_v<K>) {
      const auto x = static_cast<std::underlying_type_t<K>>(a);
      const auto y = static_cast<std::underlying_type_t<K>>(static_cast<K>(b));
      return x < y ? -1 : x > y ? 1 : 0;
    } else if constexpr (std::is_integral_v<K>) {
      const K y = static_cast<K>(b);
      return a < y ? -1 : a > y ? 1 : 0;
    } else if constexpr (std::is_floating_point_v<K>) {
      const K y = b;
      if (a < y)
        return -1;
      if (a > y)
        return 1;
      if (a == y)
        return 0;
      // NaN keys: equal to each other, above every number.
      return int32_t(std::isnan(a)) - int32_t(std::isnan(y));
    } else if constexpr (requires { K::compare(a, b); }) {
      return int32_t(K::compare(a, b));
    } else {
      return a < b ? -1 : b < a ? 1 : 0;
    }
  }

private:
  template <class P>
  CNode* findNode(const P& probe) const noexcept {
    CNodeBase* n = root_;
    while (n) {
      const int32_t c = compare(static_cast<CNode*>(n)->key, probe);
      if (c == 0)
        return static_cast<CNode*>(n);
      n = c > 0 ? n->left : n->right;
    }
    return nullptr;
  }

  template <class P>
  CNode* findOrInsertNode(const P& probe) {
    if (root_ == nullptr) {
      CNode* n = newNode(probe);
      root_ = n;
      count_ = 1;
      return n;
    }
    CNodeBase* p = root_;
    int32_t c;
    for (;;) {
      c = compare(static_cast<CNode*>(p)->key, probe);
      if (c == 0)
        return static_cast<CNode*>(p);
      CNodeBase* child = c > 0 ? p->left : p->right;
      if (child == nullptr)
        break;
      p = child;
    }
    CNode* n = newNode(probe);
    n->parent = p;
    n->red = 1;
    if (c > 0)
      p->left = n;
    else
      p->right = n;
    ++count_;
    rebalanceAfterInsert(&root_, n, p);
    return n;
  }

  template <class P>
  static CNode* newNode(const P& probe) {
    void* block = COrvMemAllocator::allocate(sizeof(CNode));
    return ::new (block) CNode(probe);
  }

  static void destroyNode(CNode* n) noexcept {
    if constexpr (Owning) {
      if (n->value)
        deleteOwned(n->value);
    }
    n->~CNode();
    COrvMemAllocator::free(n);
  }

  void copyFrom(const CMap& other) {
    root_ = other.root_ ? copyTree(other.root(), nullptr) : nullptr;
    count_ = other.count_;
  }

  void takeFrom(CMap& other) noexcept {
    root_ = other.root_;
    count_ = other.count_;
    other.root_ = nullptr;
    other.count_ = 0;
  }
};

} // namespace orv
