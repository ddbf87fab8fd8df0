#pragma once
// A package part kept whole for writing back: its bytes, its content type,
// the relationship through which it was reached, and the parts reached from
// it in turn. Also the error actions that decide whether a problem found
// while loading a file ends the load.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "spreadsheet/core/core_enums.h"
#include "spreadsheet/core/enum_set.h"
#include "spreadsheet/package/relationship.h"

namespace dedodiv {

// A tree node owns its children. A relationship with an external target has
// a node with no data and no content type: only the relationship is kept.
class TPartsAndRelationships {
 public:
  std::vector<uint8_t> Data;
  std::u16string ContentType;
  TRelationship ParentRelation;
  std::vector<std::unique_ptr<TPartsAndRelationships>> RelatedParts;

  virtual ~TPartsAndRelationships() = default;

  void Add(std::unique_ptr<TPartsAndRelationships> part) { RelatedParts.push_back(std::move(part)); }

  // A deep copy: the bytes, the content type, the relationship and a clone of
  // every related part, recursively, in order.
  virtual std::unique_ptr<TPartsAndRelationships> Clone() const;
  // A new node that takes over this node's data, content type, relationship
  // and related parts; this node keeps no related parts afterwards.
  std::unique_ptr<TPartsAndRelationships> Own();
};

}  // namespace dedodiv
