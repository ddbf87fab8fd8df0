// Token lists: identifiers, positions and popping, skipping subexpressions,
// cloning and comparing, removal with jump fixing, reference edits and the
// resolution of external-sheet indexes.

#include <gtest/gtest.h>

#include "spreadsheet/core/exceptions.h"
#include "spreadsheet/formula/attr_tokens.h"
#include "spreadsheet/formula/function_cache.h"
#include "spreadsheet/formula/literal_tokens.h"
#include "spreadsheet/formula/ref_tokens.h"
#include "spreadsheet/formula/token_classes.h"
#include "spreadsheet/formula/token_list.h"
#include "tests/spreadsheet/formula/fake_workbook.h"
#include "tests/spreadsheet/formula/test_tokens.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::MakeList;
using testing_support::TEvalHarness;
using testing_support::TFakeWorkbook;
using testing_support::TSumPairToken;

TEST(CalcBaseTokenTest, DropsTheOperandClass) {
  const std::pair<int32_t, int32_t> cases[] = {{36, 36}, {68, 36}, {100, 36}, {33, 33}, {65, 33},
                                               {97, 33}, {3, 3},   {-1, -1},  {-4, -4}};
  for (auto [id, base] : cases) EXPECT_EQ(CalcBaseToken(id), base) << id;
}

TEST(TokenListTest, EmptyListAnswersAsEmpty) {
  TParsedTokenList empty;
  EXPECT_EQ(empty.Count(), 0);
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_TRUE(empty.Bof());
  EXPECT_TRUE(empty.Eof());
  EXPECT_FALSE(empty.Flush());
  TEvalHarness h;
  EXPECT_EQ(h.Evaluate(empty), TFormulaValue(TZozFormulaErrorValue::ErrNA));
  auto clone = empty.Clone(false, nullptr);
  EXPECT_TRUE(clone->IsEmpty());
  EXPECT_TRUE(empty.SameTokens(clone.get()));
  EXPECT_FALSE(empty.SameTokens(nullptr));
}

TEST(TokenListTest, ReadingOutsideTheListRaisesARangeFailure) {
  auto list = MakeList({new TNumDataToken(1)});
  list->ResetPositionToStart();
  EXPECT_THROW(list->LightPop(), ERangeError);
  EXPECT_THROW(list->GetToken(1), ERangeError);
  list->ResetPositionToLast();
  EXPECT_EQ(list->LightPop()->GetId(), Ptg::Num);
  EXPECT_THROW(list->LightPop(), ERangeError);
}

TEST(TokenListTest, SkippingWhitespaceTokens) {
  // [1, attribute]: popping from the end skips the attribute.
  auto list = MakeList({new TNumDataToken(1), new TAttrGotoToken(2)});
  list->ResetPositionToLast();
  EXPECT_EQ(list->PeekSkipWs()->GetId(), Ptg::Num);
  EXPECT_EQ(list->Position, 2);
  EXPECT_EQ(list->LightPopSkipWs()->GetId(), Ptg::Num);
  EXPECT_EQ(list->Position, 0);

  auto onlyAttributes = MakeList({new TAttrGotoToken(1), new TAttrGotoToken(2)});
  onlyAttributes->ResetPositionToLast();
  EXPECT_EQ(onlyAttributes->PeekSkipWs(), nullptr);
  EXPECT_THROW(onlyAttributes->LightPopSkipWs(), ERangeError);
}

TEST(TokenListTest, FlushSkipsWholeSubexpressions) {
  // 1 + (2 + 3) with an attribute in front of the right operand's operator.
  TSumPairToken& add = TSumPairToken::Instance();
  auto list = MakeList({new TNumDataToken(1), new TNumDataToken(2), new TNumDataToken(3), &add,
                        new TAttrGotoToken(5), &add});
  list->ResetPositionToLast();
  ASSERT_TRUE(list->Flush());
  EXPECT_EQ(list->Position, 0);

  list->MoveTo(5);  // before the outer sum: the attribute stands in for (2 + 3)
  ASSERT_TRUE(list->Flush());
  EXPECT_EQ(list->Position, 1);

  auto broken = MakeList({new TNumDataToken(1), &add});
  broken->ResetPositionToLast();
  EXPECT_FALSE(broken->Flush());
  broken->ResetPositionToLast();
  try {
    broken->FlushEx();
    FAIL() << "FlushEx accepted a broken list";
  } catch (const EDedoDivCoreException& e) {
    EXPECT_EQ(e.ErrorCode(), TZozErr::ErrFormulaInvalid);
    EXPECT_EQ(e.Message(), u"Formula can't be evaluated: \"\"");
  }
}

TEST(TokenListTest, FlushOfAVeryDeepFormulaDoesNotRecurse) {
  std::vector<TBaseParsedToken*> tokens{new TNumDataToken(1)};
  for (int i = 0; i < 200000; ++i) {
    tokens.push_back(new TNumDataToken(1));
    tokens.push_back(&TSumPairToken::Instance());
  }
  TParsedTokenList list(std::move(tokens));
  list.ResetPositionToLast();
  EXPECT_TRUE(list.Flush());
  EXPECT_EQ(list.Position, 0);
}

