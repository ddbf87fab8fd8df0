#pragma once
// The spatial index of cell rectangles that merged cells and conditional
// formats share: a region quad tree over 0-based, inclusive rectangles (any
// T with the fields R1, C1, R2, C2). A leaf collects up to 10 items; the
// tenth makes its box an aligned power-of-two square and splits it, an item
// crossing a node's middle lines stays at that node, and an item outside the
// root makes a larger root. Nothing is ever removed one by one: the owners
// clear and refill the tree.
//
// The tree borrows its items (Add) or owns them (AddOwned); a query for one
// cell (Find) gives the items that may hold it and a rectangle around the
// cell in which every cell gets the same items, so a caller can reuse its
// work for the whole rectangle.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "spreadsheet/core/messages.h"

namespace dedodiv {

// A 0-based, inclusive rectangle of cells, as the tree hands out.
struct TQuadTreeBox {
  int32_t R1 = 0, C1 = 0, R2 = 0, C2 = 0;
  bool Contains(int32_t row, int32_t col) const { return R1 <= row && row <= R2 && C1 <= col && col <= C2; }
  bool operator==(const TQuadTreeBox&) const = default;
};

template <class T>
class TQuadTreeNode {
 public:
  static constexpr int32_t BucketSize = 10;

  int32_t Row1 = 0, Col1 = 0, Row2 = 0, Col2 = 0;
  std::vector<T*> Nodes;
  std::unique_ptr<std::array<T*, BucketSize>> TmpNodes;
  int32_t TmpCount = 0;
  std::unique_ptr<TQuadTreeNode> NW, NE, SW, SE;

  // A leaf holding item, with the item's box or the given one.
  static std::unique_ptr<TQuadTreeNode> Leaf(T* item) { return Leaf(item, item->R1, item->C1, item->R2, item->C2); }
  static std::unique_ptr<TQuadTreeNode> Leaf(T* item, int32_t r1, int32_t c1, int32_t r2, int32_t c2) {
    auto n = std::make_unique<TQuadTreeNode>();
    n->Row1 = r1;
    n->Col1 = c1;
    n->Row2 = r2;
    n->Col2 = c2;
    n->TmpNodes = std::make_unique<std::array<T*, BucketSize>>();
    n->TmpNodes->fill(nullptr);
    (*n->TmpNodes)[0] = item;
    n->TmpCount = 1;
    return n;
  }

  // Adds item below node; returns what takes node's place (a covering node
  // when item lies outside node's box).
  static std::unique_ptr<TQuadTreeNode> Add(std::unique_ptr<TQuadTreeNode> node, T* item) {
    if (node->TmpNodes) {
      (*node->TmpNodes)[size_t(node->TmpCount++)] = item;
      node->Row1 = std::min(node->Row1, item->R1);
      node->Col1 = std::min(node->Col1, item->C1);
      node->Row2 = std::max(node->Row2, item->R2);
      node->Col2 = std::max(node->Col2, item->C2);
      if (node->TmpCount == BucketSize) {
        node->MakePowerOf2();
        auto bucket = std::move(node->TmpNodes);
        node->TmpCount = 0;
        for (T* t : *bucket) node->SendToQuadrant(t);
      }
      return node;
    }
    if (!node->Holds(*item)) return Covering(item, std::move(node));
    node->SendToQuadrant(item);
    return node;
  }

  // Calls callback for each item intersecting (or, with containedOnly, inside) the rectangle.
  template <class F>
  void Loop(int32_t r1, int32_t c1, int32_t r2, int32_t c2, bool containedOnly, F&& callback) const {
    if (Row2 < r1 || r2 < Row1 || Col2 < c1 || c2 < Col1) return;
    auto hit = [&](const T* t) {
      return containedOnly ? (r1 <= t->R1 && t->R2 <= r2 && c1 <= t->C1 && t->C2 <= c2)
                           : !(t->R2 < r1 || r2 < t->R1 || t->C2 < c1 || c2 < t->C1);
    };
    for (T* t : Nodes)
      if (hit(t)) callback(t);
    if (TmpNodes)
      for (int32_t i = 0; i < TmpCount; ++i)
        if (hit((*TmpNodes)[size_t(i)])) callback((*TmpNodes)[size_t(i)]);
    for (const auto* child : {NW.get(), NE.get(), SW.get(), SE.get()})
      if (child) child->Loop(r1, c1, r2, c2, containedOnly, callback);
  }

  // The items on the cell's path from this node down; bigRange narrows to
  // the box of the last node on the path.
  void FindNodes(int32_t row, int32_t col, TQuadTreeBox& bigRange, std::vector<T*>& result) const {
    const TQuadTreeNode* n = this;
    while (n) {
      result.insert(result.end(), n->Nodes.begin(), n->Nodes.end());
      if (n->TmpNodes) {
        for (int32_t i = 0; i < n->TmpCount; ++i) result.push_back((*n->TmpNodes)[size_t(i)]);
        return;
      }
      n = n->FindQuad(row, col, bigRange);
    }
  }

 private:
  bool Holds(const T& item) const {
    return item.R1 >= Row1 && item.R2 <= Row2 && item.C1 >= Col1 && item.C2 <= Col2;
  }
  int32_t MidRow() const { return (Row1 + Row2 + 1) / 2 - 1; }
  int32_t MidCol() const { return (Col1 + Col2 + 1) / 2 - 1; }

