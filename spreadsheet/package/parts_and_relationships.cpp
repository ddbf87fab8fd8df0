// Copying and handing over kept package part trees.

#include "spreadsheet/package/parts_and_relationships.h"

namespace dedodiv {

std::unique_ptr<TPartsAndRelationships> TPartsAndRelationships::Clone() const {
  auto copy = std::make_unique<TPartsAndRelationships>();
  copy->Data = Data;
  copy->ContentType = ContentType;
  copy->ParentRelation = ParentRelation;
  copy->RelatedParts.reserve(RelatedParts.size());
  for (const auto& part : RelatedParts) copy->RelatedParts.push_back(part ? part->Clone() : nullptr);
  return copy;
}

std::unique_ptr<TPartsAndRelationships> TPartsAndRelationships::Own() {
  auto owner = std::make_unique<TPartsAndRelationships>();
  owner->Data = std::move(Data);
  owner->ContentType = std::move(ContentType);
  owner->ParentRelation = ParentRelation;
  owner->RelatedParts = std::move(RelatedParts);
  Data.clear();
  ContentType.clear();
  RelatedParts.clear();
  return owner;
}

}  // namespace dedodiv
