// Formulas as public token lists: the lists own and check their tokens, and
// the formulas of tests/fixtures/formula/tokenizer_corpus.txt go from
// parsed tokens to the public list and back unchanged (attributes that
// have no public form, such as the jumps of an IF, aside).

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "spreadsheet/api/excel_file_test_support.h"
#include "spreadsheet/formula/attr_tokens.h"
#include "spreadsheet/formula/function_tokens.h"
#include "spreadsheet/formula/public_tokens.h"
#include "spreadsheet/formula/token_list.h"
#include "spreadsheet/formula/token_tree_converter.h"
#include "spreadsheet/model/cell_list.h"
#include "spreadsheet/model/sheet.h"
#include "spreadsheet/model/workbook.h"
#include "spreadsheet/model/workbook_print_globals.h"
#include "spreadsheet/records/formula_records.h"
#include "spreadsheet/formula/named_range.h"
#include "spreadsheet/values/table_definition.h"

namespace dedodiv {
namespace { namespace MARKVANE_UNITY_ID {

using namespace api_test;

TEST(PublicTokens, ListsOwnTheirTokensAndCheckIndexes) {
  std::shared_ptr<ITokenList> list = TTokenList_Create(2);
  EXPECT_EQ(list->Count(), 0);
  EXPECT_FALSE(list->Get_IsArrayFormula());
  EXPECT_EQ(list->Get_Span().FRowSpan, 0);
  list->Insert(0, std::make_unique<TTokenParenthesis>());
  list->Insert(1, std::make_unique<TTokenMissingArgument>());  // Insert(Count) appends
  list->Insert(0, std::make_unique<TTokenOperator>(TOperator::Add));
  ASSERT_EQ(list->Count(), 3);
  EXPECT_EQ(list->Item(0)->TokenType(), TTokenType::OperatorToken);
  EXPECT_EQ(list->Item(2)->TokenType(), TTokenType::MissingArgument);
  list->Set_Item(1, std::make_unique<TTokenUnsupported>());
  EXPECT_EQ(list->Item(1)->TokenType(), TTokenType::Unsupported);
  list->RemoveAt(0);
  EXPECT_EQ(list->Count(), 2);
  EXPECT_EQ(MessageOf([&] { list->Item(2); }), "Index out of bounds");
  EXPECT_EQ(MessageOf([&] { list->Insert(3, std::make_unique<TTokenParenthesis>()); }), "Index out of bounds");
  int count = 0;
  for (const TToken* token : *list) count += token != nullptr;
  EXPECT_EQ(count, 2);
}

TEST(PublicTokens, TokensRefuseFieldsTheyCannotHold) {
  EXPECT_EQ(TTokenFunction(u"SUM", 0, false).Get_ArgumentCount(), 0);
  EXPECT_EQ(TTokenFunction(u"SUM", 255, false).Get_ArgumentCount(), 255);
  EXPECT_EQ(MessageOf([] { TTokenFunction(u"SUM", 256, false); }),
            "Invalid value for parameter \"ArgumentCount\": 256 is not on the range 0 - 255");
  EXPECT_FALSE(MessageOf([] { TTokenFunction(u"SUM", -1, false); }).empty());
  EXPECT_FALSE(MessageOf([] { TTokenWhitespace(0, TTokenWhitespaceCharacter::Space,
                                               TTokenWhitespacePosition::BeforeToken); }).empty());
  EXPECT_EQ(MessageOf([] { TTokenName(u"", u"", u""); }), "The parameter \"Name\" cannot be null.");
  EXPECT_FALSE(MessageOf([] { TTokenName(u"A1", u"", u""); }).empty());
  EXPECT_EQ(MessageOf([] { TTokenData{TFormulaValue()}; }), "The parameter \"Data\" cannot be null.");
  EXPECT_EQ(MessageOf([] { TTokenCellAddress(u"", TCellAddress()); }), "The parameter \"Address\" cannot be null.");
  const TTokenName name(u"Rate", u"Book.xlsx", u"Sheet2");
  EXPECT_EQ(name.WorkbookName, u"Book.xlsx");
  EXPECT_EQ(name.Sheet, u"Sheet2");
}

// A workbook that knows every sheet, name and table the corpus refers to.
void BuildCorpusBook(DAziZada& xls) {
  xls.NewFile(3);
  xls.InsertAndCopySheets(0, 4, 3);
  const char16_t* names[] = {u"My Sheet", u"It's", u"Other Sheet"};
  for (int i = 0; i < 3; ++i) {
    xls.Set_ActiveSheet(4 + i);
    xls.Set_SheetName(names[i]);
  }
  xls.Set_ActiveSheet(1);
  xls.SetNamedRange(TXlsNamedRange::Create(u"MyName", 0, 0, u"=Sheet1!$A$1"));
  xls.SetNamedRange(TXlsNamedRange::Create(u"MyName", 1, 0, u"=Sheet1!$A$2"));
  xls.SetCellValue(20, 1, UString(u"Amount"), -1);
  TTableDefinition table = TTableDefinition::Create();
  table.Set_Name(u"Table1");
  table.Set_Range(TXlsCellRange::Create(20, 1, 23, 1));
  table.Set_HasHeaderRow(true);
  xls.AddTable(table);
}

// Whitespace before a token or a parenthesis and the one-argument SUM are
// the attributes with a public form.
bool HasPublicForm(const TBaseParsedToken* token) {
  if (token->GetBaseId() != Ptg::Attr) return true;
  if (const auto* space = dynamic_cast<const TAttrSpaceToken*>(token))
    return space->SpaceCount >= 1 && space->SpaceType <= FormulaAttr::bitFPostEnter;
  return dynamic_cast<const TAttrSumToken*>(token) != nullptr;
}

std::string Text(const UString& s) { return std::string(s.begin(), s.end()); }

// A public token as text: its kind and every field.
std::string Describe(const TToken& t) {
  const std::string kind = std::to_string(int(t.TokenType())) + ":";
  switch (t.TokenType()) {
    case TTokenType::CellAddress: {
      const auto& a = static_cast<const TTokenCellAddress&>(t);
      const TCellAddress& c = a.Get_Address();
      return kind + Text(a.ExternalBookName) + "|" + Text(c.Get_Sheet()) + "|" + std::to_string(c.Get_Row()) + "|" +
             std::to_string(c.Get_Col()) + "|" + std::to_string(c.RowAbsolute()) + std::to_string(c.ColAbsolute());
    }
    case TTokenType::RelativeCellAddress: {
      const auto& a = static_cast<const TTokenRelativeCellAddress&>(t);
      return kind + Text(a.ExternalBookName) + "|" + Text(a.Sheet) + "|" + std::to_string(a.RowOffset) + "|" +
             std::to_string(a.ColOffset);
    }
    case TTokenType::CellRange: {
      const auto& a = static_cast<const TTokenCellRange&>(t);
      return kind + Text(a.ExternalBookName) + "|" + Text(a.Sheet1) + "|" + Text(a.Sheet2) + "|" +
             std::to_string(a.Row1) + "," + std::to_string(a.Col1) + "," + std::to_string(a.Row2) + "," +
             std::to_string(a.Col2) + "|" + std::to_string(a.Row1Absolute) + std::to_string(a.Col1Absolute) +
             std::to_string(a.Row2Absolute) + std::to_string(a.Col2Absolute);
    }
    case TTokenType::FunctionToken: {
      const auto& f = static_cast<const TTokenFunction&>(t);
      return kind + Text(f.FunctionName) + "/" + std::to_string(f.Get_ArgumentCount()) + std::to_string(f.IsUserDefined);
    }
    case TTokenType::OperatorToken: return kind + std::to_string(int(static_cast<const TTokenOperator&>(t).Operator));
    case TTokenType::RangeOp: return kind + std::to_string(int(static_cast<const TTokenRangeOp&>(t).Operator));
    case TTokenType::Whitespace: {
      const auto& w = static_cast<const TTokenWhitespace&>(t);
      return kind + std::to_string(w.Get_WhitespaceCount()) + std::to_string(int(w.Character)) +
             std::to_string(int(w.Position));
    }
    case TTokenType::Name: {
      const auto& n = static_cast<const TTokenName&>(t);
      return kind + Text(n.Get_Name()) + "|" + Text(n.WorkbookName) + "|" + Text(n.Sheet);
    }
    case TTokenType::Data: return kind + Text(static_cast<const TTokenData&>(t).Get_Data().ToString());
    case TTokenType::StructuredReference: {
      const auto& r = static_cast<const TTokenStructuredReference&>(t);
      return kind + Text(r.TableName) + "|" + std::to_string(r.Sections) + "|" + Text(r.FirstColumn) + "|" +
             Text(r.LastColumn);
    }
    case TTokenType::LambdaParameterReference:
      return kind + Text(static_cast<const TTokenLambdaParameterReference&>(t).ParameterName);
    case TTokenType::LambdaParameterDefinition:
      return kind + Text(static_cast<const TTokenLambdaParameterDefinition&>(t).ParameterName);
    case TTokenType::ReferenceError:
      // Whether it named a sheet does not survive the way back.
      return kind + std::to_string(static_cast<const TTokenReferenceError&>(t).IsArea);
    default: return kind;
  }
}

// The tokens but those without a public form, which vanish on the way back.
std::vector<std::string> Describe(const ITokenList& list) {
  std::vector<std::string> d;
  for (const TToken* t : list)
    if (t->TokenType() != TTokenType::Unsupported) d.push_back(Describe(*t));
  return d;
}

TEST(PublicTokens, CorpusFormulasGoToTheTreeAndBackUnchanged) {
  DAziZada xls;
  BuildCorpusBook(xls);
  const TWorkbookPrintGlobals names(xls.Workbook().Globals());
  std::ifstream in(Fixture("formula/tokenizer_corpus.txt"));
  std::string line;
  int32_t row = 0;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    // The corpus is written as a package writes formulas; cells take them
    // as typed, without the package's prefixes.
    for (const std::string prefix : {"_xlfn.", "_xlpm."})
      for (size_t at; (at = line.find(prefix)) != std::string::npos;) line.erase(at, prefix.size());
    SCOPED_TRACE(line);
    ++row;
    xls.SetCellValue(row, 2, Formula(U16(line).c_str()), -1);
    TFormulaRecord* record = xls.Workbook().Sheets().Item(0).Cells->FormulaAt(row - 1, 1);
    ASSERT_NE(record, nullptr);
    TParsedTokenList& tokens = *record->GetData();
    std::shared_ptr<ITokenList> tree;
    ASSERT_EQ(MessageOf([&] { tree = TFormulaConverterInternalToToken::Convert(xls, tokens, false, nullptr, nullptr,
                                                                              &names); }),
              "");
    std::unique_ptr<TParsedTokenList> back;
    const std::string failure = MessageOf([&] { back = TFormulaConverterTokenToInternal::Convert(xls, *tree); });
    ASSERT_EQ(failure, "") << ::testing::PrintToString(Describe(*tree));
    // The same tokens but for their operand classes, which going back
    // only operators set.
    std::vector<const TBaseParsedToken*> expected;
    for (int32_t i = 0; i < tokens.Count(); ++i)
      if (HasPublicForm(tokens.GetToken(i))) expected.push_back(tokens.GetToken(i));
    ASSERT_EQ(back->Count(), int32_t(expected.size())) << ::testing::PrintToString(Describe(*tree));
    // A name of this workbook reached through the extern-sheet table comes
    // back as the plain name it is, and a reference error of another sheet
    // as a plain reference error.
    auto baseId = [](const TBaseParsedToken* t) {
      switch (t->GetBaseId()) {
        case Ptg::NameX: return int32_t(Ptg::Name);
        case Ptg::Ref3dErr: return int32_t(Ptg::RefErr);
        case Ptg::Area3dErr: return int32_t(Ptg::AreaErr);
        default: return int32_t(t->GetBaseId());
      }
    };
    for (int32_t i = 0; i < back->Count(); ++i)
      EXPECT_EQ(baseId(back->GetToken(i)), baseId(expected[size_t(i)])) << "token " << i;
    std::shared_ptr<ITokenList> again =
        TFormulaConverterInternalToToken::Convert(xls, *back, false, nullptr, nullptr, &names);
    EXPECT_EQ(Describe(*again), Describe(*tree));
  }
  EXPECT_GT(row, 0);
}

TEST(PublicTokens, RelativeOffsetsAndWhitespaceLimitsOnTheWayBack) {
  DAziZada xls;
  xls.NewFile(1);
  std::shared_ptr<ITokenList> list = TTokenList_Create(4);
  list->Add(std::make_unique<TTokenRelativeCellAddress>(u"", u"", 0, -1));
  list->Add(std::make_unique<TTokenData>(TFormulaValue(UString())));
  list->Add(std::make_unique<TTokenOperator>(TOperator::Concat));
  std::unique_ptr<TParsedTokenList> back = TFormulaConverterTokenToInternal::Convert(xls, *list);
  std::shared_ptr<ITokenList> again = TFormulaConverterInternalToToken::Convert(xls, *back, false, nullptr, nullptr);
  ASSERT_EQ(again->Count(), 3);
  const auto& ref = static_cast<const TTokenRelativeCellAddress&>(*again->Item(0));
  EXPECT_EQ(ref.RowOffset, 0);
  EXPECT_EQ(ref.ColOffset, -1);
  EXPECT_EQ(static_cast<const TTokenData&>(*again->Item(1)).Get_Data().AsString(), u"");

  for (int32_t count : {255, 256}) {
    std::shared_ptr<ITokenList> spaced = TTokenList_Create(2);
    spaced->Add(std::make_unique<TTokenWhitespace>(count, TTokenWhitespaceCharacter::Space,
                                                   TTokenWhitespacePosition::BeforeToken));
    spaced->Add(std::make_unique<TTokenData>(TFormulaValue(1.0)));
    EXPECT_EQ(MessageOf([&] { TFormulaConverterTokenToInternal::Convert(xls, *spaced); }).empty(), count == 255);
  }
  std::shared_ptr<ITokenList> lonely = TTokenList_Create(1);
  lonely->Add(std::make_unique<TTokenOperator>(TOperator::Add));
  EXPECT_EQ(MessageOf([&] { TFormulaConverterTokenToInternal::Convert(xls, *lonely); }),
            "Formula can't be evaluated: \"Token formula\"");
}

} }  // namespace
}  // namespace dedodiv
