// Formula contents: the span's stored-minus-one fields and formula equality,
// which ignores the cached result.

#include "spreadsheet/values/formula_contents.h"

#include <gtest/gtest.h>

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(FormulaSpan, ZeroFilledIsOneTopLeftCell) {
  const TFormulaSpan zero{};
  EXPECT_EQ(zero.RowSpan(), 1);
  EXPECT_EQ(zero.ColSpan(), 1);
  EXPECT_TRUE(zero.IsTopLeft());
  EXPECT_TRUE(zero.IsOneCell());
  EXPECT_EQ(zero, TFormulaSpan::Create());

  TFormulaSpan s = TFormulaSpan::Create(3, 2, false);
  EXPECT_EQ(s.FRowSpan, 2);
  EXPECT_EQ(s.RowSpan(), 3);
  EXPECT_EQ(s.ColSpan(), 2);
  EXPECT_FALSE(s.IsTopLeft());
  EXPECT_FALSE(s.IsOneCell());
  s.Set_RowSpan(1);
  s.Set_ColSpan(1);
  s.Set_IsTopLeft(true);
  EXPECT_EQ(s, TFormulaSpan::Create());
}

TEST(Formula, EqualityIgnoresTheCachedResult) {
  const TFormulaSpan block = TFormulaSpan::Create(2, 2, true);
  EXPECT_EQ(TFormula::Create(u"=A1", 1.0, block), TFormula::Create(u"=A1", u"x", block));
  EXPECT_NE(TFormula::Create(u"=A1", 1.0, block), TFormula::Create(u"=A1", 1.0, TFormulaSpan::Create(2, 2, false)));
  EXPECT_NE(TFormula::Create(u"=A1"), TFormula::Create(u"=a1"));
  EXPECT_TRUE(TFormula::Null().Text().empty());
  EXPECT_TRUE(TFormula::Create(u"=1").FormulaResult().IsEmpty());
  EXPECT_TRUE((TWState{TReferenceStyle::R1C1, false}).IsR1C1());
}

} }  // namespace
}  // namespace dedodiv