  const TQuadTreeNode* FindQuad(int32_t row, int32_t col, TQuadTreeBox& bigRange) const {
    const int32_t midRow = MidRow(), midCol = MidCol();
    const bool top = row <= midRow, left = col <= midCol;
    if (top) bigRange.R2 = midRow;
    else bigRange.R1 = midRow + 1;
    if (left) bigRange.C2 = midCol;
    else bigRange.C1 = midCol + 1;
    return (top ? (left ? NW : NE) : (left ? SW : SE)).get();
  }

  // An aligned square with a power-of-two side holding the box.
  void MakePowerOf2() {
    int64_t side = 1;
    while (side < int64_t(std::max(Col2 - Col1, Row2 - Row1)) + 1) side *= 2;
    for (;; side *= 2) {
      const int64_t newRow2 = side * (Row1 / side) + side - 1, newCol2 = side * (Col1 / side) + side - 1;
      if (newRow2 >= Row2 && newCol2 >= Col2) {
        Row1 = int32_t(newRow2 - side + 1);
        Col1 = int32_t(newCol2 - side + 1);
        Row2 = int32_t(newRow2);
        Col2 = int32_t(newCol2);
        return;
      }
    }
  }

  void SendToQuadrant(T* item) {
    if (!(Row1 < Row2 && Col1 < Col2)) {
      Nodes.push_back(item);
      return;
    }
    const int32_t midRow = MidRow(), midCol = MidCol();
    std::unique_ptr<TQuadTreeNode>* child = nullptr;
    int32_t r1 = 0, c1 = 0, r2 = 0, c2 = 0;
    if (item->C2 <= midCol) {
      c1 = Col1;
      c2 = midCol;
      if (item->R2 <= midRow) child = &NW, r1 = Row1, r2 = midRow;
      else if (item->R1 > midRow) child = &SW, r1 = midRow + 1, r2 = Row2;
    } else if (item->C1 > midCol) {
      c1 = midCol + 1;
      c2 = Col2;
      if (item->R2 <= midRow) child = &NE, r1 = Row1, r2 = midRow;
      else if (item->R1 > midRow) child = &SE, r1 = midRow + 1, r2 = Row2;
    }
    if (child == nullptr) Nodes.push_back(item);
    else if (!*child) *child = Leaf(item, r1, c1, r2, c2);
    else if ((*child)->Holds(*item)) *child = Add(std::move(*child), item);
    else *child = Covering(item, std::move(*child));
  }

  // A new parent of old that also holds item.
  static std::unique_ptr<TQuadTreeNode> Covering(T* item, std::unique_ptr<TQuadTreeNode> old) {
    auto n = std::make_unique<TQuadTreeNode>();
    n->Row1 = std::min(item->R1, old->Row1);
    n->Col1 = std::min(item->C1, old->Col1);
    n->Row2 = std::max(item->R2, old->Row2);
    n->Col2 = std::max(item->C2, old->Col2);
    n->MakePowerOf2();
    n->Nodes.push_back(item);
    const int32_t midRow = n->MidRow(), midCol = n->MidCol();
    if ((old->Col1 <= midCol && midCol < old->Col2) || (old->Row1 <= midRow && midRow < old->Row2))
      XlsMessages::ThrowException(TXlsErr::ErrInternal);
    const bool right = old->Col2 > midCol, below = old->Row2 > midRow;
    (right ? (below ? n->SE : n->NE) : (below ? n->SW : n->NW)) = std::move(old);
    return n;
  }
};

template <class T>
class TQuadTree {
 public:
  // A borrowed item: it must outlive the tree's next Clear.
  void Add(T* item) {
    MainNode = MainNode ? TQuadTreeNode<T>::Add(std::move(MainNode), item) : TQuadTreeNode<T>::Leaf(item);
  }
  // An item the tree frees on Clear.
  void AddOwned(std::unique_ptr<T> item) {
    T* raw = item.get();
    Owned.push_back(std::move(item));
    Add(raw);
  }
  void Clear() {
    MainNode.reset();
    Owned.clear();
  }
  template <class F>
  void Loop(int32_t r1, int32_t c1, int32_t r2, int32_t c2, bool containedOnly, F&& callback) const {
    if (MainNode) MainNode->Loop(r1, c1, r2, c2, containedOnly, callback);
  }
  // The items that may hold the cell (the caller tests each), and in
  // bigRange a rectangle holding the cell in which every cell gets the same
  // items; no value for a cell outside the root's box or an empty tree.
  std::optional<std::vector<T*>> Find(int32_t row, int32_t col, TQuadTreeBox& bigRange) const {
    if (!MainNode || row < MainNode->Row1 || row > MainNode->Row2 || col < MainNode->Col1 || col > MainNode->Col2)
      return std::nullopt;
    bigRange = TQuadTreeBox{MainNode->Row1, MainNode->Col1, MainNode->Row2, MainNode->Col2};
    std::vector<T*> result;
    MainNode->FindNodes(row, col, bigRange, result);
    return result;
  }
  const TQuadTreeNode<T>* Root() const { return MainNode.get(); }

 private:
  std::unique_ptr<TQuadTreeNode<T>> MainNode;
  std::vector<std::unique_ptr<T>> Owned;
};

}  // namespace dedodiv
