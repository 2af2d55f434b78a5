#include "Core/CMapBase.h"

#include <cstring>

#include "Core/CString.h"

namespace orv {

namespace {

using CNodeBase = CMapBase::CNodeBase;

inline bool isRed(const CNodeBase* n) noexcept {
  return n != nullptr && n->red != 0;
}

// Points the link that held `from` (parent's child field or the root) at `to`.
inline void replaceLink(CNodeBase** root, CNodeBase* parent, CNodeBase* from, CNodeBase* to) noexcept {
  if (parent == nullptr)
    *root = to;
  else if (parent->left == from)
    parent->left = to;
  else
    parent->right = to;
}

} // namespace

void CMapBase::rotateLeft(CNodeBase** root, CNodeBase* n) noexcept {
  CNodeBase* r = n->right;
  replaceLink(root, n->parent, n, r);
  r->parent = n->parent;
  n->right = r->left;
  if (r->left)
    r->left->parent = n;
  r->left = n;
  n->parent = r;
}

void CMapBase::rotateRight(CNodeBase** root, CNodeBase* n) noexcept {
  CNodeBase* l = n->left;
  replaceLink(root, n->parent, n, l);
  l->parent = n->parent;
  n->left = l->right;
  if (l->right)
    l->right->parent = n;
  l->right = n;
  n->parent = l;
}

void CMapBase::rebalanceAfterInsert(CNodeBase** root, CNodeBase* x, CNodeBase* p) noexcept {
  while (p->red) {
    // p is red, so it is not the root and g exists.
    CNodeBase* g = p->parent;
    const bool pLeft = g->left == p;
    CNodeBase* u = pLeft ? g->right : g->left;
    if (isRed(u)) {
      p->red = 0;
      u->red = 0;
      if (g->parent == nullptr)
        return; // the root stays black
      g->red = 1;
      x = g;
      p = g->parent;
      continue;
    }
    if (x == p->right && pLeft) {
      rotateLeft(root, p);
      x = p;
    } else if (x == p->left && !pLeft) {
      rotateRight(root, p);
      x = p;
    }
    p = x->parent;
    g = p->parent;
    p->red = 0;
    g->red = 1;
    if (x == p->left && p == g->left)
      rotateRight(root, g);
    else
      rotateLeft(root, g);
    return;
  }
}

void CMapBase::removeNode(CNodeBase** root, CNodeBase* z) noexcept {
  if (z->left && z->right) {
    // Exchange the places of z and its successor y by relinking.
    CNodeBase* y = leftmost(z->right);
    const int32_t red = z->red;
    z->red = y->red;
    y->red = red;

    CNodeBase* zp = z->parent;
    CNodeBase* zl = z->left;
    CNodeBase* zr = z->right;
    CNodeBase* yp = y->parent;
    CNodeBase* yr = y->right;

    replaceLink(root, zp, z, y);
    y->parent = zp;
    y->left = zl;
    zl->parent = y;
    if (yp == z) {
      y->right = z;
      z->parent = y;
    } else {
      y->right = zr;
      zr->parent = y;
      yp->left = z;
      z->parent = yp;
    }
    z->left = nullptr;
    z->right = yr;
    if (yr)
      yr->parent = z;
  }

  CNodeBase* c = z->right ? z->right : z->left;
  if (!z->red)
    rebalanceAfterRemove(root, z);

  CNodeBase* p = z->parent;
  replaceLink(root, p, z, c);
  if (c) {
    c->parent = p;
    if (p == nullptr)
      c->red = 0;
  }
  z->left = z->right = z->parent = nullptr;
}

void CMapBase::rebalanceAfterRemove(CNodeBase** root, CNodeBase* x) noexcept {
  for (;;) {
    CNodeBase* p = x->parent;
    if (p == nullptr)
      return;
    const bool xLeft = p->left == x;
    // x's position carries one black more than its sibling's will, so the
    // sibling exists.
    CNodeBase* w = xLeft ? p->right : p->left;
    if (w->red) {
      p->red = 1;
      w->red = 0;
      if (xLeft)
        rotateLeft(root, p);
      else
        rotateRight(root, p);
      w = xLeft ? p->right : p->left;
    }
    if (!isRed(w->left) && !isRed(w->right)) {
      w->red = 1;
      if (p->red) {
        p->red = 0;
        return;
      }
      x = p;
      continue;
    }
    if (xLeft && !isRed(w->right)) {
      w->red = 1;
      w->left->red = 0;
      rotateRight(root, w);
      w = p->right;
    } else if (!xLeft && !isRed(w->left)) {
      w->red = 1;
      w->right->red = 0;
      rotateLeft(root, w);
      w = p->left;
    }
    w->red = p->red;
    p->red = 0;
    if (xLeft) {
      w->right->red = 0;
      rotateLeft(root, p);
    } else {
      w->left->red = 0;
      rotateRight(root, p);
    }
    return;
  }
}

CMapBase::CNodeBase* CMapBase::nextNode(CNodeBase* n) noexcept {
  if (n->right)
    return leftmost(n->right);
  CNodeBase* p = n->parent;
  while (p && n == p->right) {
    n = p;
    p = p->parent;
  }
  return p;
}

CMapBase::CNodeBase* CMapBase::prevNode(CNodeBase* n) noexcept {
  if (n->left)
    return rightmost(n->left);
  CNodeBase* p = n->parent;
  while (p && n == p->left) {
    n = p;
    p = p->parent;
  }
  return p;
}

int32_t CMapBase::compareKey(const CString& key, const char* probe) noexcept {
  if (!key.isWide())
    return std::strcmp(key.narrowData(), probe);
  // Mixed widths: code by code, 32-bit units as signed values.
  const uint32_t* a = key.wideData();
  const auto* b = reinterpret_cast<const uint8_t*>(probe);
  for (;; ++a, ++b) {
    const int32_t x = int32_t(*a);
    const int32_t y = *b;
    if (x == 0)
      return y == 0 ? 0 : -1;
    if (x != y)
      return y == 0 || y < x ? 1 : -1;
  }
}

} // namespace orv
