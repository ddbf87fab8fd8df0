#include "spreadsheet/core/formula_stacks.h"

#include <gtest/gtest.h>

#include "spreadsheet/core/dedodiv_exception.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

TEST(WhiteSpaceStack, NormalizeResetsKindsAndKeepsCounts) {
  TWhiteSpaceStack stack;
  stack.Push(TWhiteSpace::Create(2, FormulaAttr::bitFPreEnter, 3, FormulaAttr::bitFPostSpace));
  stack.NormalizeLastWhiteSpace();
  EXPECT_EQ(stack.Get_Count(), 1);
  EXPECT_EQ(stack.Pop(), TWhiteSpace::Create(2, FormulaAttr::bitFEnter, 3, FormulaAttr::bitFSpace));

  const TWhiteSpace none = TWhiteSpace::Create(0, FormulaAttr::bitFPreEnter, 0, FormulaAttr::bitFPostSpace);
  stack.Push(none);
  stack.NormalizeLastWhiteSpace();
  EXPECT_EQ(stack.Pop(), none);

  // Only the top record changes.
  stack.Push(TWhiteSpace::Create(1, FormulaAttr::bitFPostEnter, 0, FormulaAttr::bitFPreSpace));
  stack.Push(TWhiteSpace::Create(0, FormulaAttr::bitFPreEnter, 1, FormulaAttr::bitFPreFmlaSpace));
  stack.NormalizeLastWhiteSpace();
  EXPECT_EQ(stack.Pop(), TWhiteSpace::Create(0, FormulaAttr::bitFEnter, 1, FormulaAttr::bitFSpace));
  EXPECT_EQ(stack.Pop().EnterKind, FormulaAttr::bitFPostEnter);
  EXPECT_EQ(TWhiteSpace::Empty(), TWhiteSpace{});
}

TEST(WhiteSpaceStack, EmptyStackRaises) {
  TWhiteSpaceStack stack;
  EXPECT_THROW(stack.Pop(), EArgumentOutOfRangeException);
  EXPECT_THROW(stack.NormalizeLastWhiteSpace(), EArgumentOutOfRangeException);
  TStringStack strings;
  try {
    strings.Pop();
    FAIL() << "no exception";
  } catch (const EArgumentOutOfRangeException& e) {
    EXPECT_EQ(e.Message(), u"Index out of bounds");
  }
}

TEST(FormulaStack, PushAttachesTheCollectedWhitespace) {
  TFormulaStack stack;
  stack.FmSpaces = u"  ";
  stack.FmPreSpaces = u"\r\n";
  stack.FmPostSpaces = u" ";
  TStringStack& base = stack;
  base.Push(u"A1");  // the override runs through the base too
  EXPECT_TRUE(stack.FmSpaces.empty());
  EXPECT_TRUE(stack.FmPreSpaces.empty());
  EXPECT_TRUE(stack.FmPostSpaces.empty());
  stack.Push(u"B2");
  EXPECT_EQ(stack.Get_Count(), 2);
  EXPECT_EQ(stack.Pop(), u"B2");
  EXPECT_EQ(stack.Pop(), u"A1");
}

} }  // namespace
}  // namespace dedodiv
