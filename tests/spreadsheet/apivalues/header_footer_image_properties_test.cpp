#include "spreadsheet/apivalues/header_footer_image_properties.h"

#include <gtest/gtest.h>

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(HeaderFooterImage, AnchorsCompareAndStoreClamped) {
  using A = THeaderOrFooterAnchor;
  EXPECT_TRUE(A::EqualValues(A::Create(0, 0), A::Null()));
  EXPECT_FALSE(A::EqualValues(A::Create(0, 0), A::Create(10, 0)));
  EXPECT_FALSE(A::EqualValues(A::Create(10, 0), A::Create(0, 0)));
  EXPECT_TRUE(A::EqualValues(A::Create(10, 20), A::Create(10, 20)));
  EXPECT_EQ(A::Null().Length, 8);
  EXPECT_EQ(A::Create(0x01020304, 10).ToBiff8(), (std::vector<uint8_t>{4, 3, 2, 1, 10, 0, 0, 0}));
  // A width past 32 bits is stored as the largest width, not as its low bits.
  EXPECT_EQ(A::Create(5000000000LL, 10).ToBiff8(), (std::vector<uint8_t>{0xFF, 0xFF, 0xFF, 0xFF, 10, 0, 0, 0}));
  EXPECT_EQ(A::Create(-3, 0x100000001LL).ToBiff8(), (std::vector<uint8_t>{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}));
}

TEST(HeaderFooterImage, DefaultsCloneAndEquality) {
  IHeaderOrFooterImageProperties p = THeaderOrFooterImageProperties_Create();
  EXPECT_TRUE(p->Get_DefaultsToLockedAspectRatio());
  EXPECT_TRUE(p->Get_Anchor().IsNull());
  EXPECT_EQ(p->Get_CropArea(), TCropArea::Create());

  IHeaderOrFooterImageProperties q = THeaderOrFooterImageProperties_Create(
      THeaderOrFooterAnchor::Create(100, 50), u"logo.png", TCropArea::Create(1, 2, 3, 4), -1, 0, 65536, 0, true,
      true, false, false, false, false, false, true, u"", true, true, false, false, false);
  auto copy = std::static_pointer_cast<THeaderOrFooterImageProperties>(q->Clone());
  EXPECT_TRUE(copy->Equals(q.get()));
  EXPECT_EQ(copy->Get_CropArea(), TCropArea::Create(1, 2, 3, 4));
  copy->Set_Anchor(THeaderOrFooterAnchor::Create(100, 51));
  EXPECT_FALSE(copy->Equals(q.get()));
  EXPECT_EQ(q->Get_Anchor().Height, 50);
}

} }  // namespace
}  // namespace dedodiv