TEST(TokenListTest, CloneCopiesOwnedTokensAndSharesStaticOnes) {
  TFakeWorkbook xls;
  TFunctionCache& cache = *xls.Get_FunctionCache();
  auto data = std::make_shared<TFormulaValueArray>(TFormulaValueArray{{1.0, 2.0}});
  TArrayDataToken* array = cache.AddArrayToken(std::make_unique<TArrayDataToken>(Ptg::Array, data));
  auto list = MakeList({new TStrDataToken(u"x", u"", false), array, &TMissingArgDataToken::Instance(),
                        &TSumPairToken::Instance()});

  auto plain = list->Clone(false, nullptr);
  EXPECT_TRUE(list->SameTokens(plain.get()));
  EXPECT_NE(plain->GetToken(0), list->GetToken(0));
  EXPECT_EQ(plain->GetToken(1), array);
  EXPECT_EQ(plain->GetToken(2), &TMissingArgDataToken::Instance());
  plain.reset();  // frees the copied string token only
  EXPECT_EQ(array->GetId(), Ptg::Array);

  TFakeWorkbook other;
  auto moved = list->Clone(true, other.Get_FunctionCache());
  EXPECT_NE(moved->GetToken(1), array);
  EXPECT_TRUE(moved->GetToken(1)->Same(array));
  EXPECT_EQ(other.Get_FunctionCache()->ArrayTokenCount(), 1);
  EXPECT_TRUE(list->SameTokens(moved.get()));
}

TEST(TokenListTest, SameTokensComparesClassesAndValues) {
  auto a = MakeList({new TNumDataToken(1), new TStrDataToken(u"a", u"", false)});
  auto b = MakeList({new TNumDataToken(1), new TBoolDataToken(true)});
  auto c = MakeList({new TNumDataToken(1), new TStrDataToken(u"A", u"", false)});
  auto d = MakeList({new TNumDataToken(1)});
  EXPECT_FALSE(a->SameTokens(b.get()));
  EXPECT_FALSE(a->SameTokens(c.get()));
  EXPECT_FALSE(a->SameTokens(d.get()));
  EXPECT_TRUE(a->SameTokens(a->Clone(false, nullptr).get()));
}

TEST(TokenListTest, RemoveTokenFixesJumpPositions) {
  auto build = [] {
    return MakeList({new TNumDataToken(0), new TAttrOptIfToken(5), new TNumDataToken(2), new TNumDataToken(3),
                     new TSimpleMemToken(Ptg::MemFunc, 6), new TAttrOptChooseToken({2, 4, 6}),
                     new TNumDataToken(6), new TNumDataToken(7)});
  };
  struct Case {
    int32_t removed;
    int32_t optIf;
    int32_t mem;
    std::vector<int32_t> choose;
  };
  // Tokens before the removed one lose one where they point past it; tokens
  // after it lose one everywhere.
  const Case cases[] = {{3, 4, 5, {1, 3, 5}}, {6, 5, 6, {2, 4, 6}}, {0, 4, 5, {1, 3, 5}}};
  for (const Case& c : cases) {
    auto list = build();
    list->MoveTo(c.removed);
    list->RemoveToken();
    EXPECT_EQ(list->Count(), 7);
    EXPECT_EQ(list->Position, c.removed);
    int32_t shift = c.removed == 0 ? 1 : 0;
    EXPECT_EQ(dynamic_cast<TAttrOptIfToken*>(list->GetToken(1 - shift))->PositionOfNextPtg, c.optIf) << c.removed;
    int32_t memAt = c.removed < 4 ? 3 : 4;
    EXPECT_EQ(dynamic_cast<TSimpleMemToken*>(list->GetToken(memAt))->PositionOfNextPtg, c.mem) << c.removed;
    EXPECT_EQ(dynamic_cast<TAttrOptChooseToken*>(list->GetToken(memAt + 1))->PositionOfNextPtg, c.choose)
        << c.removed;
  }
}

TEST(TokenListTest, RemoveTokenOutsideTheListIsAnInternalError) {
  auto list = MakeList({new TNumDataToken(1)});
  for (int32_t p : {-1, 1}) {
    list->MoveTo(p);
    try {
      list->RemoveToken();
      FAIL();
    } catch (const EDedoDivCoreException& e) {
      EXPECT_EQ(e.ErrorCode(), TZozErr::ErrInternal);
    }
    EXPECT_EQ(list->Count(), 1);
  }
}

