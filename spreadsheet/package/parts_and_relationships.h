#pragma once
// A tree of package parts with their relationships, kept from an xlsx file
// to be written back unchanged (web extensions, custom XML). The tree and its
// copy come with the package parts model.

#include <memory>

namespace dedodiv {

class TPartsAndRelationships {
 public:
  virtual ~TPartsAndRelationships() = default;
  // An independent copy of the whole tree.
  virtual std::unique_ptr<TPartsAndRelationships> Clone() const;
};

}  // namespace dedodiv
