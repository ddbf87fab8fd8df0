// Kept part trees: a clone is independent of its source at every level, and
// handing a tree over leaves the old node without parts.

#include <gtest/gtest.h>

#include "spreadsheet/package/parts_and_relationships.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

std::unique_ptr<TPartsAndRelationships> Node(std::vector<uint8_t> data, std::u16string type, std::u16string target) {
  auto n = std::make_unique<TPartsAndRelationships>();
  n->Data = std::move(data);
  n->ContentType = std::move(type);
  n->ParentRelation.Target = std::move(target);
  return n;
}

TEST(PartsAndRelationships, CloneIsDeepAndKeepsOrder) {
  auto root = Node({1, 2}, u"a/root", u"root.xml");
  auto child = Node({3}, u"a/child", u"child.xml");
  child->Add(Node({4}, u"a/leaf", u"leaf.bin"));
  root->Add(std::move(child));
  root->Add(Node({}, u"", u"https://example.invalid/"));

  auto copy = root->Clone();
  root->RelatedParts[0]->RelatedParts[0]->Data[0] = 99;
  root->RelatedParts[0]->ContentType = u"changed";

  ASSERT_EQ(copy->RelatedParts.size(), 2u);
  EXPECT_EQ(copy->Data, (std::vector<uint8_t>{1, 2}));
  EXPECT_EQ(copy->RelatedParts[0]->ContentType, u"a/child");
  EXPECT_EQ(copy->RelatedParts[0]->RelatedParts[0]->Data, (std::vector<uint8_t>{4}));
  EXPECT_EQ(copy->RelatedParts[1]->ParentRelation.Target, u"https://example.invalid/");
}

TEST(PartsAndRelationships, OwnTakesTheWholeNode) {
  auto root = Node({7}, u"a/root", u"root.xml");
  root->Add(Node({8}, u"a/child", u"child.xml"));
  auto owner = root->Own();
  EXPECT_TRUE(root->RelatedParts.empty());
  EXPECT_TRUE(root->Data.empty());
  ASSERT_EQ(owner->RelatedParts.size(), 1u);
  EXPECT_EQ(owner->Data, (std::vector<uint8_t>{7}));
  EXPECT_EQ(owner->ParentRelation.Target, u"root.xml");
}

} }  // namespace
}  // namespace dedodiv