TEST(TokenListTest, ReferenceEditsNeedAReferenceToken) {
  TEvalHarness h;
  auto list = MakeList({new TNumDataToken(1)});
  list->MoveTo(0);
  EXPECT_THROW(list->ArrangeRelativeRefs(1, 1, TGridSize::Grid2007), ERangeError);
  EXPECT_THROW(list->UnShare(1, 1, TGridSize::Grid2007), ERangeError);
  list->ConvertTokenToErrRef();
  auto* ref = dynamic_cast<TRefToken*>(list->GetToken(0));
  ASSERT_NE(ref, nullptr);
  EXPECT_EQ(ref->GetId(), Ptg::RefErr);
  EXPECT_EQ(h.Evaluate(*list), TFormulaValue(TZozFormulaErrorValue::ErrRef));
}

TEST(TokenListTest, IsArrayFormulaOnlyForASingleAnchorPointer) {
  EXPECT_TRUE(MakeList({new TExp_Token(0, 0)})->IsArrayFormula());
  EXPECT_FALSE(MakeList({new TExp_Token(0, 0), new TNumDataToken(1)})->IsArrayFormula());
  EXPECT_FALSE(MakeList({new TNumDataToken(1)})->IsArrayFormula());
}

TEST(ParseExternSheetTest, ResolvesLocalAndExternalEntries) {
  TFakeWorkbook xls({u"A", u"B", u"C"});
  TFakeWorkbook linked({u"X", u"Y"});
  xls.LinkWorkbook(u"linked.xlsx", &linked);
  const int32_t local = xls.AddExternSheet(u"B", u"C");
  const int32_t single = xls.AddExternSheet(u"c", u"c");
  const int32_t external = xls.AddExternalExternSheet(u"linked.xlsx", u"Y", u"Y");
  const int32_t missing = xls.AddExternalExternSheet(u"gone.xlsx", u"S", u"S");
  struct Case {
    int32_t externSheet;
    TZozFormulaErrorValue result;
    UString book;
    int32_t sheet1, sheet2;
  };
  const Case cases[] = {
      {65535, TZozFormulaErrorValue::ErrNA, u"", 0, 0},   {-1, TZozFormulaErrorValue::ErrNA, u"", 0, 0},
      {local, NoErrorValue, u"", 2, 3},                    {single, NoErrorValue, u"", 3, 3},
      {external, NoErrorValue, u"linked.xlsx", 2, 2},      {missing, TZozFormulaErrorValue::ErrNA, u"", -1, -1},
  };
  for (const Case& c : cases) {
    UString book = u"stale";
    int32_t s1 = 99, s2 = 99;
    EXPECT_EQ(TBaseParsedToken::ParseExternSheet(&xls, c.externSheet, book, s1, s2), c.result) << c.externSheet;
    EXPECT_EQ(book, c.book) << c.externSheet;
    EXPECT_EQ(s1, c.sheet1) << c.externSheet;
    EXPECT_EQ(s2, c.sheet2) << c.externSheet;
  }
  ASSERT_EQ(xls.Unsupported.size(), 1u);
  EXPECT_EQ(xls.Unsupported[0].first, TUnsupportedFormulaErrorType::ExternalReference);
  EXPECT_EQ(xls.Unsupported[0].second, u"gone.xlsx");
}

} }  // namespace
}  // namespace dedodiv

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using testing_support::MakeList;
using testing_support::TEvalHarness;
using testing_support::TSumPairToken;

TEST(PassThroughTokensTest, EvaluateAsTheTokenBelowAndCompareByTheirFields) {
  TEvalHarness h;
  // (1) + 2 with a volatile mark and a memory token in front of the operand.
  auto list = MakeList({new TSimpleMemToken(Ptg::MemFunc, 3), new TNumDataToken(1), &TParenToken::Instance(),
                        &TAttrVolatileToken::Instance(), new TNumDataToken(2), &TSumPairToken::Instance()});
  EXPECT_EQ(h.Evaluate(*list), TFormulaValue(3.0));
  auto clone = list->Clone(false, nullptr);
  EXPECT_EQ(clone->GetToken(2), &TParenToken::Instance());
  EXPECT_EQ(clone->GetToken(3), &TAttrVolatileToken::Instance());
  EXPECT_TRUE(list->SameTokens(clone.get()));

  TMemAreaToken a(Ptg::MemArea, {TRefRange{0, 0, 1, 1}}, 4), b(Ptg::MemArea, {TRefRange{5, 5, 6, 6}}, 4);
  TMemAreaToken c(Ptg::MemArea, {}, 4);
  EXPECT_TRUE(a.Same(&b));
  EXPECT_FALSE(a.Same(&c));
  TMemErrToken e1(Ptg::MemErr, TZozFormulaErrorValue::ErrRef, 2), e2(Ptg::MemErr, TZozFormulaErrorValue::ErrNA, 2);
  EXPECT_FALSE(e1.Same(&e2));
  TAttrSpaceToken s1(FormulaAttr::bitFSpace, 2, false), s2(FormulaAttr::bitFEnter, 2, false);
  EXPECT_FALSE(s1.Same(&s2));
  EXPECT_EQ(s1.Clone(), &s1);
  EXPECT_EQ(TParenToken::Instance().GetId(), Ptg::Paren);
}

} }  // namespace
}  // namespace dedodiv
