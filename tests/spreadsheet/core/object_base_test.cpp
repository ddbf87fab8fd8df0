#include "spreadsheet/core/object_base.h"

#include <gtest/gtest.h>

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

class Counted : public TDedoDivObject {
 public:
  explicit Counted(int* freed, int value = 0) : FFreed(freed), FValue(value) {}
  ~Counted() override { ++*FFreed; }
  bool Equals(const TDedoDivObject* other) const override {
    auto* o = dynamic_cast<const Counted*>(other);
    return o && o->FValue == FValue;
  }

 private:
  int* FFreed;
  int FValue;
};

TEST(ObjectBase, FreeObjClearsTheReferenceAndFrees) {
  int freed = 0;
  Counted* p = new Counted(&freed);
  FreeObj(p);
  EXPECT_EQ(p, nullptr);
  EXPECT_EQ(freed, 1);
  FreeObj(p);  // an empty reference: nothing happens
  EXPECT_EQ(freed, 1);

  auto owned = std::make_unique<Counted>(&freed);
  FreeObj(owned);
  EXPECT_EQ(owned, nullptr);
  EXPECT_EQ(freed, 2);

  TrueFree<Counted>(nullptr);
  TrueFree(new Counted(&freed));
  EXPECT_EQ(freed, 3);
}

TEST(ObjectBase, SwapNilMovesOwnership) {
  int freed = 0;
  Counted* target = new Counted(&freed, 1);
  Counted* source = new Counted(&freed, 2);
  Counted* held = source;
  SwapNil(target, source);
  EXPECT_EQ(target, held);
  EXPECT_EQ(source, nullptr);
  EXPECT_EQ(freed, 1);

  // Handing an object to itself must not free it.
  Counted* same = target;
  SwapNil(target, same);
  EXPECT_EQ(target, held);
  EXPECT_EQ(freed, 1);
  FreeObj(target);
  EXPECT_EQ(freed, 2);
}

TEST(ObjectBase, EqualsObj) {
  int freed = 0;
  const Counted a(&freed, 1), b(&freed, 1), c(&freed, 2);
  EXPECT_TRUE(TDedoDivObject::EqualsObj(nullptr, nullptr));
  EXPECT_FALSE(TDedoDivObject::EqualsObj(&a, nullptr));
  EXPECT_FALSE(TDedoDivObject::EqualsObj(nullptr, &a));  // no call through a missing object
  EXPECT_TRUE(TDedoDivObject::EqualsObj(&a, &b));
  EXPECT_FALSE(TDedoDivObject::EqualsObj(&a, &c));

  const TDedoDivObject plain1, plain2;
  EXPECT_TRUE(TDedoDivObject::EqualsObj(&plain1, &plain1));
  EXPECT_FALSE(TDedoDivObject::EqualsObj(&plain1, &plain2));  // identity by default
}

} }  // namespace
}  // namespace dedodiv
